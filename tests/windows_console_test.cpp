// The Windows pause, played in a console: the built program runs in a pseudo
// console, whose input pipe stands in for the keyboard, and keys are typed
// ahead of a pause to show that the pause still waits for one of its own.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Long enough for the program, under Wine too, to have gone past a pause
// that took a key typed ahead.
constexpr DWORD kSettleMs = 2000;
constexpr DWORD kTimeoutMs = 20000;
constexpr DWORD kPollMs = 50;

const char kPausePrompt[] = "Press any key to continue";
const char kGameStart[] = "You will now have to answer a total of 20";

/// Appends the text that `bytes` from the console show, without the
/// console's control sequences. Cursor moves forward stand for the blanks
/// they pass over, which is how the console draws spaces and tabs.
void appendShownText(std::string& text, const char* bytes, std::size_t count,
                     std::string& pendingSequence) {
  for (std::size_t i = 0; i < count; ++i) {
    const char byte = bytes[i];
    if (pendingSequence.empty() && byte != '\x1b') {
      text += byte;
      continue;
    }
    pendingSequence += byte;
    if (pendingSequence.size() < 3) continue;
    const char introducer = pendingSequence[1];
    if (introducer == ']') {
      // An operating system command, such as the window title, ends at BEL.
      if (byte == '\a') pendingSequence.clear();
    } else if (introducer != '[' || (byte >= '@' && byte <= '~')) {
      if (introducer == '[' && byte == 'C') {
        const long columns =
            std::strtol(pendingSequence.c_str() + 2, nullptr, 10);
        text.append(columns > 0 ? static_cast<std::size_t>(columns) : 1, ' ');
      }
      pendingSequence.clear();
    }
  }
}

/// What the console has shown, collected by a thread of its own. It is
/// shared with that thread, because the console can outlive the program by
/// seconds and the test does not wait for it to close.
struct Screen {
  ~Screen() { CloseHandle(pipe); }
  HANDLE pipe = nullptr;
  std::mutex mutex;
  std::string text;
  std::string pendingSequence;
};

void collect(const std::shared_ptr<Screen>& screen) {
  char chunk[4096];
  DWORD count = 0;
  while (ReadFile(screen->pipe, chunk, sizeof chunk, &count, nullptr) != 0 &&
         count > 0) {
    const std::lock_guard<std::mutex> lock(screen->mutex);
    appendShownText(screen->text, chunk, count, screen->pendingSequence);
  }
}

/// The program in a pseudo console of its own, started as from a command
/// prompt in a console window. Tests look for texts that fit on one line.
class ConsoleGame {
 public:
  ConsoleGame() {
    HANDLE consoleInput = nullptr;
    HANDLE consoleOutput = nullptr;
    if (CreatePipe(&consoleInput, &keyboard_, nullptr, 0) == 0 ||
        CreatePipe(&screen_->pipe, &consoleOutput, nullptr, 0) == 0) {
      ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
      return;
    }
    const HRESULT created = CreatePseudoConsole(COORD{80, 25}, consoleInput,
                                                consoleOutput, 0, &console_);
    // The console holds its own copies of its ends of the pipes.
    CloseHandle(consoleInput);
    CloseHandle(consoleOutput);
    if (FAILED(created)) {
      ADD_FAILURE() << "CreatePseudoConsole failed: " << created;
      console_ = nullptr;
      return;
    }
    std::thread(collect, screen_).detach();
    start();
  }

