#include <io.h>
#include <windows.h>

#include <cstring>

#include "terminal.h"

namespace {

// Ctrl-C and Ctrl-Break end the game at once with the status that Windows'
// own handler gives a console program (Wine's gives 0, which a script cannot
// tell from a finished game), and nothing more is written: the process is
// ended where it stands, its buffers unwritten.
//
// The handler runs in a thread of its own, so the game's thread must not
// take the end of a pause or of a read for a key meanwhile. The lock is
// held by the handler until the process is gone, and taken by the pause
// before it goes on: once the handler has begun, the pause never goes on.
SRWLOCK ctrlCLock = SRWLOCK_INIT;
// The command interpreter running the pause's PAUSE, while it runs: it
// takes no Ctrl-C (it is a process group of its own), so the handler ends
// it with the game, or it would wait for a key in the player's console
// after the game has gone.
HANDLE pauseInterpreter = nullptr;

[[noreturn]] void endAsCtrlCDoes() {
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  // TerminateProcess does not return for the calling process; this is for
  // the compiler.
  for (;;) Sleep(INFINITE);
}

BOOL WINAPI endOnCtrlC(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  AcquireSRWLockExclusive(&ctrlCLock);
  if (pauseInterpreter != nullptr) {
    TerminateProcess(pauseInterpreter, STATUS_CONTROL_C_EXIT);
  }
  endAsCtrlCDoes();
}

// Only the game's own thread reads and pauses, and sets this once.
bool ctrlCHandled = false;

void handleCtrlC() {
  if (!ctrlCHandled) {
    ctrlCHandled = SetConsoleCtrlHandler(endOnCtrlC, TRUE) != 0;
  }
}

// A console read that Ctrl-C interrupts ends, on Windows, with no bytes and
// ERROR_OPERATION_ABORTED, before the handler's thread has run; so does
// Ctrl-Z alone on a line. Given this long, the handler ends the game if it
// was Ctrl-C; otherwise the read is the end of the input.
constexpr DWORD kWaitForTheHandlerMs = 500;

// The system's own command interpreter, not one that the search path or
// the current directory would find first.
bool commandInterpreterPath(char (&path)[MAX_PATH]) {
  constexpr char kInterpreter[] = "\\cmd.exe";
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length + sizeof kInterpreter > MAX_PATH) return false;
  std::memcpy(path + length, kInterpreter, sizeof kInterpreter);
  return true;
}

/// Runs the command interpreter's PAUSE on the game's standard streams and
/// waits until it ends.
void runPause() {
  char interpreter[MAX_PATH];
  if (!commandInterpreterPath(interpreter)) return;
  char commandLine[] = "cmd.exe /c PAUSE";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};

  AcquireSRWLockExclusive(&ctrlCLock);
  const bool started =
      CreateProcessA(interpreter, commandLine, nullptr, nullptr, TRUE,
                     CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                     &process) != 0;
  if (started) pauseInterpreter = process.hProcess;
  ReleaseSRWLockExclusive(&ctrlCLock);
  if (!started) return;

  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  AcquireSRWLockExclusive(&ctrlCLock);
  pauseInterpreter = nullptr;
  ReleaseSRWLockExclusive(&ctrlCLock);
  // Ctrl-Break reaches the interpreter too, and ends it as it ends the game.
  DWORD status = 0;
  if (GetExitCodeProcess(process.hProcess, &status) != 0 &&
      status == STATUS_CONTROL_C_EXIT) {
    endAsCtrlCDoes();
  }
  CloseHandle(process.hProcess);
}

}  // namespace

// Standard input is in text mode, so the C run-time turns the console's and
// a file's line breaks into one line feed, as its streams would.
int readInput(int descriptor, unsigned char* buffer, int size) {
  handleCtrlC();
  SetLastError(ERROR_SUCCESS);
  const int count = _read(descriptor, buffer, static_cast<unsigned>(size));
  if (count <= 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
    Sleep(kWaitForTheHandlerMs);
  }
  return count;
}

// The command interpreter's PAUSE inherits the game's standard streams and
// takes its key from the console they are on, so this pause is only ever the
// one of standard input and standard output, whatever it is given.
PauseResult pauseForKey(int /*input*/, int /*output*/) {
  handleCtrlC();
  // Keys typed before the prompt was shown were not meant for it: in a
  // console, what the game has not read yet is dropped, so that PAUSE waits
  // for a key pressed after its prompt. A line that the game has already read
  // is in the console's buffer, not the system's, and stays for the game.
  // Piped or redirected input is left whole.
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) != 0) FlushConsoleInputBuffer(input);

  // The command interpreter writes its own prompt and waits for the key.
  // Whether the input has gone it cannot say, so the game goes on and finds
  // that out at its next read.
  runPause();
  return PauseResult::keyPressed();
}
