// One table of behaviour, run against every Console the build has, each
// driven the way its player drives it: a terminal's keys typed on a
// pseudo-terminal, the page's lines handed over as its field and buttons do,
// a pipe's written into it, a test's scripted. A console added here must pass
// every row.
//
// A driver sets up what its player uses and takes the console from a
// factory, which makes it over that and lends it to the steps: a console
// that wraps another is one more factory, on the driver of the one it wraps.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "console_texts.h"
#include "game_texts.h"
#include "memory_console.h"
#include "scratch_files.h"
#include "scripted_page.h"
#include "stdio_console.h"
#include "terminal.h"
#include "web_console.h"

namespace {

std::string tempPath(const char* name) {
  const testing::TestInfo* test =
      testing::UnitTest::GetInstance()->current_test_info();
  return scratchPath(std::string(test->test_suite_name()) + "." + test->name(),
                     name);
}

// What the player does, and what the game asks of the console.
struct Step {
  enum Kind { kType, kEndInput, kRead, kPause, kOffer };
  Kind kind;
  std::string bytes;  // for kType
};

Step type(std::string bytes) { return {Step::kType, std::move(bytes)}; }
const Step kEnd{Step::kEndInput, {}};
const Step kRead{Step::kRead, {}};
const Step kPause{Step::kPause, {}};
const Step kOffer{Step::kOffer, {}};

constexpr Choice kOffered[] = {{'a', "By hand"}, {'b', "In dishwasher"}};

/// A pause that finds no key takes no longer than this, unless it waited
/// for one.
constexpr auto kAtOnce = std::chrono::seconds(1);

// What the game got: each character read (as itself when printable, in hex
// otherwise), "<end>" for the end of the input, and "<pause>" or "<no key>"
// for a pause.
std::string shownRead(int character) {
  if (character == Console::kEndOfInput) return "<end>";
  if (character > ' ' && character < 0x7f) {
    return {static_cast<char>(character)};
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02x>", character);
  return hex;
}

std::string runConsoleStep(Console& console, const Step& step) {
  switch (step.kind) {
    case Step::kRead:
      return shownRead(console.readChar());
    case Step::kPause: {
      const auto start = std::chrono::steady_clock::now();
      if (console.pause()) return "<pause>";
      return std::chrono::steady_clock::now() - start < kAtOnce
                 ? "<no key>"
                 : "<no key, late>";
    }
    case Step::kOffer:
      console.offerChoices(kOffered);
      return "";
    case Step::kType:
    case Step::kEndInput:
      break;
  }
  return "";
}

std::string runSteps(Console& console, const std::vector<Step>& steps) {
  std::string got;
  for (const Step& step : steps) got += runConsoleStep(console, step);
  return got;
}

// The bytes a player typed, as a console without a terminal gets them: one
// stream, which ends where the player ended it, and no key for a pause.
std::string streamOf(const std::vector<Step>& steps) {
  std::string stream;
  for (const Step& step : steps) {
    if (step.kind == Step::kEndInput) break;
    if (step.kind == Step::kType) stream += step.bytes;
  }
  return stream;
}

PauseResult noKeyToWaitFor() { return PauseResult::keyPressed(); }

// --- The factories: each makes a console over what its driver set up and
// lends it to `use`, for as long as that takes.

using ConsoleUse = std::function<void(Console& console)>;

/// A console over scripted input whose writes fail from the `failingWrite`th
/// on (0: never).
using MemoryFactory = void (*)(std::string_view input, int failingWrite,
                               const ConsoleUse& use);
/// A console over a descriptor to read, streams to write, and a pause.
using StdioFactory = void (*)(int input, std::FILE* output, std::FILE* errors,
                              StdioConsole::PauseFunction pause,
                              const ConsoleUse& use);
/// A console over a page.
using PageFactory = void (*)(Page& page, const ConsoleUse& use);

void makeMemoryConsole(std::string_view input, int failingWrite,
                       const ConsoleUse& use) {
  MemoryConsole console(input, 0, failingWrite);
  use(console);
}

void makeStdioConsole(int input, std::FILE* output, std::FILE* errors,
                      StdioConsole::PauseFunction pause,
                      const ConsoleUse& use) {
  StdioConsole console(input, output, errors, pause);
  use(console);
}

void makeWebConsole(Page& page, const ConsoleUse& use) {
  WebConsole console(page);
  use(console);
}

// What the pipe driver needs of the system, by the names each system gives.
#ifdef _WIN32
int makePipe(int (&ends)[2]) { return _pipe(ends, 4096, _O_BINARY); }
int writeTo(int descriptor, const char* bytes, std::size_t count) {
  return _write(descriptor, bytes, static_cast<unsigned>(count));
}
int closeDescriptor(int descriptor) { return _close(descriptor); }
std::FILE* streamOver(int descriptor) { return _fdopen(descriptor, "wb"); }
#else
int makePipe(int (&ends)[2]) { return pipe(ends); }
int writeTo(int descriptor, const char* bytes, std::size_t count) {
  return static_cast<int>(::write(descriptor, bytes, count));
}
int closeDescriptor(int descriptor) { return close(descriptor); }
std::FILE* streamOver(int descriptor) { return fdopen(descriptor, "wb"); }
#endif

// --- The consoles, each with its driver.

/// The test's own console: scripted input, no terminal.
template <MemoryFactory make = makeMemoryConsole>
struct MemoryDriver {
  static constexpr bool kHasTerminal = false;
  static constexpr bool kReadsCanFail = false;
  static constexpr bool kWritesCanFail = true;

  static std::string play(const std::vector<Step>& steps) {
    const std::string input = streamOf(steps);
    std::string got;
    make(input, 0, [&](Console& console) { got = runSteps(console, steps); });
    return got;
  }

  static void failWrite(bool& failed, bool& readAfter) {
    make("p\n", 1, [&](Console& console) {
      console.write("Which one is it?");
      console.endLine();
      failed = console.failed();
      readAfter = console.readChar() != Console::kEndOfInput || console.pause();
    });
  }
};

/// StdioConsole on a pipe, as when the player's input is piped in.
template <StdioFactory make = makeStdioConsole>
struct PipeDriver {
  static constexpr bool kHasTerminal = false;
  static constexpr bool kReadsCanFail = true;
  static constexpr bool kWritesCanFail = true;

  static std::string play(const std::vector<Step>& steps) {
    int ends[2];
    if (makePipe(ends) != 0) return "no pipe";
    const std::string input = streamOf(steps);
    // Small enough for the pipe to take at once.
    const int written = writeTo(ends[1], input.data(), input.size());
    closeDescriptor(ends[1]);
    if (written != static_cast<int>(input.size())) return "short write";
    std::FILE* output = std::fopen(tempPath("pipe_out").c_str(), "wb");
    std::string got;
    make(ends[0], output, stderr, noKeyToWaitFor,
         [&](Console& console) { got = runSteps(console, steps); });
    std::fclose(output);
    closeDescriptor(ends[0]);
    return got;
  }

  // A read from a pipe's writing end fails.
  static void failRead(bool& failed, std::string& shown, std::string& told) {
    int ends[2];
    ASSERT_EQ(makePipe(ends), 0);
    const std::string path = tempPath("failed_read");
    std::FILE* both = std::fopen(path.c_str(), "wb");
    make(ends[1], both, both, noKeyToWaitFor, [&](Console& console) {
      console.write(":");
      EXPECT_EQ(console.readChar(), Console::kEndOfInput);
      failed = console.failed();
    });
    std::fclose(both);
    closeDescriptor(ends[0]);
    closeDescriptor(ends[1]);
    shown = fileContents(path);
    told =
        std::string(":\n") + kInputFailedMessage + std::strerror(EBADF) + "\n";
  }

  // A write to a pipe whose reader has gone fails (with SIGPIPE ignored, as
  // the test does where there is one).
  static void failWrite(bool& failed, bool& readAfter) {
    int input[2];
    int output[2];
    ASSERT_EQ(makePipe(input), 0);
    ASSERT_EQ(makePipe(output), 0);
    closeDescriptor(output[0]);
    // What the system says of such a write: EPIPE, or EINVAL from Windows' C
    // run-time.
    ASSERT_EQ(writeTo(output[1], "x", 1), -1);
    const int reason = errno;
    ASSERT_EQ(writeTo(input[1], "p\n", 2), 2);
    const std::string path = tempPath("failed_write_errors");
    std::FILE* errors = std::fopen(path.c_str(), "wb");
    std::FILE* out = streamOver(output[1]);
    make(input[0], out, errors, noKeyToWaitFor, [&](Console& console) {
      console.write("Which one is it?");
      console.endLine();
      failed = console.failed();
      readAfter = console.readChar() != Console::kEndOfInput || console.pause();
    });
    std::fclose(errors);
    std::fclose(out);
    closeDescriptor(input[0]);
    closeDescriptor(input[1]);
    EXPECT_EQ(fileContents(path),
              std::string(kOutputFailedMessage) + std::strerror(reason) + "\n");
  }
};

/// The page's console over a scripted page: what the player types before a
/// read is there when the console waits, and what is typed at a pause comes
/// once the pause has dropped what came before it.
template <PageFactory make = makeWebConsole>
struct PageDriver {
  static constexpr bool kHasTerminal = true;
  static constexpr bool kReadsCanFail = false;
  static constexpr bool kWritesCanFail = false;

  static std::string play(const std::vector<Step>& steps) {
    ScriptedPage page;
    std::string got;
    make(page, [&](Console& console) {
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.kind == Step::kType) page.typeLater(step.bytes);
        if (step.kind == Step::kEndInput) page.endInput();
        if (step.kind == Step::kPause && i + 1 < steps.size() &&
            steps[i + 1].kind == Step::kType) {
          page.typeAfterDrop(steps[++i].bytes);
        }
        got += runConsoleStep(console, step);
      }
    });
    return got;
  }
};