  ~ConsoleGame() {
    // Everything started here goes: the command interpreter, the program
    // and any PAUSE it is running.
    if (job_ != nullptr) {
      TerminateJobObject(job_, 1);
      CloseHandle(job_);
    }
    if (process_.hProcess != nullptr) {
      WaitForSingleObject(process_.hProcess, kTimeoutMs);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    if (console_ != nullptr) ClosePseudoConsole(console_);
    if (keyboard_ != nullptr) CloseHandle(keyboard_);
  }

  ConsoleGame(const ConsoleGame&) = delete;
  ConsoleGame& operator=(const ConsoleGame&) = delete;

  bool started() const { return process_.hProcess != nullptr; }

  /// Types `keys` all at once, as a quick typist would.
  void type(const std::string& keys) {
    DWORD written = 0;
    WriteFile(keyboard_, keys.data(), static_cast<DWORD>(keys.size()), &written,
              nullptr);
  }

  /// Waits until the program has shown `text` `times` times in all.
  bool waitFor(const std::string& text, int times = 1) {
    for (DWORD waited = 0; waited < kTimeoutMs; waited += kPollMs) {
      if (count(text) >= times) return true;
      Sleep(kPollMs);
    }
    return false;
  }

  /// How many times the program has shown `text` so far.
  int count(const std::string& text) {
    const std::string shown = output();
    int times = 0;
    for (std::size_t at = shown.find(text); at != std::string::npos;
         at = shown.find(text, at + text.size())) {
      ++times;
    }
    return times;
  }

  bool running() const {
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
  }

  /// The exit status once the program has ended, or -1 if it does not.
  long exitStatus() const {
    if (WaitForSingleObject(process_.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
      return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<long>(status);
  }

  std::string output() {
    const std::lock_guard<std::mutex> lock(screen_->mutex);
    return screen_->text;
  }

 private:
  void start() {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string attributes(size, '\0');
    auto* list =
        reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (InitializeProcThreadAttributeList(list, 1, 0, &size) == 0 ||
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                                  console_, sizeof console_, nullptr,
                                  nullptr) == 0) {
      ADD_FAILURE() << "cannot attach the pseudo console: " << GetLastError();
      return;
    }
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    // None of the test's own handles: the program's are the console's. Wine
    // attaches a program to a pseudo console without making the console its
    // standard input and output, so the command interpreter opens them.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    char program[MAX_PATH];
    GetFullPathNameA(PONDEROO_PROGRAM, MAX_PATH, program, nullptr);
    std::string commandLine =
        std::string("cmd.exe /c \"") + program + "\" <CONIN$ >CONOUT$";

    job_ = CreateJobObjectA(nullptr, nullptr);
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                       EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                       nullptr, &startup.StartupInfo, &process_) == 0) {
      ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
      process_ = {};
    } else {
      AssignProcessToJobObject(job_, process_.hProcess);
      ResumeThread(process_.hThread);
    }
    DeleteProcThreadAttributeList(list);
  }

  HANDLE keyboard_ = nullptr;
  HPCON console_ = nullptr;
  HANDLE job_ = nullptr;
  PROCESS_INFORMATION process_{};
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
};

// Wine's PAUSE in a pseudo console reads a whole line, so the key pressed
// after a prompt is Enter.
TEST(WindowsConsoleTest, AnEnterTypedAheadDoesNotSkipTheInstructions) {
  ConsoleGame game;
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Q - quit")) << game.output();
  game.type("i\r\r");
  ASSERT_TRUE(game.waitFor(kPausePrompt)) << game.output();
  Sleep(kSettleMs);
  EXPECT_EQ(game.count(kGameStart), 0)
      << "the second Enter went on from the pause:\n"
      << game.output();
  game.type("\r");
  EXPECT_TRUE(game.waitFor(kGameStart)) << game.output();
}

TEST(WindowsConsoleTest, AnswersReadBeforeAPauseAreKept) {
  ConsoleGame game;
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Q - quit")) << game.output();
  // One line: the choice and the first two answers.
  game.type("pab\r");
  ASSERT_TRUE(game.waitFor(kPausePrompt)) << game.output();
  game.type("\r");
  EXPECT_TRUE(game.waitFor("QUESTION #3")) << game.output();
}

TEST(WindowsConsoleTest, AnEnterTypedAheadDoesNotSkipTheClosingPause) {
  ConsoleGame game;
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Q - quit")) << game.output();
  game.type("p\r");
  ASSERT_TRUE(game.waitFor(kPausePrompt)) << game.output();
  game.type("\r");
  for (int question = 1; question < 20; ++question) {
    ASSERT_TRUE(game.waitFor("Which one is it?", question)) << game.output();
    game.type("a\r");
  }
  ASSERT_TRUE(game.waitFor("Which one is it?", 20)) << game.output();
  game.type("b\r\r");
  ASSERT_TRUE(game.waitFor(kPausePrompt, 2)) << game.output();
  Sleep(kSettleMs);
  EXPECT_TRUE(game.running()) << "the second Enter ended the closing pause:\n"
                              << game.output();
  EXPECT_EQ(game.count("You scored a total of"), 1) << game.output();
  game.type("\r");
  EXPECT_EQ(game.exitStatus(), 0);
}

}  // namespace
