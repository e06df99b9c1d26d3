// The main of every GoogleTest program of ours: GoogleTest's own, with every
// file that a test writes bounded, as bounded_output.sh bounds the program's.
// A game that writes without end under test, into a file or through a
// program the test starts, is then stopped at the bound, and says so,
// instead of filling the disk.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace {

// A whole game writes about 10 KB; no test writes a file near this.
constexpr rlim_t kLargestFile = rlim_t{4} * 1024 * 1024;

extern "C" void stopAtTheBound(int /*signal*/) {
  constexpr char kMessage[] =
      "\nstopped: a test wrote 4 MiB into one file, where no game's output "
      "comes near; it would have written without end\n";
  // Only what is safe in a signal handler: one write, then the exit.
  [[maybe_unused]] const auto written =
      write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

void boundTheFilesWritten() {
  const rlimit limit{kLargestFile, kLargestFile};
  setrlimit(RLIMIT_FSIZE, &limit);
  // A program that a test starts gets the bound too, and dies of it.
  std::signal(SIGXFSZ, stopAtTheBound);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
  boundTheFilesWritten();
#endif
  return RUN_ALL_TESTS();
}