#ifndef _WIN32
// The platform's pause, on the terminal that is the child's standard input
// and output, as the program wires it.
PauseResult pauseOnTheTerminal() {
  return pauseForKey(STDIN_FILENO, STDOUT_FILENO);
}

/// StdioConsole on a pseudo-terminal with the platform's pause, in a child
/// whose standard input and output are the terminal, with keys typed as a
/// player types them: a pause's key only once its prompt is shown.
template <StdioFactory make = makeStdioConsole>
struct PtyDriver {
  static constexpr bool kHasTerminal = true;
  static constexpr bool kReadsCanFail = true;
  static constexpr bool kWritesCanFail = false;
  /// How long the child may take over one step: a limit for a console that
  /// hangs, never the expected path.
  static constexpr int kLimitMs = 10'000;

  static std::string play(const std::vector<Step>& steps) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
      return std::string("no pseudo-terminal: ") + std::strerror(errno);
    }
    const int gameSide = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    termios settings;
    tcgetattr(gameSide, &settings);
    // Without echo, the terminal shows only what the console writes.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(gameSide, TCSANOW, &settings);
    int results[2];
    if (gameSide < 0 || pipe(results) != 0) return "no terminal's side";

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      dup2(gameSide, STDIN_FILENO);
      dup2(gameSide, STDOUT_FILENO);
      close(terminal);
      close(results[0]);
      std::string got;
      make(STDIN_FILENO, stdout, stderr, pauseOnTheTerminal,
           [&](Console& console) { got = runSteps(console, steps); });
      const auto written = ::write(results[1], got.data(), got.size());
      _exit(written == static_cast<ssize_t>(got.size()) ? 0 : 1);
    }
    close(gameSide);
    close(results[1]);

    std::string shown;
    std::string problem;
    int pausesSeen = 0;
    bool afterPause = false;
    for (const Step& step : steps) {
      if (step.kind == Step::kPause) {
        ++pausesSeen;
        afterPause = true;
        continue;
      }
      if (step.kind == Step::kType && afterPause &&
          !waitForPrompts(terminal, pausesSeen, shown)) {
        problem = "no prompt for pause " + std::to_string(pausesSeen);
        break;
      }
      afterPause = false;
      if (step.kind == Step::kType) typeAll(terminal, step.bytes);
      // Ctrl-D: the end of the input, on a line of its own.
      if (step.kind == Step::kEndInput) typeAll(terminal, "\004");
    }
    std::string got =
        problem.empty() ? collect(results[0], terminal, shown) : std::string();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(results[0]);
    close(terminal);
    return problem.empty() ? got : problem;
  }

  // The terminal goes away while the console waits to read: the read fails
  // (EIO), and that alone is told, once.
  static void failRead(bool& failed, std::string& shown, std::string& told) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(terminal >= 0 && grantpt(terminal) == 0 &&
                unlockpt(terminal) == 0);
    const int gameSide = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    int results[2];
    ASSERT_TRUE(gameSide >= 0 && pipe(results) == 0);
    const std::string path = tempPath("pty_failed_read_errors");
    std::FILE* errors = std::fopen(path.c_str(), "wb");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      dup2(gameSide, STDIN_FILENO);
      dup2(gameSide, STDOUT_FILENO);
      close(gameSide);
      close(terminal);
      char got[2] = {};
      make(STDIN_FILENO, stdout, errors, pauseOnTheTerminal,
           [&](Console& console) {
             console.write(":");
             got[0] = console.readChar() == Console::kEndOfInput ? 'E' : 'r';
             got[1] = console.failed() ? 'F' : 'f';
           });
      _exit(::write(results[1], got, sizeof got) == sizeof got ? 0 : 1);
    }
    close(gameSide);
    close(results[1]);
    std::string onTerminal;
    pollfd ready{terminal, POLLIN, 0};
    while (onTerminal.find(':') == std::string::npos &&
           poll(&ready, 1, kLimitMs) > 0 && readSome(terminal, onTerminal)) {
    }
    // Gone before the read began, the terminal would read as ended instead.
    waitUntilAsleep(child);
    close(terminal);
    std::string got;
    pollfd result{results[0], POLLIN, 0};
    while (poll(&result, 1, kLimitMs) > 0 && readSome(results[0], got)) {
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(results[0]);
    std::fclose(errors);
    EXPECT_EQ(got, "EF") << "E: the read found the end; F: the console failed";
    failed = got == "EF";
    shown = fileContents(path);
    told = std::string(kInputFailedMessage) + std::strerror(EIO) + "\n";
  }

  // Waits until `child` sleeps, in the only wait it has left. Where the
  // system does not show that, a while has to do.
  static void waitUntilAsleep(pid_t child) {
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    for (int waitedMs = 0; waitedMs < kLimitMs; ++waitedMs) {
      const std::string status = fileContents(stat);
      const std::size_t state = status.rfind(')');
      if (status.empty()) break;
      if (state != std::string::npos && state + 2 < status.size() &&
          status[state + 2] == 'S') {
        return;
      }
      usleep(1000);
    }
    usleep(100'000);
  }

  // One write for each step, so that a key's bytes arrive together.
  static void typeAll(int terminal, const std::string& bytes) {
    const auto written = ::write(terminal, bytes.data(), bytes.size());
    EXPECT_EQ(written, static_cast<ssize_t>(bytes.size()));
  }

  /// More than a console writes for any row: a console past it writes on
  /// without end.
  static constexpr std::size_t kMostShown = std::size_t{64} * 1024;

  static bool readSome(int from, std::string& into) {
    char chunk[512];
    const ssize_t count = read(from, chunk, sizeof chunk);
    if (count <= 0) return false;
    into.append(chunk, static_cast<std::size_t>(count));
    return true;
  }

  static int promptsIn(const std::string& shown) {
    int count = 0;
    for (std::size_t at = shown.find(kPausePrompt); at != std::string::npos;
         at = shown.find(kPausePrompt, at + 1)) {
      ++count;
    }
    return count;
  }

  // The pause shows its prompt, drops what was typed before it and only
  // then waits in key mode: a key typed before that would be dropped too.
  static bool waitForPrompts(int terminal, int count, std::string& shown) {
    while (promptsIn(shown) < count) {
      pollfd ready{terminal, POLLIN, 0};
      if (poll(&ready, 1, kLimitMs) <= 0 || !readSome(terminal, shown) ||
          shown.size() > kMostShown) {
        return false;
      }
    }
    for (int waitedMs = 0; waitedMs < kLimitMs; ++waitedMs) {
      termios settings;
      if (tcgetattr(terminal, &settings) != 0) return false;
      if ((settings.c_lflag & ICANON) == 0) return true;
      usleep(1000);
    }
    return false;
  }

  // What the child got, once it has done every step; the terminal is read
  // meanwhile, so that the child never waits to write.
  static std::string collect(int results, int terminal, std::string& shown) {
    std::string got;
    pollfd ready[] = {{results, POLLIN, 0}, {terminal, POLLIN, 0}};
    for (;;) {
      if (poll(ready, 2, kLimitMs) <= 0) return got + "<timed out>";
      // Once the child has closed the terminal, it has nothing more to tell.
      if (ready[1].revents != 0 && !readSome(terminal, shown)) ready[1].fd = -1;
      if (shown.size() > kMostShown) return got + "<wrote without end>";
      if ((ready[0].revents & (POLLIN | POLLHUP)) != 0) {
        if (!readSome(results, got)) return got;
      }
    }
  }
};

