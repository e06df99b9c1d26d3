// The main of every GoogleTest program of ours: GoogleTest's own, with every
// file that a test writes bounded, as the system tests bound the program's.
// A game that writes without end under test, into a file or through a
// program the test starts, is then stopped at the bound, and says so,
// instead of filling the disk. On Windows, where no such bound is set, the
// program ends as soon as its results are written.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>

namespace {

// GoogleTest leaves a thread of its own waiting, which watches the threads
// that use its thread-local values, and a test may leave one reading. Under
// Wine, a program that ends with a second thread still waiting crashes in
// its exit now and then, after its results; with one thread it never does.
// So once the results are out, every other thread is ended, and then the
// program, where it stands: the threads ended may have held a lock that the
// C run-time's exit would wait for.
[[noreturn]] void endAlone(int status) {
  std::fflush(nullptr);
  HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(threads, &entry); more != 0;
       more = Thread32Next(threads, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
        entry.th32ThreadID == GetCurrentThreadId()) {
      continue;
    }
    HANDLE thread =
        OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ThreadID);
    if (thread != nullptr) {
      TerminateThread(thread, 0);
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }
  CloseHandle(threads);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) Sleep(INFINITE);
}

}  // namespace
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
  endAlone(RUN_ALL_TESTS());
#else
  boundTheFilesWritten();
  return RUN_ALL_TESTS();
#endif
}
