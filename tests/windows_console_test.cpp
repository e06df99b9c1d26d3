// The Windows pause, played in a console: the built program runs in a pseudo
// console, whose input pipe stands in for the keyboard, and keys are typed
// ahead of a pause to show that the pause still waits for one of its own.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include "game.h"
#include "game_script.h"
#include "game_texts.h"

namespace {

// Long enough for the program, under Wine too, to have gone past a pause
// that took a key typed ahead.
constexpr DWORD kSettleMs = 2000;
constexpr DWORD kTimeoutMs = 20000;
constexpr DWORD kPollMs = 50;

// The command interpreter's, not the game's.
const char kPausePrompt[] = "Press any key to continue";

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

/// `text` without the blanks and line breaks in it: the console wraps a line
/// at its last column, where it may cut a word, and draws the rest of the
/// line on the next row, so a text is looked for with these left out.
std::string withoutBlanks(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
  }
  return kept;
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
/// prompt in a console window.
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
    // Everything started here goes with the test: the command interpreter,
    // the program and any PAUSE it is running. A process left over would
    // hold the test's output open, under Wine, and CTest would wait on it.
    if (job_ != nullptr) {
      endEveryProcessInTheJob();
      CloseHandle(job_);
    }
    if (process_.hProcess != nullptr) {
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

  /// How many times the program has shown `text` so far, wherever the
  /// console wrapped it.
  int count(const std::string& text) {
    const std::string shown = withoutBlanks(output());
    const std::string wanted = withoutBlanks(text);
    int times = 0;
    for (std::size_t at = shown.find(wanted); at != std::string::npos;
         at = shown.find(wanted, at + wanted.size())) {
      ++times;
    }
    return times;
  }

  /// Presses Ctrl-C in the game's console as Windows' own tools do it from
  /// outside, attached to the console: the event goes to every program on
  /// it, this test's too, which lets it by. Under Wine, a Ctrl-C typed into
  /// a pseudo console is no Ctrl-C: Wine's console host ends its input there
  /// (the end of text, 03), and with it every program on the console, with
  /// status 0 and without their handlers. Returns the game's own process,
  /// whose status this is about, or null.
  HANDLE pressCtrlC() {
    HANDLE program = programProcess();
    if (program == nullptr) return nullptr;
    FreeConsole();
    if (AttachConsole(process_.dwProcessId) == 0) {
      ADD_FAILURE() << "cannot attach to the console: " << GetLastError();
    } else if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
      ADD_FAILURE() << "cannot press Ctrl-C: " << GetLastError();
    }
    FreeConsole();
    return program;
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

    // The job ends its processes when its last handle goes, so that not even
    // a test process that crashes or is killed leaves them behind; a process
    // started in the job, PAUSE's command interpreter too, is in it.
    job_ = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_ == nullptr ||
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation,
                                &limits, sizeof limits) == 0) {
      ADD_FAILURE() << "cannot make the job: " << GetLastError();
      DeleteProcThreadAttributeList(list);
      return;
    }
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                       EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                       nullptr, &startup.StartupInfo, &process_) == 0) {
      ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
      process_ = {};
    } else if (AssignProcessToJobObject(job_, process_.hProcess) == 0) {
      ADD_FAILURE() << "cannot put the game in its job: " << GetLastError();
      TerminateProcess(process_.hProcess, 1);
    } else {
      ResumeThread(process_.hThread);
    }
    DeleteProcThreadAttributeList(list);
  }

  /// The program that the command interpreter started, once it runs.
  HANDLE programProcess() const {
    const char* name = std::strrchr(PONDEROO_PROGRAM, '/');
    name = name == nullptr ? PONDEROO_PROGRAM : name + 1;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "cannot list the processes: " << GetLastError();
      return nullptr;
    }
    HANDLE program = nullptr;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry);
         more != 0 && program == nullptr;
         more = Process32Next(snapshot, &entry)) {
      if (entry.th32ParentProcessID == process_.dwProcessId &&
          _stricmp(entry.szExeFile, name) == 0) {
        program = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                              FALSE, entry.th32ProcessID);
      }
    }
    CloseHandle(snapshot);
    if (program == nullptr) ADD_FAILURE() << "the program is not running";
    return program;
  }

  /// Ends the job's processes and waits until none is left. A process
  /// still being started as the job is ended may join it after that, so
  /// the job is ended again until it is empty.
  void endEveryProcessInTheJob() {
    for (DWORD waited = 0;; waited += kPollMs) {
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
      if (QueryInformationJobObject(job_, JobObjectBasicAccountingInformation,
                                    &accounting, sizeof accounting,
                                    nullptr) == 0) {
        ADD_FAILURE() << "cannot count the job's processes: " << GetLastError();
        return;
      }
      if (accounting.ActiveProcesses == 0) return;
      if (waited >= kTimeoutMs) {
        ADD_FAILURE() << accounting.ActiveProcesses
                      << " of the game's processes outlived the test";
        return;
      }
      TerminateJobObject(job_, 1);
      Sleep(kPollMs);
    }
  }

  HANDLE keyboard_ = nullptr;
  HPCON console_ = nullptr;
  HANDLE job_ = nullptr;
  PROCESS_INFORMATION process_{};
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
};