#endif

/// A console of the build, as the table drives it. A console whose reads
/// or writes cannot fail has no function for that.
struct ConsoleUnderTest {
  const char* name;  // cppcheck-suppress unusedStructMember
  bool hasTerminal;
  std::string (*play)(const std::vector<Step>& steps);
  void (*failRead)(bool& failed, std::string& shown, std::string& told);
  void (*failWrite)(bool& failed, bool& readAfter);
};

// How GoogleTest names the parameter in its listing: by name, so that the
// listing is the same from run to run.
void PrintTo(const ConsoleUnderTest& console, std::ostream* out) {
  *out << console.name;
}

template <typename Driver>
constexpr ConsoleUnderTest consoleOf(const char* name) {
  ConsoleUnderTest console{name, Driver::kHasTerminal, Driver::play, nullptr,
                           nullptr};
  if constexpr (Driver::kReadsCanFail) console.failRead = Driver::failRead;
  if constexpr (Driver::kWritesCanFail) console.failWrite = Driver::failWrite;
  return console;
}

class ConsoleContractTest : public testing::TestWithParam<ConsoleUnderTest> {
#ifndef _WIN32
 protected:
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
#endif
};

const ConsoleUnderTest kConsoles[] = {
    consoleOf<MemoryDriver<>>("Memory"),
    consoleOf<PipeDriver<>>("StdioOnAPipe"),
    consoleOf<PageDriver<>>("Page"),
#ifndef _WIN32
    consoleOf<PtyDriver<>>("StdioOnAPty"),
#endif
};

