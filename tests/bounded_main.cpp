// The main of every GoogleTest program of ours: GoogleTest's own, with every
// file that a test writes bounded, as the system tests bound the program's.
// A game that writes without end under test, into a file or through a
// program the test starts, is then stopped at the bound, and says so,
// instead of filling the disk. On Windows, where no such bound is set, the
// program ends as soon as its results are written.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#else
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
#ifdef _WIN32
  const int status = RUN_ALL_TESTS();
  // GoogleTest leaves a thread of its own waiting, which watches the
  // threads that use its thread-local values. Under Wine, a program that
  // exits while a second thread waits crashes in its exit now and then,
  // after its results. Ended where it stands once they are out, the
  // program has no exit to crash in.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  return status;
#else
  boundTheFilesWritten();
  return RUN_ALL_TESTS();
#endif
}