// The game's own status once it has ended, or -1 if it does not.
long exitStatusOf(HANDLE process) {
  DWORD status = 0;
  if (WaitForSingleObject(process, kTimeoutMs) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(process, &status) == 0) {
    return -1;
  }
  return static_cast<long>(status);
}

bool reachTheMenu(ConsoleGame& game) {
  return game.started() && game.waitFor(std::string(kTitleAndMenu));
}

bool reachTheGameStartsPause(ConsoleGame& game) {
  if (!reachTheMenu(game)) return false;
  game.type("p\r");
  return game.waitFor(kPausePrompt);
}

/// Answers every question with e, no choice of any, the last one with
/// `lastKeys`, and waits for the closing pause.
bool reachTheClosingPause(ConsoleGame& game, const std::string& lastKeys) {
  const std::string prompt(kAnswerPrompt);
  if (!reachTheGameStartsPause(game)) return false;
  game.type("\r");
  for (int turn = 1; turn < kTurnCount; ++turn) {
    if (!game.waitFor(prompt, turn)) return false;
    game.type("e\r");
  }
  if (!game.waitFor(prompt, kTurnCount)) return false;
  game.type(lastKeys);
  return game.waitFor(kPausePrompt, 2);
}

// Wine's PAUSE in a pseudo console reads a whole line, so the key pressed
// after a prompt is Enter.
TEST(WindowsConsoleTest, AnEnterTypedAheadDoesNotSkipTheInstructions) {
  ConsoleGame game;
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor(std::string(kTitleAndMenu))) << game.output();
  game.type("i\r\r");
  ASSERT_TRUE(game.waitFor(kPausePrompt)) << game.output();
  Sleep(kSettleMs);
  EXPECT_EQ(game.count(gameStart()), 0)
      << "the second Enter went on from the pause:\n"
      << game.output();
  game.type("\r");
  EXPECT_TRUE(game.waitFor(gameStart())) << game.output();
}

TEST(WindowsConsoleTest, AnswersReadBeforeAPauseAreKept) {
  ConsoleGame game;
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor(std::string(kTitleAndMenu))) << game.output();
  // One line: the choice and the first two answers.
  game.type("pab\r");
  ASSERT_TRUE(game.waitFor(kPausePrompt)) << game.output();
  game.type("\r");
  EXPECT_TRUE(game.waitFor(std::string(kBannerOpening) + "3" +
                           std::string(kBannerClosing)))
      << game.output();
}

// Every answer is wrong, e being no choice of any question, so the game ends
// on the lowest rating: its last line ends at column 70, and the prompt after
// it wraps at the console's edge.
TEST(WindowsConsoleTest, AnEnterTypedAheadDoesNotSkipTheClosingPause) {
  ConsoleGame game;
  ASSERT_TRUE(reachTheClosingPause(game, "e\r\r")) << game.output();
  Sleep(kSettleMs);
  EXPECT_TRUE(game.running()) << "the second Enter ended the closing pause:\n"
                              << game.output();
  EXPECT_EQ(game.count(verdict(false, 0)), kTurnCount) << game.output();
  EXPECT_EQ(game.count(ratingText(0)), 1) << game.output();
  game.type("\r");
  EXPECT_EQ(game.exitStatus(), 0);
}

BOOL WINAPI letCtrlCBy(DWORD event) {
  return event == CTRL_C_EVENT ? TRUE : FALSE;
}

// Ctrl-C ends the game where it is, as it ends any console program, and the
// game writes nothing more: a pause does not go on to the next step.
TEST(WindowsConsoleTest, CtrlCEndsTheGameAtEveryRead) {
  // This test presses Ctrl-C in consoles of its own.
  SetConsoleCtrlHandler(letCtrlCBy, TRUE);
  struct Case {
    const char* name;
    bool (*reach)(ConsoleGame& game);
  };
  const Case cases[] = {
      {"the menu", reachTheMenu},
      {"an answer",
       [](ConsoleGame& game) {
         if (!reachTheGameStartsPause(game)) return false;
         game.type("\r");
         return game.waitFor(std::string(kAnswerPrompt));
       }},
      {"the instructions' pause",
       [](ConsoleGame& game) {
         if (!reachTheMenu(game)) return false;
         game.type("i\r");
         return game.waitFor(kPausePrompt);
       }},
      {"the game start's pause", reachTheGameStartsPause},
      {"the closing pause",
       [](ConsoleGame& game) { return reachTheClosingPause(game, "e\r"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleGame game;
    ASSERT_TRUE(c.reach(game)) << game.output();
    // The game waits in its read, or in the pause's command interpreter.
    Sleep(kSettleMs / 4);
    const std::string before = withoutBlanks(game.output());
    HANDLE program = game.pressCtrlC();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(exitStatusOf(program), static_cast<long>(STATUS_CONTROL_C_EXIT));
    CloseHandle(program);
    Sleep(kSettleMs / 4);
    EXPECT_EQ(withoutBlanks(game.output()), before) << "written after Ctrl-C:\n"
                                                    << game.output();
  }
  SetConsoleCtrlHandler(letCtrlCBy, FALSE);
}

}  // namespace