INSTANTIATE_TEST_SUITE_P(
    EveryConsole, ConsoleContractTest, testing::ValuesIn(kConsoles),
    [](const testing::TestParamInfo<ConsoleUnderTest>& info) {
      return std::string(info.param.name);
    });

struct Row {
  const char* name;
  std::vector<Step> steps;
  const char* onTerminal;
  const char* withoutTerminal;
};

// Octal escapes: \033 is Esc, \303\251 e-acute in UTF-8, \351 in Latin-1.
const Row kRows[] = {
    {"a line with several keys",
     {type("ab c\n"), kRead, kRead, kRead, kRead, kRead},
     "ab<20>c<0a>",
     "ab<20>c<0a>"},
    {"keys of several bytes",
     {type("\303\251x\033[Ay\033\n"), kRead, kRead, kRead, kRead, kRead, kRead},
     "<c3>x<1b>y<1b><0a>",
     "<c3>x<1b>y<1b><0a>"},
    {"the end of the input, remembered",
     {type("a\n"), kRead, kRead, kEnd, kRead, type("b\n"), kRead},
     "a<0a><end><end>",
     "a<0a><end><end>"},
    {"a key cut short by the end of the input",
     {type("\033"), kEnd, kEnd, kRead, kRead, type("p\n"), kRead},
     "<1b><end><end>",
     "<1b><end><end>"},
    {"choices offered take nothing from the input",
     {type("b\n"), kOffer, kRead, kOffer, kRead, kOffer, kEnd, kRead},
     "b<0a><end>",
     "b<0a><end>"},
    {"a pause with keys typed ahead",
     {type("ab\ncd\n"), kRead, kPause, type("k"), kRead, kRead, type("z\n"),
      kRead},
     "a<pause>b<0a>z",
     "a<pause>b<0a>c"},
    {"the byte a pause reads past its key",
     {type("m\n"), kRead, kPause, type("\351z"), kRead, type("\n"), kRead,
      kRead},
     "m<pause><0a>z<0a>",
     "m<pause><0a><e9>z"},
};

TEST_P(ConsoleContractTest, BehavesAsEveryConsoleDoes) {
  const ConsoleUnderTest& console = GetParam();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(console.play(row.steps),
              console.hasTerminal ? row.onTerminal : row.withoutTerminal);
  }
}

// No key can come after the end of the input, so a pause then finds none,
// without waiting for one.
TEST_P(ConsoleContractTest, APauseAfterTheEndOfTheInputFindsNoKeyAtOnce) {
  const ConsoleUnderTest& console = GetParam();
  EXPECT_EQ(console.play({type("a\n"), kRead, kRead, kEnd, kRead, kPause, kRead,
                          kPause}),
            "a<0a><end><no key><end><no key>");
}

TEST_P(ConsoleContractTest, AFailedReadIsToldAndEndsTheInput) {
  const ConsoleUnderTest& console = GetParam();
  if (console.failRead == nullptr) GTEST_SKIP() << "its reads cannot fail";
  bool failed = false;
  std::string shown;
  std::string told;
  console.failRead(failed, shown, told);
  EXPECT_TRUE(failed);
  EXPECT_EQ(shown, told);
}

TEST_P(ConsoleContractTest, AFailedWriteStopsTheConsole) {
  const ConsoleUnderTest& console = GetParam();
  if (console.failWrite == nullptr) GTEST_SKIP() << "its writes cannot fail";
  bool failed = false;
  bool readAfter = true;
  console.failWrite(failed, readAfter);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(readAfter) << "read or paused after the failure";
}

// Every console and every test takes the consoles' texts from one header, so
// only this pins what a player reads, against the tests' copy of them.
TEST(ConsoleTextsTest, AreThoseThePlayerIsToldOf) {
  EXPECT_EQ(kPausePrompt, kExpectedPausePrompt);
  EXPECT_EQ(kOutputFailedMessage, kExpectedOutputFailedMessage);
  EXPECT_EQ(kInputFailedMessage, kExpectedInputFailedMessage);
}

}  // namespace
