// Plays the built program on a pseudo-terminal, as a player at a terminal
// would, to check how the pause takes keys, what it leaves for the answers,
// and that every way out of it leaves the terminal's settings as they were.
//
// A small shell stands between the test and the game: it leads the
// terminal's session, starts the game in a process group of its own and
// hands it the terminal, so that Ctrl-Z really stops the game (the kernel
// drops SIGTSTP for an orphaned process group) and `fg` resumes it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "console_texts.h"
#include "game_script.h"
#include "game_texts.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a test waits for what must come before it fails. Every wait ends
// at an event (a text shown, the game stopped, ended or waiting for input),
// so this is only ever the limit of a failure.
constexpr milliseconds kPatience{30000};
// How long the game must keep sleeping in its wait for input to count as
// waiting: keys written to the terminal reach it through the kernel's queue
// of work, which may lag behind the write.
constexpr milliseconds kSettling{100};
// Where the system does not tell that, how long the game must show nothing
// new to count as waiting.
constexpr milliseconds kQuiet{200};
// More than any game writes, by far: a game that writes on and on fails the
// test here, instead of filling the test's memory.
constexpr size_t kScreenLimit = size_t{1} << 20;

// The pause's own prompt, which the game's other texts do not hold.
constexpr const char* kPrompt = kPausePrompt;

// `text` as a terminal shows it: its output turns each line feed into a
// carriage return and a line feed.
std::string onTerminal(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

// Turn `turn`'s banner, as the terminal shows it.
std::string bannerOf(int turn) {
  return onTerminal(std::string(kBannerOpening) + std::to_string(turn) +
                    std::string(kBannerClosing));
}

const std::string kAnswerPromptShown = onTerminal(kAnswerPrompt);
const std::string kMenuShown = onTerminal(kTitleAndMenu);
const std::string kMenuErrorShown = onTerminal(kMenuError);
// What follows the prompt when the pause has consumed its key silently: its
// own line break, then the first question's banner.
const std::string kPromptThenFirstQuestion =
    std::string(kPrompt) + "\r\n" + bannerOf(1);

// The game, started through the emulator that runs a cross build's programs.
#ifdef PONDEROO_EMULATOR
constexpr const char* kGameCommand[] = {PONDEROO_EMULATOR, PONDEROO_PROGRAM,
                                        nullptr};
#else
constexpr const char* kGameCommand[] = {PONDEROO_PROGRAM, nullptr};
#endif

enum class Report : int { kStarted, kStopped, kEnded };

struct ShellMessage {
  Report report;
  int value;  // the game's pid, the stopping signal, or the wait status
};

enum class ShellCommand : char { kForeground = 'f', kBackground = 'b' };

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

bool inKeyMode(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

// Writes all of `size` bytes, or gives up.
void writeWhole(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

/// The three pauses of a game.
enum class Pause { kInstructions, kFirst, kClosing };

struct GameOptions {
  bool ignoreHangUp = false;  // as under nohup
  // Started in the shell's own process group, which has no parent in the
  // session: the kernel drops the stop that Ctrl-Z asks for.
  bool orphaned = false;
  // Where the game's standard output goes instead of the terminal, which
  // then only echoes the keys.
  std::string outputFile;
  // How many bytes the game may write to that file; beyond them its writes
  // fail.
  rlim_t outputLimit = RLIM_INFINITY;
  // Where the game's standard error goes instead of the terminal.
  std::string errorsFile;
  // The terminal left non-blocking, as a program run before may leave it.
  bool nonBlocking = false;
  // How many descriptors the game may have open (ulimit -n).
  rlim_t descriptorLimit = RLIM_INFINITY;
  // The terminal set to `stty min 0`, which makes a read in key mode return
  // at once when no byte has come.
  bool minimumZero = false;
  // Standard output a pipe whose reading end is the test's, which it may
  // close (closeOutput); the terminal then only echoes the keys.
  bool outputToPipe = false;
  // SIGPIPE ignored, so that a write to a pipe with no reader fails.
  bool ignoreBrokenPipe = false;
  // SIGTTIN and SIGTTOU ignored: from the background, a read of the terminal
  // fails (EIO) and a change of its settings is made.
  bool ignoreBackgroundStops = false;
};

GameOptions underNohup() {
  GameOptions options;
  options.ignoreHangUp = true;
  return options;
}

GameOptions inOrphanedGroup() {
  GameOptions options;
  options.orphaned = true;
  return options;
}

GameOptions withOutputTo(const std::string& file) {
  GameOptions options;
  options.outputFile = file;
  return options;
}

GameOptions nonBlocking() {
  GameOptions options;
  options.nonBlocking = true;
  return options;
}

// Its three standard streams and one more.
GameOptions withFourDescriptors() {
  GameOptions options;
  options.descriptorLimit = 4;
  return options;
}

/// The game running on a pseudo-terminal under a minimal shell, and the
/// player's side of that terminal.
class PlayedGame {
 public:
  explicit PlayedGame(const GameOptions& options = {}) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      return;
    }
    // Read without blocking, so that all that is there is read at once.
    fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
    const std::string gameSide = ptsname(terminal_);
    int reports[2];
    int commands[2];
    if (pipe(reports) != 0 || pipe(commands) != 0) {
      ADD_FAILURE() << "no pipe: " << std::strerror(errno);
      return;
    }
    if (options.minimumZero) {
      termios minimumZero{};
      tcgetattr(terminal_, &minimumZero);
      minimumZero.c_cc[VMIN] = 0;
      tcsetattr(terminal_, TCSANOW, &minimumZero);
    }
    tcgetattr(terminal_, &settingsAtStart_);
    if (!options.outputFile.empty()) {
      close(
          open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
      output_ = open(options.outputFile.c_str(), O_RDONLY);
    }
    int outputPipe[2] = {-1, -1};
    if (options.outputToPipe) {
      if (pipe(outputPipe) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return;
      }
      output_ = outputPipe[0];
      fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    }
    shell_ = fork();
    if (shell_ == 0) {
      close(terminal_);
      close(reports[0]);
      close(commands[1]);
      if (outputPipe[0] >= 0) close(outputPipe[0]);
      runShell(gameSide.c_str(), options, reports[1], commands[0],
               outputPipe[1]);
    }
    if (outputPipe[1] >= 0) close(outputPipe[1]);
    gameSide_ = gameSide;
    close(reports[1]);
    close(commands[0]);
    reports_ = reports[0];
    commands_ = commands[1];
    const ShellMessage started = nextMessage();
    if (started.report == Report::kStarted) game_ = started.value;
  }

  ~PlayedGame() {
    if (game_ > 0 && !ended_) kill(game_, SIGKILL);
    if (shell_ > 0) {
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    for (int fd : {terminal_, reports_, commands_, output_}) {
      if (fd >= 0) close(fd);
    }
  }

  PlayedGame(const PlayedGame&) = delete;
  PlayedGame& operator=(const PlayedGame&) = delete;

  /// Sends what the player's keys send.
  void type(const std::string& keys) const {
    writeWhole(terminal_, keys.data(), keys.size());
  }

  /// Everything the game has shown so far.
  const std::string& screen() const { return screen_; }

  /// Waits until `text` appears after what was seen at `from`, and returns
  /// where it ends. Fails the test and returns npos as soon as the text
  /// cannot come any more: the game has ended, or waits for input after
  /// writing all it had to write.
  size_t waitFor(const std::string& text, size_t from = 0) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
      readScreen();
      if (const size_t at = screen_.find(text, from); at != std::string::npos) {
        return at + text.size();
      }
      // What the game shows is read again after the look at it, so that all
      // it wrote before ending or waiting is searched.
      const char* why = nullptr;
      if (ended_ || overflowed_) {
        why = "the game ended";
      } else if (waitsForInput()) {
        why = "the game waits for input";
      } else if (Clock::now() >= deadline) {
        why = "timed out";
      }
      readScreen();
      const size_t at = screen_.find(text, from);
      if (at != std::string::npos) return at + text.size();
      if (why != nullptr) {
        ADD_FAILURE() << why << " without showing \"" << text
                      << "\"\n--- screen ---\n"
                      << screen_;
        return std::string::npos;
      }
      awaitEvent(deadline);
    }
  }

  /// True when the game, once it waits for input, has shown nothing new.
  bool staysQuiet() {
    const size_t seen = screen_.size();
    if (!canWatchTheGame()) {
      // Nothing tells when the game waits: a while of silence has to do.
      const auto quietEnd = Clock::now() + kQuiet;
      while (Clock::now() < quietEnd && !ended_) {
        readScreen();
        awaitEvent(quietEnd);
      }
      readScreen();
      return screen_.size() == seen;
    }
    const auto deadline = Clock::now() + kPatience;
    while (!ended_ && !waitsForInput()) {
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the game never waited for input";
        return false;
      }
      awaitEvent(deadline);
    }
    readScreen();
    return screen_.size() == seen;
  }

  /// The game's processor time so far, in clock ticks.
  long processorTicks() const {
    const std::string stat = procFile("stat");
    const size_t fields = stat.rfind(')');
    if (fields == std::string::npos) return -1;
    // After the name: the state, then eleven fields, then utime and stime.
    std::istringstream rest(stat.substr(fields + 1));
    std::string field;
    long user = 0;
    long system = 0;
    for (int i = 0; i < 12; ++i) rest >> field;
    rest >> user >> system;
    return user + system;
  }

  /// The terminal's settings now.
  termios settings() const {
    termios now{};
    tcgetattr(terminal_, &now);
    return now;
  }

  const termios& settingsAtStart() const { return settingsAtStart_; }

  /// Puts the terminal's settings back as they were at the start, as a shell
  /// does when a job stops.
  void resetSettings() const {
    tcsetattr(terminal_, TCSANOW, &settingsAtStart_);
  }

  /// Waits until the terminal is in key mode (or out of it), as it is when
  /// the pause holds it.
  bool waitForKeyMode(bool wanted = true) {
    const auto deadline = Clock::now() + kPatience;
    while (inKeyMode(settings()) != wanted) {
      if (ended_ || Clock::now() >= deadline) return false;
      readScreen();
      awaitEvent(std::min(deadline, Clock::now() + milliseconds(5)));
    }
    return true;
  }

  /// Plays up to `pause` and waits for it to hold the terminal in key mode.
  bool reach(Pause pause) {
    type(pause == Pause::kInstructions ? "i\r" : "p\r");
    if (waitFor(kPrompt) == std::string::npos || !waitForKeyMode()) {
      return false;
    }
    if (pause != Pause::kClosing) return true;
    // Twenty answers on one line take the game to its end.
    type("k");
    // Up to its line break, which a file holds without a carriage return.
    const size_t firstQuestion =
        waitFor(std::string(kAnswerPrompt.substr(0, kAnswerPrompt.find('\n'))));
    type(std::string(20, 'a') + "\r");
    const size_t rating =
        waitFor(std::string(kFinalScoreOpening), firstQuestion);
    return firstQuestion != std::string::npos && rating != std::string::npos &&
           waitFor(kPrompt, rating) != std::string::npos && waitForKeyMode();
  }

  void signal(int signalNumber) const { kill(game_, signalNumber); }

  pid_t pid() const { return game_; }

  void resize(unsigned short rows, unsigned short columns) const {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(terminal_, TIOCSWINSZ, &size);
  }

  /// Closes the test's end of the game's output pipe, as when the program
  /// that reads the game's output ends.
  void closeOutput() {
    readScreen();
    close(output_);
    output_ = -1;
  }

  /// Stops reading what the game shows, as a terminal that has fallen behind
  /// or was stopped by Ctrl-S does; the game's writes then wait once the
  /// terminal's buffer is full.
  void holdScreen() { screenHeld_ = true; }
  void releaseScreen() { screenHeld_ = false; }

  /// Fills the terminal's buffer for what it shows, up to the last byte it
  /// takes, with writes of another program on the terminal.
  void fillTerminal() const {
    const int other = open(gameSide_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    const std::string filler(4096, '.');
    // The kernel moves what the terminal holds on to the reader's side in
    // its own time, which makes room again: full is when a while later not
    // one byte more goes in.
    do {
      while (write(other, filler.data(), filler.size()) > 0) {
      }
      while (write(other, filler.data(), 1) > 0) {
      }
      std::this_thread::sleep_for(kSettling);
    } while (write(other, filler.data(), 1) > 0);
    close(other);
  }

  /// Waits until the game sleeps in a write, or in a wait to write on a
  /// descriptor left non-blocking, or for a while where that cannot be seen.
  void waitUntilWriting() {
    if (!canWatchTheGame()) {
      std::this_thread::sleep_for(kQuiet);
      return;
    }
    const auto deadline = Clock::now() + kPatience;
    while (!ended_ && Clock::now() < deadline) {
      std::istringstream call(procFile("syscall"));
      long number = -1;
      call >> number;
      if (number == SYS_write || number == SYS_ppoll) return;
#ifdef SYS_poll
      if (number == SYS_poll) return;
#endif
      awaitEvent(deadline);
    }
    ADD_FAILURE() << "the game never waited to write";
  }

  /// Closes the player's side of the terminal, as when a terminal window is
  /// closed or a connection drops.
  void hangUp() {
    close(terminal_);
    terminal_ = -1;
  }

  /// Waits for the game to be stopped, and returns the signal that did it
  /// (0 when it was not stopped).
  int waitForStop() {
    const ShellMessage message = nextMessage();
    if (message.report != Report::kStopped) {
      ADD_FAILURE() << "the game was not stopped";
      if (message.report == Report::kEnded) ended_ = true;
      return 0;
    }
    stopped_ = true;
    return message.value;
  }

  /// Continues the stopped game, as `fg` or `bg` does.
  void resume(ShellCommand command) {
    // Only a shell with a stopped game is listening.
    if (!stopped_) return;
    stopped_ = false;
    const char byte = static_cast<char>(command);
    writeWhole(commands_, &byte, 1);
  }

  /// Waits for the game to end and returns its wait status (-1 when it did
  /// not end).
  int waitForEnd() {
    const ShellMessage message = nextMessage();
    if (message.report != Report::kEnded) {
      ADD_FAILURE() << "the game did not end";
      return -1;
    }
    ended_ = true;
    readScreen();
    return message.value;
  }

 private:
  // Reads all that the game has shown by now: the terminal, which is read
  // without blocking, and the output file. A read of the terminal that finds
  // nothing has first taken in what the kernel was still passing on.
  void readScreen() {
    char bytes[4096];
    while (terminal_ >= 0 && !screenHeld_) {
      const ssize_t count = read(terminal_, bytes, sizeof bytes);
      if (count <= 0) break;
      // When the output goes to a file, the terminal only echoes the keys.
      if (output_ < 0) show(bytes, static_cast<size_t>(count));
    }
    while (output_ >= 0) {
      const ssize_t count = read(output_, bytes, sizeof bytes);
      if (count <= 0) break;
      show(bytes, static_cast<size_t>(count));
    }
  }

  void show(const char* bytes, size_t count) {
    if (overflowed_) return;
    if (screen_.size() + count > kScreenLimit) {
      overflowed_ = true;
      ADD_FAILURE() << "the game wrote more than " << kScreenLimit
                    << " bytes; stopped it";
      kill(game_, SIGKILL);
      return;
    }
    screen_.append(bytes, count);
  }

  // Waits until the terminal has something to read or the shell reports,
  // or `deadline`, and a few milliseconds at most: neither an output file
  // nor the game's going to sleep can be waited on.
  void awaitEvent(Clock::time_point deadline) {
    deadline = std::min(deadline, Clock::now() + milliseconds(5));
    const auto left = std::max(
        milliseconds(0),
        std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    pollfd sources[2] = {{reports_, POLLIN, 0}, {terminal_, POLLIN, 0}};
    // A held screen is not read, however much it has to show.
    const nfds_t count = terminal_ >= 0 && !screenHeld_ ? 2 : 1;
    if (poll(sources, count, static_cast<int>(left.count())) <= 0) return;
    if ((sources[0].revents & POLLIN) != 0) {
      ShellMessage message{Report::kEnded, -1};
      if (read(reports_, &message, sizeof message) !=
          static_cast<ssize_t>(sizeof message)) {
        // The shell has gone: nothing more will come.
        ended_ = true;
        shellGone_ = true;
        return;
      }
      if (message.report == Report::kEnded) ended_ = true;
      messages_.push_back(message);
    } else if ((sources[0].revents & (POLLHUP | POLLERR)) != 0) {
      ended_ = true;
      shellGone_ = true;
    }
    // A terminal whose every other side is closed only hangs up.
    if (count == 2 && (sources[1].revents & POLLIN) == 0 &&
        (sources[1].revents & POLLHUP) != 0) {
      readScreen();
      std::this_thread::sleep_for(std::min(left, milliseconds(5)));
    }
  }

  std::string procFile(const char* name) const {
    const std::string path =
        "/proc/" + std::to_string(game_) + "/" + std::string(name);
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return text;
    char bytes[1024];
    ssize_t count;
    while ((count = read(fd, bytes, sizeof bytes)) > 0) {
      text.append(bytes, static_cast<size_t>(count));
    }
    close(fd);
    return text;
  }

  // A look at the game: whether it sleeps in a wait for input that has no
  // time limit (a read of standard input, or the pause's wait for a key),
  // and how often it has gone to sleep so far.
  struct Sleep {
    bool forInput;
    long times;
  };

  Sleep sleepNow() const {
    Sleep sleep{false, -1};
    const std::string status = procFile("status");
    const size_t state = status.find("\nState:\t");
    const size_t times = status.find("\nvoluntary_ctxt_switches:\t");
    if (state == std::string::npos || times == std::string::npos) return sleep;
    sleep.times = std::strtol(status.c_str() + times + 27, nullptr, 10);
    if (status[state + 8] != 'S') return sleep;
    std::istringstream call(procFile("syscall"));
    long number = -1;
    std::string arguments[3];
    call >> number >> arguments[0] >> arguments[1] >> arguments[2];
    if (number == SYS_read) {
      sleep.forInput = arguments[0] == "0x0";
    } else if (number == SYS_ppoll) {
      sleep.forInput = arguments[2] == "0x0";
#ifdef SYS_poll
    } else if (number == SYS_poll) {
      sleep.forInput =
          arguments[2] == "0xffffffff" || arguments[2] == "0xffffffffffffffff";
#endif
    }
    return sleep;
  }

  // True when the game waits for input, and has done so for a while without
  // waking: all it had to write before that wait is written, and no key that
  // was typed is still on its way to it.
  // Whether the system tells what the game is waiting for: an emulator's
  // own waits tell nothing of the game's, and a system may keep a process's
  // system call to itself.
  bool canWatchTheGame() {
#ifdef PONDEROO_EMULATOR
    return false;
#else
    if (!watchable_) {
      watchable_ = sleepNow().times >= 0 && !procFile("syscall").empty();
    }
    return *watchable_;
#endif
  }

  bool waitsForInput() {
    if (!canWatchTheGame()) return false;
    const Sleep first = sleepNow();
    if (!first.forInput) return false;
    const auto settled = Clock::now() + kSettling;
    while (Clock::now() < settled && !ended_) {
      readScreen();
      awaitEvent(settled);
    }
    const Sleep second = sleepNow();
    return second.forInput && second.times == first.times;
  }

  // Waits for the shell's next report, reading the screen meanwhile so that
  // the game is never held up by a full terminal.
  ShellMessage nextMessage() {
    const auto deadline = Clock::now() + kPatience;
    while (messages_.empty() && !shellGone_ && Clock::now() < deadline) {
      readScreen();
      awaitEvent(deadline);
    }
    if (messages_.empty()) {
      ADD_FAILURE() << "no word from the shell\n--- screen ---\n" << screen_;
      return {Report::kEnded, -1};
    }
    const ShellMessage message = messages_.front();
    messages_.pop_front();
    return message;
  }

  // The shell's side, in the forked child; never returns.
  [[noreturn]] static void runShell(const char* gameSide,
                                    const GameOptions& options, int reports,
                                    int commands, int outputPipe) {
    // Lead a new session with the pseudo-terminal as its terminal; stay
    // alive through its hang-up, and hand the terminal back and forth from
    // the background, as shells do.
    setsid();
    const int terminal = open(gameSide, O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(120);
    ::signal(SIGTTOU, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);

    const pid_t game = fork();
    if (game == 0) {
      if (!options.orphaned) {
        setpgid(0, 0);
        tcsetpgrp(terminal, getpid());
      }
      if (!options.ignoreBackgroundStops) ::signal(SIGTTOU, SIG_DFL);
      if (options.ignoreBackgroundStops) ::signal(SIGTTIN, SIG_IGN);
      if (options.ignoreBrokenPipe) ::signal(SIGPIPE, SIG_IGN);
      if (!options.ignoreHangUp) ::signal(SIGHUP, SIG_DFL);
      // Ctrl-\ ends the game with a core dump, which no one needs here.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (options.outputLimit != RLIM_INFINITY) {
        const rlimit fileSize{options.outputLimit, options.outputLimit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        ::signal(SIGXFSZ, SIG_IGN);
      }
      if (options.nonBlocking) {
        fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
      }
      for (int fd = 0; fd < 3; ++fd) dup2(terminal, fd);
      if (!options.outputFile.empty()) {
        const int output = open(options.outputFile.c_str(), O_WRONLY);
        if (output < 0) _exit(123);
        dup2(output, STDOUT_FILENO);
        close(output);
      }
      if (outputPipe >= 0) {
        dup2(outputPipe, STDOUT_FILENO);
        close(outputPipe);
      }
      if (!options.errorsFile.empty()) {
        const int errors = open(options.errorsFile.c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0) _exit(124);
        dup2(errors, STDERR_FILENO);
        close(errors);
      }
      close(terminal);
      close(reports);
      close(commands);
      if (options.descriptorLimit != RLIM_INFINITY) {
        // Whatever the test's process had open is not the game's.
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
        const rlimit descriptors{options.descriptorLimit,
                                 options.descriptorLimit};
        setrlimit(RLIMIT_NOFILE, &descriptors);
      }
      execvp(kGameCommand[0], const_cast<char* const*>(kGameCommand));
      _exit(127);
    }
    if (!options.orphaned) {
      setpgid(game, game);
      tcsetpgrp(terminal, game);
    }
    const ShellMessage started{Report::kStarted, game};
    writeWhole(reports, &started, sizeof started);

    for (;;) {
      int status;
      if (waitpid(game, &status, WUNTRACED) < 0) {
        if (errno == EINTR) continue;
        _exit(121);
      }
      if (WIFSTOPPED(status)) {
        tcsetpgrp(terminal, getpgrp());
        const ShellMessage stopped{Report::kStopped, WSTOPSIG(status)};
        writeWhole(reports, &stopped, sizeof stopped);
        // A signal may end the stopped game before it is continued.
        if (const auto command = nextCommand(game, commands)) {
          if (*command == ShellCommand::kForeground) tcsetpgrp(terminal, game);
          kill(-game, SIGCONT);
          continue;
        }
        if (waitpid(game, &status, 0) < 0) _exit(121);
      }
      const ShellMessage ended{Report::kEnded, status};
      writeWhole(reports, &ended, sizeof ended);
      _exit(0);
    }
  }

  // The shell's next command for the stopped `game`, or nothing when the
  // game ends first.
  static std::optional<ShellCommand> nextCommand(pid_t game, int commands) {
    for (;;) {
      pollfd command{commands, POLLIN, 0};
      if (poll(&command, 1, 10) > 0) {
        char byte;
        if (read(commands, &byte, 1) != 1) _exit(122);
        return static_cast<ShellCommand>(byte);
      }
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(game), &info,
                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == game) {
        return std::nullopt;
      }
    }
  }

  int terminal_ = -1;
  int reports_ = -1;
  int commands_ = -1;
  int output_ = -1;
  pid_t shell_ = -1;
  pid_t game_ = -1;
  bool stopped_ = false;
  // The game has ended, or the shell that reports on it has gone.
  bool ended_ = false;
  bool shellGone_ = false;
  bool overflowed_ = false;
  bool screenHeld_ = false;
  std::string gameSide_;
  std::optional<bool> watchable_;
  std::deque<ShellMessage> messages_;
  termios settingsAtStart_{};
  std::string screen_;
};

// Checks that the first question waits for its answer and that the answer
// typed there is the only one the game takes: nothing left over from the
// pause's key answers a question. The answer is edited with Backspace, which
// shows that the terminal is back in line mode.
void expectOneAnswerTaken(PlayedGame& game, size_t from) {
  const size_t firstPrompt = game.waitFor(kAnswerPromptShown, from);
  ASSERT_NE(firstPrompt, std::string::npos);
  EXPECT_TRUE(game.staysQuiet()) << "the first question did not wait";
  game.type(
      "x\x7f"
      "a\r");
  const size_t secondPrompt =
      game.waitFor(kAnswerPromptShown, game.waitFor(bannerOf(2), firstPrompt));
  ASSERT_NE(secondPrompt, std::string::npos);
  EXPECT_TRUE(game.staysQuiet());
  EXPECT_EQ(game.screen().find(bannerOf(3)), std::string::npos)
      << "more than one answer taken:\n"
      << game.screen().substr(from);
}

// Checks that question `turn`, shown after `from`, was answered with `letter`:
// its verdict is the one that letter earns for the entry shown. Returns where
// the verdict's line ends, or npos.
size_t expectAnsweredWith(PlayedGame& game, int turn, char letter,
                          size_t from) {
  const size_t bannerEnd = game.waitFor(bannerOf(turn), from);
  if (bannerEnd == std::string::npos) return std::string::npos;
  const size_t shownEnd = game.waitFor(kAnswerPromptShown, bannerEnd);
  if (shownEnd == std::string::npos) return std::string::npos;
  const size_t bannerStart = bannerEnd - bannerOf(turn).size();
  const std::string shown =
      game.screen().substr(bannerStart, shownEnd - bannerStart);
  int asked = 0;
  for (int number = kFirstQuestionNumber; number <= kLastQuestionNumber;
       ++number) {
    if (shown == onTerminal(questionShown(turn, number))) asked = number;
  }
  EXPECT_NE(asked, 0) << "no entry is shown as:\n" << shown;
  const std::string scoreClosing = onTerminal(kScoreClosing);
  const size_t verdictEnd = game.waitFor(scoreClosing, shownEnd);
  if (verdictEnd == std::string::npos || asked == 0) return verdictEnd;
  const bool right = rightAnswer(asked) == letter;
  const std::string given =
      game.screen().substr(shownEnd, verdictEnd - shownEnd);
  EXPECT_NE(given.find(onTerminal(right ? kCorrect : kWrong)),
            std::string::npos)
      << "the verdict on question " << turn << ", whose answer is "
      << rightAnswer(asked) << ", is not the one that " << letter
      << " earns:" << given;
  return verdictEnd;
}

TEST(PausePtyTest, WaitsForAKeyInKeyModeWithoutEchoingIt) {
  PlayedGame game;
  ASSERT_TRUE(game.reach(Pause::kFirst));
  const termios held = game.settings();
  EXPECT_EQ(held.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(held.c_lflag & ISIG, 0u) << "Ctrl-C must still work";
  EXPECT_TRUE(game.staysQuiet()) << "the pause did not wait";

  game.type("k");
  const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
  ASSERT_NE(pauseEnd, std::string::npos);
  game.waitFor(kAnswerPromptShown, pauseEnd);
  EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
}

TEST(PausePtyTest, OneKeyPressIsConsumedWhole) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"plain key", "k"},
      {"Enter", "\r"},
      {"Ctrl-D, a key like any other here", "\x04"},
      {"Ctrl-S, a key here and not flow control", "\x13"},
      {"two-byte UTF-8 character", "\xc3\xa9"},
      {"three-byte UTF-8 character", "\xe2\x82\xac"},
      {"four-byte UTF-8 character", "\xf0\x9f\x8e\xac"},
      {"lone Esc", "\x1b"},
      {"up arrow", "\x1b[A"},
      {"up arrow in application mode", "\x1bOA"},
      {"Home", "\x1b[H"},
      {"End, vt220 style", "\x1b[4~"},
      {"F1", "\x1bOP"},
      {"F5", "\x1b[15~"},
      {"Ctrl-Shift-F12", "\x1b[24;6~"},
      {"F1 on the Linux console", "\x1b[[A"},
      {"Alt-a",
       "\x1b"
       "a"},
      {"Alt-up arrow as Esc and the arrow", "\x1b\x1b[A"},
      // A terminal that does not speak UTF-8 sends what looks like the lead
      // of a longer key, and nothing after it.
      {"é in Latin-1, alone", "\xe9"},
      {"a lone UTF-8 lead byte", "\xc3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game;
    ASSERT_TRUE(game.reach(Pause::kFirst));
    game.type(c.keys);
    const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
    ASSERT_NE(pauseEnd, std::string::npos);
    expectOneAnswerTaken(game, pauseEnd);
  }
}

// Types `key` and the answer b in one go at the first pause, as a quick
// typist would, and checks that the pause takes the key and no more, and
// that the answer goes to the first question.
void expectTheAnswerAfterTheKeyAnswersFirst(const std::string& key,
                                            const GameOptions& options = {}) {
  PlayedGame game(options);
  ASSERT_TRUE(game.reach(Pause::kFirst));
  game.type(key + "b\r");
  const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
  ASSERT_NE(pauseEnd, std::string::npos);
  const size_t answered =
      expectAnsweredWith(game, 1, 'b', game.screen().rfind(kPrompt, pauseEnd));
  ASSERT_NE(answered, std::string::npos);
  game.waitFor(kAnswerPromptShown, game.waitFor(bannerOf(2), answered));
  EXPECT_TRUE(game.staysQuiet());
  EXPECT_EQ(game.screen().find(bannerOf(3)), std::string::npos)
      << "more than one answer taken:\n"
      << game.screen().substr(pauseEnd);
}

TEST(PausePtyTest, AnAnswerTypedWithTheKeyGoesToTheFirstQuestion) {
  struct Case {
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {"letter", "k"},
      {"é in UTF-8", "\xc3\xa9"},
      // The lowest UTF-8 lead byte, 0xc2, leads both of these.
      {"£ in UTF-8", "\xc2\xa3"},
      {"° in UTF-8", "\xc2\xb0"},
      {"four-byte UTF-8 character", "\xf0\x9f\x8e\xac"},
      {"up arrow", "\x1b[A"},
      // A terminal that does not speak UTF-8: the one byte looks like the
      // lead of a three-byte character, which the answer then breaks.
      {"é in Latin-1", "\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectTheAnswerAfterTheKeyAnswersFirst(c.key);
  }
}

// Handing the answer back to the game takes no descriptor of its own: the
// game may have no more than its three standard ones and one for the loader.
TEST(PausePtyTest, AnAnswerTypedWithTheKeyNeedsNoSpareDescriptor) {
#ifdef PONDEROO_SANITIZED
  GTEST_SKIP() << "the sanitizers' run-time needs descriptors of its own";
#endif
  expectTheAnswerAfterTheKeyAnswersFirst("\xe9", withFourDescriptors());
}

TEST(PausePtyTest, ASequenceArrivingInPiecesIsStillOneKey) {
  // The pieces are one key when they come within the pause's wait for the
  // rest of a key, 100 ms. A machine too busy to write them in half of that
  // (an emulator beside a full load) proves nothing either way, so the game
  // is played again, a few times at most.
  constexpr milliseconds kWithinTheWait{50};
  constexpr int kTries = 5;
  for (int tried = 0; tried < kTries; ++tried) {
    PlayedGame game;
    ASSERT_TRUE(game.reach(Pause::kFirst));
    const auto start = Clock::now();
    game.type("\x1b");
    usleep(5000);
    game.type("[1");
    usleep(5000);
    game.type("5~");
    if (Clock::now() - start > kWithinTheWait) continue;
    const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
    ASSERT_NE(pauseEnd, std::string::npos);
    expectOneAnswerTaken(game, pauseEnd);
    return;
  }
  FAIL() << "in " << kTries << " games the machine never wrote the pieces "
         << "within " << kWithinTheWait.count() << " ms";
}

struct Outcome {
  bool byKill;  // killed by `value`, or exited with status `value`
  int value;
};

::testing::AssertionResult endedAs(int status, Outcome expected) {
  if (expected.byKill && WIFSIGNALED(status) &&
      WTERMSIG(status) == expected.value) {
    return ::testing::AssertionSuccess();
  }
  if (!expected.byKill && WIFEXITED(status) &&
      WEXITSTATUS(status) == expected.value) {
    return ::testing::AssertionSuccess();
  }
  if (WIFSIGNALED(status)) {
    return ::testing::AssertionFailure()
           << "killed by signal " << WTERMSIG(status);
  }
  return ::testing::AssertionFailure()
         << "wait status " << status << ", exit status " << WEXITSTATUS(status);
}

// At the menu and at an answer, in line mode: a key that sends several bytes
// is one character, one menu error or one answer. A byte that begins no
// complete key is one character, and the byte that broke it is the next.
TEST(PausePtyTest, AKeyOfSeveralBytesIsOneCharacterAtTheMenuAndTheAnswers) {
  struct Case {
    const char* name;
    std::string key;
    int characters;
  };
  const Case cases[] = {
      {"é in UTF-8", "\xc3\xa9", 1},
      {"four-byte UTF-8 character", "\xf0\x9f\x8e\xac", 1},
      {"up arrow", "\x1b[A", 1},
      {"F5", "\x1b[15~", 1},
      {"é in Latin-1, then b",
       "\xe9"
       "b",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      PlayedGame game;
      const size_t menu = game.waitFor(kMenuShown);
      game.type(c.key + "\r");
      size_t at = menu;
      for (int i = 0; i < c.characters && at != std::string::npos; ++i) {
        at = game.waitFor(kMenuErrorShown, at);
      }
      ASSERT_NE(at, std::string::npos);
      EXPECT_TRUE(game.staysQuiet());
      EXPECT_EQ(game.screen().find(kMenuErrorShown, at), std::string::npos)
          << "the menu error written more than " << c.characters << " times";
      game.type("q\r");
      EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 0}));
    }
    {
      PlayedGame game;
      ASSERT_TRUE(game.reach(Pause::kFirst));
      game.type("k");
      const size_t firstPrompt = game.waitFor(
          kAnswerPromptShown, game.waitFor(kPromptThenFirstQuestion));
      ASSERT_NE(firstPrompt, std::string::npos);
      game.type(c.key + "\r");
      ASSERT_NE(
          game.waitFor(kAnswerPromptShown,
                       game.waitFor(bannerOf(c.characters + 1), firstPrompt)),
          std::string::npos);
      EXPECT_TRUE(game.staysQuiet());
      EXPECT_EQ(game.screen().find(bannerOf(c.characters + 2)),
                std::string::npos)
          << "more answers taken than " << c.characters;
    }
  }
}

// A terminal left non-blocking has nothing to read most of the time; the
// menu, the pause and the answers wait for the player all the same.
TEST(PausePtyTest, ANonBlockingTerminalIsWaitedOn) {
  PlayedGame game(nonBlocking());
  const size_t menu = game.waitFor(kMenuShown);
  ASSERT_NE(menu, std::string::npos);
  EXPECT_TRUE(game.staysQuiet()) << "the menu did not wait";
  game.type("p\r");
  ASSERT_NE(game.waitFor(kPrompt, menu), std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  // Waiting, it takes no processor time: a pause that tried to read again
  // and again would take all of it.
  const long ticksAtThePause = game.processorTicks();
  EXPECT_TRUE(game.staysQuiet()) << "the pause did not wait";
  EXPECT_LE(game.processorTicks() - ticksAtThePause, 2)
      << "processor time taken while waiting, in clock ticks";
  game.type("k");
  expectOneAnswerTaken(game, game.waitFor(kPromptThenFirstQuestion));
}

TEST(PausePtyTest, EveryWayOutLeavesTheTerminalAsItWas) {
  struct Case {
    const char* name;
    Pause pause;
    const char* keys;  // or, when null, the signal sent
    int signalNumber;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a key at the closing pause", Pause::kClosing, "k", 0, {false, 0}},
      {"Ctrl-C", Pause::kFirst, "\x03", 0, {true, SIGINT}},
      {"Ctrl-\\", Pause::kFirst, "\x1c", 0, {true, SIGQUIT}},
      {"SIGTERM", Pause::kFirst, nullptr, SIGTERM, {true, SIGTERM}},
      {"SIGHUP", Pause::kFirst, nullptr, SIGHUP, {true, SIGHUP}},
      {"Ctrl-C at the closing pause",
       Pause::kClosing,
       "\x03",
       0,
       {true, SIGINT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game;
    ASSERT_TRUE(game.reach(c.pause));
    if (c.keys != nullptr) {
      game.type(c.keys);
    } else {
      game.signal(c.signalNumber);
    }
    EXPECT_TRUE(endedAs(game.waitForEnd(), c.outcome));
    EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
  }
}

// Closing the terminal hangs it up. The kernel signals only the session's
// leader, the shell, which here keeps SIGHUP to itself, and the game ignores
// it too, as under nohup. The game's read, which waits at every prompt and
// pause, fails then (EIO): the game stops and says why. Its output and
// errors go to files, which show what it wrote after the terminal went.
TEST(PausePtyTest, ATerminalThatGoesAwayFailsTheWaitingRead) {
  struct Case {
    const char* name;
    std::optional<Pause> pause;  // or the menu, or the first answer
    bool atAnswer;
    const char* outputEnd;
  };
  // The pause ends its line, and the console another before its message.
  const std::string pauseEnd = std::string(kPrompt) + "\n\n";
  const std::string menuEnd = std::string(kTitleAndMenu) + "\n";
  const std::string answerEnd = std::string(kAnswerPrompt) + "\n";
  const Case cases[] = {
      {"at the menu", std::nullopt, false, menuEnd.c_str()},
      {"at the first answer", std::nullopt, true, answerEnd.c_str()},
      {"at the pause after the instructions", Pause::kInstructions, false,
       pauseEnd.c_str()},
      {"at the pause before the first question", Pause::kFirst, false,
       pauseEnd.c_str()},
      {"at the closing pause", Pause::kClosing, false, pauseEnd.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions options = withOutputTo(testing::TempDir() + "ponderoo_eio");
    options.ignoreHangUp = true;
    options.errorsFile = testing::TempDir() + "ponderoo_eio_errors";
    PlayedGame game(options);
    if (c.pause) {
      ASSERT_TRUE(game.reach(*c.pause));
    } else if (c.atAnswer) {
      ASSERT_TRUE(game.reach(Pause::kFirst));
      game.type("k");
      // The output goes to a file, with no carriage returns.
      ASSERT_NE(game.waitFor(std::string(kAnswerPrompt)), std::string::npos);
    } else {
      ASSERT_NE(game.waitFor(std::string(kTitleAndMenu)), std::string::npos);
    }
    EXPECT_TRUE(game.staysQuiet());
    game.hangUp();
    EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 74}));
    EXPECT_TRUE(game.screen().ends_with(c.outputEnd))
        << "not the end expected:\n"
        << game.screen().substr(game.screen().size() -
                                std::min<size_t>(game.screen().size(), 80));
    char told[200] = {};
    const int errors = open(options.errorsFile.c_str(), O_RDONLY);
    ASSERT_GE(read(errors, told, sizeof told - 1), 0);
    close(errors);
    EXPECT_EQ(std::string(told), std::string("ponderoo: cannot read standard "
                                             "input: ") +
                                     std::strerror(EIO) + "\n");
  }
}

// A pause whose prompt cannot be written waits for no key and leaves the
// terminal alone; the game stops there, as the output has failed. The output
// goes to a file that may grow only to what the game writes before the
// prompt, as a first game shows.
TEST(PausePtyTest, APromptThatCannotBeWrittenWaitsForNoKey) {
  const std::string file = testing::TempDir() + "ponderoo_prompt_refused";
  GameOptions limited = withOutputTo(file);
  {
    PlayedGame unlimited(limited);
    ASSERT_TRUE(unlimited.reach(Pause::kFirst));
    limited.outputLimit = unlimited.screen().find(kPrompt);
  }
  PlayedGame game(limited);
  game.type("p\r");
  EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 74}));
  EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
  EXPECT_EQ(game.screen().size(), limited.outputLimit);
}

// Ctrl-Z at the pause, and `fg`: the terminal is the shell's while the game
// is stopped.
void stopAndBringBack(PlayedGame& game) {
  game.type("\x1a");
  EXPECT_EQ(game.waitForStop(), SIGTSTP);
  EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()))
      << "stopped with the terminal still in key mode";
  game.resume(ShellCommand::kForeground);
}

// Stops of the game at a pause, each as the shell sees it.
enum class Stop {
  kByCtrlZ,
  // Ctrl-Z, then bg: the game, continued in the background, is stopped
  // again by the terminal when it takes it back.
  kInTheBackground,
  kBySigstop,
};

void stopAt(PlayedGame& game, Stop stop) {
  if (stop == Stop::kBySigstop) {
    game.signal(SIGSTOP);
    EXPECT_EQ(game.waitForStop(), SIGSTOP);
    // The game could not give the terminal back; a shell puts its own
    // settings back when a job stops.
    game.resetSettings();
    return;
  }
  game.type("\x1a");
  EXPECT_EQ(game.waitForStop(), SIGTSTP);
  if (stop == Stop::kInTheBackground) {
    game.resume(ShellCommand::kBackground);
    EXPECT_EQ(game.waitForStop(), SIGTTOU);
  }
}

// Once the game is back from Ctrl-Z, the pause shows its prompt again on a
// line of its own, below what the shell wrote meanwhile.
TEST(PausePtyTest, KeepsWaitingThroughJobControlAndResizes) {
  struct Case {
    const char* name;
    void (*disturb)(PlayedGame&);
    GameOptions options = {};
    int promptsAgain = 0;
  };
  const Case cases[] = {
      {"Ctrl-Z, then fg", stopAndBringBack, {}, 1},
      {"Ctrl-Z, then fg, twice",
       [](PlayedGame& game) {
         stopAndBringBack(game);
         ASSERT_TRUE(game.waitForKeyMode());
         stopAndBringBack(game);
       },
       {},
       2},
      // A signal ignored from the start stays ignored; the others are still
      // handled.
      {"Ctrl-Z under nohup", stopAndBringBack, underNohup(), 1},
      // SIGSTOP cannot be caught, so only SIGCONT tells the game to take the
      // terminal again, which the shell has reset meanwhile.
      {"SIGSTOP, the terminal reset, then SIGCONT",
       [](PlayedGame& game) {
         stopAt(game, Stop::kBySigstop);
         game.resume(ShellCommand::kForeground);
       }},
      {"Ctrl-Z, bg, then fg",
       [](PlayedGame& game) {
         game.type("\x1a");
         EXPECT_EQ(game.waitForStop(), SIGTSTP);
         game.resume(ShellCommand::kBackground);
         EXPECT_EQ(game.waitForStop(), SIGTTOU)
             << "the game took the terminal from the background";
         EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
         game.resume(ShellCommand::kForeground);
       },
       {},
       1},
      {"Ctrl-Z in an orphaned process group, which is not stopped",
       [](PlayedGame& game) { game.type("\x1a"); }, inOrphanedGroup()},
      {"window resize", [](PlayedGame& game) { game.resize(30, 100); }},
      {"SIGHUP under nohup", [](PlayedGame& game) { game.signal(SIGHUP); },
       underNohup()},
      // Continued in the background, the game is stopped again by the
      // terminal each time, and shows its prompt once, in the foreground.
      {"Ctrl-Z, bg, bg again, then fg",
       [](PlayedGame& game) {
         game.type("\x1a");
         EXPECT_EQ(game.waitForStop(), SIGTSTP);
         for (int i = 0; i < 2; ++i) {
           game.resume(ShellCommand::kBackground);
           EXPECT_EQ(game.waitForStop(), SIGTTOU);
         }
         game.resume(ShellCommand::kForeground);
       },
       {},
       1},
      // The pause sets its own minimum of one byte, though it reads only
      // once its wait has seen a byte come; a read of none would be taken
      // for a hang-up.
      {"a terminal set to stty min 0", [](PlayedGame&) {},
       [] {
         GameOptions options;
         options.minimumZero = true;
         return options;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game(c.options);
    ASSERT_TRUE(game.reach(Pause::kFirst));
    size_t shown = game.screen().size();
    c.disturb(game);
    EXPECT_TRUE(game.waitForKeyMode());
    for (int i = 0; i < c.promptsAgain && shown != std::string::npos; ++i) {
      shown = game.waitFor(std::string("\r\n") + kPrompt, shown);
    }
    EXPECT_TRUE(game.staysQuiet()) << "the pause did not wait on";
    if (shown != std::string::npos) {
      EXPECT_EQ(game.screen().find(kPrompt, shown), std::string::npos)
          << "the prompt shown again more than " << c.promptsAgain << " times";
    }
    EXPECT_TRUE(inKeyMode(game.settings())) << "key mode was not taken again";
    game.type("\x1b[B");
    const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
    ASSERT_NE(pauseEnd, std::string::npos);
    expectOneAnswerTaken(game, pauseEnd);
  }
}

// A stopped game ends on a signal that ends a program once it is continued,
// as any stopped program does: at once, by that signal, whether bash's
// `kill %1` continues it (SIGTERM, then SIGCONT) or `fg` or `bg` does; and
// the terminal is left as it was.
TEST(PausePtyTest, ASignalEndsAGameStoppedAtAPause) {
  struct Case {
    const char* name;
    Stop stop;
    int signalNumber;
    // How the game is continued: by SIGCONT, or by the shell.
    std::optional<ShellCommand> continuedBy;
  };
  const Case cases[] = {
      {"Ctrl-Z, kill %1", Stop::kByCtrlZ, SIGTERM, std::nullopt},
      {"Ctrl-Z, SIGTERM, fg", Stop::kByCtrlZ, SIGTERM,
       ShellCommand::kForeground},
      {"Ctrl-Z, SIGINT, bg", Stop::kByCtrlZ, SIGINT, ShellCommand::kBackground},
      {"Ctrl-Z, SIGHUP, fg", Stop::kByCtrlZ, SIGHUP, ShellCommand::kForeground},
      {"Ctrl-Z, SIGQUIT and SIGCONT", Stop::kByCtrlZ, SIGQUIT, std::nullopt},
      {"in the background, kill %1", Stop::kInTheBackground, SIGTERM,
       std::nullopt},
      {"in the background, SIGHUP, bg", Stop::kInTheBackground, SIGHUP,
       ShellCommand::kBackground},
      {"in the background, SIGINT, fg", Stop::kInTheBackground, SIGINT,
       ShellCommand::kForeground},
      {"SIGSTOP, kill %1", Stop::kBySigstop, SIGTERM, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game;
    ASSERT_TRUE(game.reach(Pause::kFirst));
    stopAt(game, c.stop);
    game.signal(c.signalNumber);
    if (c.continuedBy) {
      game.resume(*c.continuedBy);
    } else {
      game.signal(SIGCONT);
    }
    EXPECT_TRUE(endedAs(game.waitForEnd(), {true, c.signalNumber}));
    EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
  }
}

// A key typed while the game is stopped, or after it is back, is the
// pause's: none is dropped when it takes the terminal again.
TEST(PausePtyTest, AKeyAroundAStopIsTaken) {
  struct Case {
    const char* name;
    Stop stop;
    const char* typedWhileStopped;
    const char* typedOnceBack;
  };
  const Case cases[] = {
      {"SIGSTOP, a key, SIGCONT", Stop::kBySigstop, "k", ""},
      {"Ctrl-Z, fg, Esc", Stop::kByCtrlZ, "", "\x1b"},
      {"Ctrl-Z, bg, fg, Esc", Stop::kInTheBackground, "", "\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game;
    ASSERT_TRUE(game.reach(Pause::kFirst));
    stopAt(game, c.stop);
    game.type(c.typedWhileStopped);
    game.resume(ShellCommand::kForeground);
    if (*c.typedOnceBack != '\0') {
      ASSERT_TRUE(game.waitForKeyMode());
      game.type(c.typedOnceBack);
    }
    const size_t pauseEnd = game.waitFor("\r\n" + bannerOf(1));
    ASSERT_NE(pauseEnd, std::string::npos);
    expectOneAnswerTaken(game, pauseEnd);
  }
}

// What the game was told on standard error, from `file`.
std::string toldIn(const std::string& file) {
  char told[200] = {};
  const int errors = open(file.c_str(), O_RDONLY);
  if (errors < 0 || read(errors, told, sizeof told - 1) < 0) return "<none>";
  close(errors);
  return told;
}

// A hang-up has one outcome at every read: the menu, an answer and each
// pause. Unless SIGHUP is ignored, the game ends by SIGHUP and writes
// nothing, whether the signal or the failed read reaches it first and
// wherever its output goes; under nohup the read fails, the game says so and
// ends with 74. Stopped first at a pause, the game meets the hang-up once
// continued.
TEST(PausePtyTest, AHangUpHasOneOutcomeAtEveryRead) {
  enum class Where { kMenu, kAnswer, kInstructions, kFirst, kClosing };
  struct Case {
    const char* name;
    Where where;
    bool ignoreHangUp;
    bool outputToFile;
    bool stoppedFirst;
    Outcome outcome;
  };
  const Case cases[] = {
      {"at the menu", Where::kMenu, false, false, false, {true, SIGHUP}},
      {"at the menu, output to a file",
       Where::kMenu,
       false,
       true,
       false,
       {true, SIGHUP}},
      {"at an answer", Where::kAnswer, false, false, false, {true, SIGHUP}},
      {"at an answer, output to a file",
       Where::kAnswer,
       false,
       true,
       false,
       {true, SIGHUP}},
      {"at the pause after the instructions",
       Where::kInstructions,
       false,
       false,
       false,
       {true, SIGHUP}},
      {"at the first pause",
       Where::kFirst,
       false,
       false,
       false,
       {true, SIGHUP}},
      {"at the first pause, output to a file",
       Where::kFirst,
       false,
       true,
       false,
       {true, SIGHUP}},
      {"at the closing pause",
       Where::kClosing,
       false,
       false,
       false,
       {true, SIGHUP}},
      {"stopped first", Where::kFirst, false, false, true, {true, SIGHUP}},
      {"stopped first, output to a file",
       Where::kFirst,
       false,
       true,
       true,
       {true, SIGHUP}},
      {"at the menu, under nohup",
       Where::kMenu,
       true,
       false,
       false,
       {false, 74}},
      // Stopped, the game reads again only once the terminal has hung up,
      // which then reads as ended: that is still the failed read.
      {"at the menu, stopped first",
       Where::kMenu,
       false,
       true,
       true,
       {true, SIGHUP}},
      {"at the menu, under nohup, stopped first, output to a file",
       Where::kMenu,
       true,
       true,
       true,
       {false, 74}},
      {"at an answer, under nohup",
       Where::kAnswer,
       true,
       true,
       false,
       {false, 74}},
      {"at the first pause, under nohup",
       Where::kFirst,
       true,
       false,
       false,
       {false, 74}},
      {"under nohup, output to a file",
       Where::kFirst,
       true,
       true,
       false,
       {false, 74}},
      {"under nohup, stopped first, output to a file",
       Where::kFirst,
       true,
       true,
       true,
       {false, 74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions options;
    options.ignoreHangUp = c.ignoreHangUp;
    options.errorsFile = testing::TempDir() + "ponderoo_hang_up_errors";
    if (c.outputToFile)
      options.outputFile = testing::TempDir() + "ponderoo_hang_up";
    PlayedGame game(options);
    // The output goes to a file with no carriage returns, or to the terminal.
    auto shown = [&](std::string_view text) {
      return c.outputToFile ? std::string(text) : onTerminal(text);
    };
    switch (c.where) {
      case Where::kMenu:
        ASSERT_NE(game.waitFor(shown(kTitleAndMenu)), std::string::npos);
        break;
      case Where::kAnswer:
        ASSERT_TRUE(game.reach(Pause::kFirst));
        game.type("k");
        ASSERT_NE(game.waitFor(shown(kAnswerPrompt)), std::string::npos);
        break;
      case Where::kInstructions:
        ASSERT_TRUE(game.reach(Pause::kInstructions));
        break;
      case Where::kFirst:
        ASSERT_TRUE(game.reach(Pause::kFirst));
        break;
      case Where::kClosing:
        ASSERT_TRUE(game.reach(Pause::kClosing));
        break;
    }
    EXPECT_TRUE(game.staysQuiet());
    const size_t before = game.screen().size();
    if (c.stoppedFirst) stopAt(game, Stop::kByCtrlZ);
    game.hangUp();
    game.resume(ShellCommand::kForeground);
    EXPECT_TRUE(endedAs(game.waitForEnd(), c.outcome));
    if (c.outcome.byKill) {
      EXPECT_EQ(game.screen().size(), before) << "written after the hang-up";
    }
    EXPECT_EQ(toldIn(options.errorsFile),
              c.outcome.byKill ? std::string()
                               : std::string(kInputFailedMessage) +
                                     std::strerror(EIO) + "\n");
  }
}

// A terminal that takes nothing more (fallen behind, or stopped by Ctrl-S)
// holds the game in a write; a signal that ends the game ends it there at
// once, and the terminal is left as it was. At a pause, the prompt shown
// again after `fg` is such a write.
TEST(PausePtyTest, ASignalEndsAGameWhoseOutputCannotGoOn) {
  struct Case {
    const char* name;
    bool atThePause;   // or at the menu's next text
    const char* keys;  // or, when null, SIGTERM is sent
    int signalNumber;
  };
  const Case cases[] = {
      {"SIGTERM at the prompt shown again", true, nullptr, SIGTERM},
      {"Ctrl-C at the prompt shown again", true, "\x03", SIGINT},
      {"SIGHUP at the prompt shown again", true, nullptr, SIGHUP},
      {"SIGTERM at the instructions", false, nullptr, SIGTERM},
  };
  constexpr milliseconds kAtOnce{1000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game;
    if (c.atThePause) {
      ASSERT_TRUE(game.reach(Pause::kFirst));
      game.type("\x1a");
      ASSERT_EQ(game.waitForStop(), SIGTSTP);
      game.holdScreen();
      game.fillTerminal();
      game.resume(ShellCommand::kForeground);
    } else {
      ASSERT_NE(game.waitFor(kMenuShown), std::string::npos);
      game.holdScreen();
      game.fillTerminal();
      game.type("i\r");
    }
    game.waitUntilWriting();
    const auto sent = Clock::now();
    if (c.keys != nullptr) {
      game.type(c.keys);
    } else {
      game.signal(c.signalNumber);
    }
    EXPECT_TRUE(endedAs(game.waitForEnd(), {true, c.signalNumber}));
    EXPECT_LT(Clock::now() - sent, kAtOnce);
    game.releaseScreen();
    EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
  }
}

// Ctrl-Z while the prompt shown again waits for a terminal that takes
// nothing: the game stops once the write is done, and the pause goes on
// after `fg` as after any stop.
TEST(PausePtyTest, CtrlZWhileThePromptWaitsToBeWrittenStopsTheGame) {
  PlayedGame game;
  ASSERT_TRUE(game.reach(Pause::kFirst));
  game.type("\x1a");
  ASSERT_EQ(game.waitForStop(), SIGTSTP);
  game.holdScreen();
  game.fillTerminal();
  game.resume(ShellCommand::kForeground);
  game.waitUntilWriting();
  game.type("\x1a");
  std::this_thread::sleep_for(kSettling);
  game.releaseScreen();
  EXPECT_EQ(game.waitForStop(), SIGTSTP);
  game.resume(ShellCommand::kForeground);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type("k");
  const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
  ASSERT_NE(pauseEnd, std::string::npos);
  expectOneAnswerTaken(game, pauseEnd);
}

// A terminal left non-blocking that falls behind takes nothing for a while:
// the game waits for it, loses nothing, and plays to its end.
TEST(PausePtyTest, ANonBlockingTerminalThatFallsBehindGetsTheWholeGame) {
  constexpr int kBadKeys = 2000;
  PlayedGame game(nonBlocking());
  const size_t menu = game.waitFor(kMenuShown);
  ASSERT_NE(menu, std::string::npos);
  game.holdScreen();
  game.type(std::string(kBadKeys, 'x') + "\r");
  game.waitUntilWriting();
  std::this_thread::sleep_for(kQuiet);
  game.releaseScreen();
  size_t at = menu;
  for (int i = 0; i < kBadKeys && at != std::string::npos; ++i) {
    at = game.waitFor(kMenuErrorShown, at);
  }
  ASSERT_NE(at, std::string::npos);
  ASSERT_TRUE(game.staysQuiet());
  game.type("p\r");
  ASSERT_NE(game.waitFor(kPrompt, at), std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type("k");
  const size_t asked = game.waitFor(kAnswerPromptShown, at);
  ASSERT_NE(asked, std::string::npos);
  game.type(std::string(20, 'a') + "\r");
  const size_t rating = game.waitFor(std::string(kFinalScoreOpening), asked);
  ASSERT_NE(rating, std::string::npos);
  ASSERT_NE(game.waitFor(kPrompt, rating), std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type("k");
  EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 0}));
  EXPECT_EQ(game.screen().find("ponderoo:"), std::string::npos);
}

// Standard output a pipe whose reader goes while the game is stopped at a
// pause. Continued, the prompt shown again meets the broken pipe: the game
// ends by SIGPIPE with the terminal put back, or, with SIGPIPE ignored, says
// that its output failed. A key typed meanwhile changes nothing: the
// terminal is there, and has not hung up.
TEST(PausePtyTest, AReaderThatGoesWhileTheGameIsStoppedAtAPause) {
  struct Case {
    const char* name;
    bool ignoreBrokenPipe;
    const char* typedWhileStopped;
    Outcome outcome;
  };
  const Case cases[] = {
      {"SIGPIPE", false, "", {true, SIGPIPE}},
      {"SIGPIPE ignored", true, "", {false, 74}},
      {"SIGPIPE ignored, a key typed while stopped", true, "k", {false, 74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions options;
    options.outputToPipe = true;
    options.ignoreBrokenPipe = c.ignoreBrokenPipe;
    options.errorsFile = testing::TempDir() + "ponderoo_reader_gone_errors";
    PlayedGame game(options);
    ASSERT_TRUE(game.reach(Pause::kFirst));
    game.type("\x1a");
    ASSERT_EQ(game.waitForStop(), SIGTSTP);
    game.type(c.typedWhileStopped);
    game.closeOutput();
    game.resume(ShellCommand::kForeground);
    EXPECT_TRUE(endedAs(game.waitForEnd(), c.outcome));
    EXPECT_TRUE(sameSettings(game.settings(), game.settingsAtStart()));
    EXPECT_EQ(toldIn(options.errorsFile),
              c.outcome.byKill ? std::string()
                               : std::string(kOutputFailedMessage) +
                                     std::strerror(EPIPE) + "\n");
  }
}

// Moved to the background with SIGTTIN and SIGTTOU ignored, the pause takes
// the terminal and waits; a key typed then cannot be read (EIO), and the
// game says so and ends.
TEST(PausePtyTest, AReadThatFailsAtAPauseInTheBackgroundIsTold) {
  GameOptions options;
  options.ignoreBackgroundStops = true;
  options.errorsFile = testing::TempDir() + "ponderoo_background_errors";
  PlayedGame game(options);
  ASSERT_TRUE(game.reach(Pause::kFirst));
  const size_t stopped = game.screen().size();
  game.type("\x1a");
  ASSERT_EQ(game.waitForStop(), SIGTSTP);
  game.resume(ShellCommand::kBackground);
  ASSERT_NE(game.waitFor(std::string("\r\n") + kPrompt, stopped),
            std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  EXPECT_TRUE(game.staysQuiet());
  game.type("k");
  EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 74}));
  EXPECT_EQ(toldIn(options.errorsFile),
            std::string(kInputFailedMessage) + std::strerror(EIO) + "\n");
}

// Where `program` is on PATH, or empty.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string file = folder + "/" + program;
    if (access(file.c_str(), X_OK) == 0) return file;
  }
  return {};
}

// A write of the prompt that a signal cuts short before anything of it is
// written fails with EINTR, and is made again: strace makes the first write
// after `fg`, the prompt shown again, fail so. The prompt is shown once and
// whole, and the game goes on to its end with no word of a failure.
TEST(PausePtyTest, APromptCutShortByASignalIsWrittenAgain) {
#ifdef PONDEROO_EMULATOR
  GTEST_SKIP() << "SKIPPED: strace would trace the emulator";
#endif
  const std::string strace = onPath("strace");
  if (strace.empty()) GTEST_SKIP() << "SKIPPED: strace is not installed";
  PlayedGame game;
  ASSERT_TRUE(game.reach(Pause::kFirst));
  stopAt(game, Stop::kByCtrlZ);
  const std::string told = testing::TempDir() + "ponderoo_strace";
  const pid_t tracer = fork();
  if (tracer == 0) {
    const int errors = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    const std::string pid = std::to_string(game.pid());
    execl(strace.c_str(), "strace", "-o", "/dev/null", "-e", "trace=write",
          "-e", "inject=write:error=EINTR:when=1", "-p", pid.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // strace says when it has taken hold of the game.
  const auto deadline = Clock::now() + kPatience;
  std::string said;
  while (said.find("attached") == std::string::npos) {
    ASSERT_LT(Clock::now(), deadline) << "strace did not attach: " << said;
    ASSERT_EQ(waitpid(tracer, nullptr, WNOHANG), 0) << "strace ended: " << said;
    std::this_thread::sleep_for(milliseconds(5));
    said.clear();
    const int fd = open(told.c_str(), O_RDONLY);
    char bytes[512];
    ssize_t count;
    while (fd >= 0 && (count = read(fd, bytes, sizeof bytes)) > 0) {
      said.append(bytes, static_cast<size_t>(count));
    }
    if (fd >= 0) close(fd);
  }
  const size_t stopped = game.screen().size();
  game.resume(ShellCommand::kForeground);
  const size_t prompted = game.waitFor(std::string("\r\n") + kPrompt, stopped);
  ASSERT_NE(prompted, std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  EXPECT_TRUE(game.staysQuiet());
  EXPECT_EQ(game.screen().find(kPrompt, prompted), std::string::npos)
      << "the prompt shown twice";
  // strace lets go of the game when it is told to end; the rest of the game
  // runs as it would, with the sanitizers' leak check, which a traced
  // program cannot run.
  kill(tracer, SIGTERM);
  int traced = 0;
  ASSERT_EQ(waitpid(tracer, &traced, 0), tracer);
  game.type("k");
  const size_t firstQuestion = game.waitFor(kAnswerPromptShown, prompted);
  ASSERT_NE(firstQuestion, std::string::npos);
  game.type(std::string(20, 'a') + "\r");
  const size_t rating =
      game.waitFor(std::string(kFinalScoreOpening), firstQuestion);
  ASSERT_NE(rating, std::string::npos);
  ASSERT_NE(game.waitFor(kPrompt, rating), std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type("k");
  EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 0}));
  EXPECT_EQ(game.screen().find("ponderoo:"), std::string::npos)
      << game.screen().substr(stopped);
}

// The byte that showed where an unfinished key ended is given back to the
// game even when it is a NUL, which then answers the first question.
TEST(PausePtyTest, ANulThatEndsAnUnfinishedKeyIsKept) {
  PlayedGame game;
  ASSERT_TRUE(game.reach(Pause::kFirst));
  game.type(std::string("\xc3\0", 2));
  const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
  ASSERT_NE(pauseEnd, std::string::npos);
  const size_t answered =
      expectAnsweredWith(game, 1, '\0', game.screen().rfind(kPrompt, pauseEnd));
  ASSERT_NE(answered, std::string::npos);
  EXPECT_NE(
      game.waitFor(kAnswerPromptShown, game.waitFor(bannerOf(2), answered)),
      std::string::npos);
}

// The pause's handlers are its own: once it has ended, Ctrl-Z and `fg` at an
// answer leave the game waiting for it as any program would.
TEST(PausePtyTest, CtrlZAtAnAnswerAfterThePause) {
  PlayedGame game;
  ASSERT_TRUE(game.reach(Pause::kFirst));
  game.type("k");
  const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
  const size_t answerPrompt = game.waitFor(kAnswerPromptShown, pauseEnd);
  ASSERT_NE(answerPrompt, std::string::npos);
  game.type("\x1a");
  EXPECT_EQ(game.waitForStop(), SIGTSTP);
  // At a prompt the terminal echoes Ctrl-Z, and may do so only after the
  // game has stopped.
  ASSERT_NE(game.waitFor("^Z", answerPrompt), std::string::npos);
  game.resume(ShellCommand::kForeground);
  EXPECT_TRUE(game.staysQuiet()) << "the question did not wait on";
  game.type(std::string(20, 'a') + "\r");
  const size_t rating = game.waitFor(std::string(kFinalScoreOpening), pauseEnd);
  ASSERT_NE(rating, std::string::npos);
  ASSERT_NE(game.waitFor(kPrompt, rating), std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type("k");
  EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 0}));
}

TEST(PausePtyTest, KeysTypedAheadOfThePause) {
  struct Case {
    const char* name;
    const char* typedAtTheMenu;
    int answersTaken;  // from what was typed ahead
  };
  const Case cases[] = {
      // Lines the game has not read yet are dropped when the pause begins.
      {"next line dropped", "p\rabc\r", 0},
      // The rest of a line the game has read is its own, kept for answers.
      {"rest of the menu line kept", "pabc\r", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedGame game;
    game.type(c.typedAtTheMenu);
    ASSERT_NE(game.waitFor(kPrompt), std::string::npos);
    ASSERT_TRUE(game.waitForKeyMode());
    EXPECT_TRUE(game.staysQuiet()) << "a key typed ahead ended the pause";
    game.type("k");
    const size_t pauseEnd = game.waitFor(kPromptThenFirstQuestion);
    ASSERT_NE(pauseEnd, std::string::npos);
    const std::string waiting = bannerOf(c.answersTaken + 1);
    const std::string beyond = bannerOf(c.answersTaken + 2);
    const size_t pauseStart = game.screen().rfind(kPrompt, pauseEnd);
    game.waitFor(kAnswerPromptShown, game.waitFor(waiting, pauseStart));
    EXPECT_TRUE(game.staysQuiet());
    EXPECT_EQ(game.screen().find(beyond), std::string::npos)
        << game.screen().substr(pauseEnd);
  }
}

// What the game read ahead of the pause, the rest of the menu line, was typed
// before the key and is answered first; the answer that came with the key
// follows it.
TEST(PausePtyTest, AnAnswerTypedWithTheKeyComesAfterThoseTypedAhead) {
  // a and c alternate, so that the last answer taken first, in front of the
  // others, gives every question the other letter. 39 of the 66 entries are
  // answered a or c: the verdicts would miss that in all twenty turns in
  // fewer than one game in 10^7.
  std::string answers;
  for (int turn = 1; turn <= 20; ++turn) answers += turn % 2 == 1 ? 'a' : 'c';
  PlayedGame game;
  game.type(std::string("p").append(answers, 0, 19).append("\r"));
  size_t at = game.waitFor(kPrompt);
  ASSERT_NE(at, std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type(std::string("\xe9").append(answers, 19).append("\r"));
  for (int turn = 1; turn <= 20 && at != std::string::npos; ++turn) {
    at = expectAnsweredWith(game, turn, answers[turn - 1], at);
  }
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(game.waitFor(kPrompt, at), std::string::npos);
  ASSERT_TRUE(game.waitForKeyMode());
  game.type("k");
  EXPECT_TRUE(endedAs(game.waitForEnd(), {false, 0}));
}

// The game played from a real interactive shell on a pseudo-terminal, as a
// player types its command: the shell leads the terminal's session, starts
// the game as a job and reports its status. dash, unlike bash, leaves the
// terminal as a job left it, so only there does a game that ends without
// putting the terminal's settings back show.
struct Shell {
  const char* name;
  std::vector<const char*> command;
};

// What the shell shows as its prompt: no text of the game's holds it.
constexpr const char* kShellPrompt = "shell-ready> ";

std::string quoted(const std::string& word) {
  std::string text = "'";
  for (const char c : word)
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

std::string gameCommandLine() {
  std::string line;
  for (const char* word : kGameCommand) {
    if (word == nullptr) break;
    if (!line.empty()) line += ' ';
    line += quoted(word);
  }
  return line;
}

class ShellSession {
 public:
  explicit ShellSession(const Shell& shell) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      return;
    }
    fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
    const std::string gameSide = ptsname(terminal_);
    std::vector<const char*> command = shell.command;
    command.push_back(nullptr);
    shell_ = fork();
    if (shell_ == 0) {
      close(terminal_);
      setsid();
      const int terminal = open(gameSide.c_str(), O_RDWR);
      if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(120);
      for (int fd = 0; fd < 3; ++fd) dup2(terminal, fd);
      for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
      // Signals that dump a core end the game all the same, without one.
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      setenv("PS1", kShellPrompt, 1);
      unsetenv("ENV");
      execvp(command[0], const_cast<char* const*>(command.data()));
      _exit(127);
    }
    ready_ = waitFor(kShellPrompt) != std::string::npos;
    tcgetattr(terminal_, &settingsAtPrompt_);
  }

  ~ShellSession() {
    if (shell_ > 0) {
      const pid_t job = tcgetpgrp(terminal_);
      if (job > 0 && job != shell_) kill(-job, SIGKILL);
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
  }

  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  bool ready() const { return ready_; }

  void type(const std::string& keys) const {
    writeWhole(terminal_, keys.data(), keys.size());
  }

  /// Waits until `text` appears after `from` in what the terminal shows or
  /// the `also` descriptor gives, and returns where it ends, or npos.
  size_t waitFor(const std::string& text, size_t from = 0) {
    const auto deadline = Clock::now() + kPatience;
    for (;;) {
      readScreen();
      if (const size_t at = screen_.find(text, from); at != std::string::npos) {
        return at + text.size();
      }
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "timed out without showing \"" << text
                      << "\"\n--- screen ---\n"
                      << screen_;
        return std::string::npos;
      }
      pollfd sources[2] = {{terminal_, POLLIN, 0}, {also_, POLLIN, 0}};
      poll(sources, also_ >= 0 ? 2 : 1, 5);
    }
  }

  bool waitForKeyMode() {
    const auto deadline = Clock::now() + kPatience;
    while (!inKeyMode(settings())) {
      if (Clock::now() >= deadline) return false;
      readScreen();
      std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
  }

  /// Starts the game at the shell's prompt, with `redirection` after its
  /// command, and plays up to `pause`.
  bool reach(Pause pause, const std::string& redirection = "") {
    type(gameCommandLine() + redirection + "\r");
    const size_t menu = waitFor(shownAs(kTitleAndMenu));
    if (menu == std::string::npos) return false;
    type(pause == Pause::kInstructions ? "i\r" : "p\r");
    const size_t prompt = waitFor(kPrompt, menu);
    if (prompt == std::string::npos || !waitForKeyMode()) return false;
    if (pause != Pause::kClosing) return true;
    type("k");
    const size_t asked = waitFor(
        std::string(kAnswerPrompt.substr(0, kAnswerPrompt.find('\n'))), prompt);
    if (asked == std::string::npos) return false;
    type(std::string(20, 'a') + "\r");
    const size_t rating = waitFor(shownAs(kFinalScoreOpening), asked);
    return rating != std::string::npos &&
           waitFor(kPrompt, rating) != std::string::npos && waitForKeyMode();
  }

  /// The game's process, which leads the terminal's foreground job.
  pid_t game() const { return tcgetpgrp(terminal_); }

  /// Waits for the shell's prompt after `from`, and asks the shell for the
  /// last job's status. Returns it, or -1.
  int statusAfter(size_t from) {
    if (waitFor(kShellPrompt, from) == std::string::npos) return -1;
    const size_t asked = screen_.size();
    type("echo \"status $?.\"\r");
    // The number, not the command's echo: a terminal left without echo
    // shows no echo at all.
    const auto deadline = Clock::now() + kPatience;
    size_t number = std::string::npos;
    while (number == std::string::npos && Clock::now() < deadline) {
      for (size_t at = screen_.find("status ", asked);
           at != std::string::npos && number == std::string::npos;
           at = screen_.find("status ", at + 1)) {
        const size_t digits = at + 7;
        if (digits < screen_.size() && std::isdigit(screen_[digits]) != 0 &&
            screen_.find('.', digits) != std::string::npos) {
          number = digits;
        }
      }
      if (number == std::string::npos) waitFor(".", screen_.size());
    }
    if (number == std::string::npos) return -1;
    return static_cast<int>(std::strtol(screen_.c_str() + number, nullptr, 10));
  }

  termios settings() const {
    termios now{};
    tcgetattr(terminal_, &now);
    return now;
  }

  const termios& settingsAtPrompt() const { return settingsAtPrompt_; }

  size_t shown() {
    readScreen();
    return screen_.size();
  }

  /// Also reads what the game writes to `descriptor`, where it writes
  /// instead of the terminal; the descriptor is then this session's to
  /// close.
  void alsoRead(int descriptor) { also_ = descriptor; }
  void closeAlso() {
    readScreen();
    close(also_);
    also_ = -1;
  }

 private:
  // `text` as the game's output shows it, on the terminal or elsewhere.
  std::string shownAs(std::string_view text) const {
    return also_ >= 0 ? std::string(text) : onTerminal(text);
  }

  void readScreen() {
    char bytes[4096];
    for (const int fd : {terminal_, also_}) {
      while (fd >= 0 && screen_.size() < kScreenLimit) {
        const ssize_t count = read(fd, bytes, sizeof bytes);
        if (count <= 0) break;
        screen_.append(bytes, static_cast<size_t>(count));
      }
    }
  }

  int terminal_ = -1;
  int also_ = -1;
  pid_t shell_ = -1;
  bool ready_ = false;
  termios settingsAtPrompt_{};
  std::string screen_;
};

void PrintTo(const Shell& shell, std::ostream* out) { *out << shell.name; }

class UnderAShellTest : public testing::TestWithParam<Shell> {};

// Every signal that ends a program and that a program can catch ends the
// game at a pause with that signal's own status, and leaves the terminal as
// the shell had it.
TEST_P(UnderAShellTest, AnEndingSignalAtAPauseRestoresTheTerminal) {
  struct Case {
    int signalNumber;
    Pause pause;
  };
  std::vector<Case> cases = {
      {SIGHUP, Pause::kFirst},       {SIGINT, Pause::kFirst},
      {SIGQUIT, Pause::kFirst},      {SIGABRT, Pause::kFirst},
      {SIGUSR1, Pause::kFirst},      {SIGUSR2, Pause::kFirst},
      {SIGALRM, Pause::kFirst},      {SIGTERM, Pause::kFirst},
      {SIGXCPU, Pause::kFirst},      {SIGXFSZ, Pause::kFirst},
      {SIGVTALRM, Pause::kFirst},    {SIGPROF, Pause::kFirst},
      {SIGSYS, Pause::kFirst},       {SIGPIPE, Pause::kInstructions},
      {SIGPIPE, Pause::kFirst},      {SIGPIPE, Pause::kClosing},
#ifdef SIGSTKFLT
      {SIGSTKFLT, Pause::kFirst},
#endif
#ifdef SIGPOLL
      {SIGPOLL, Pause::kFirst},
#endif
#ifdef SIGPWR
      {SIGPWR, Pause::kFirst},
#endif
  // An emulator takes the signals of a fault for faults of its own, and
  // keeps real-time signals of its own, handing the program others under
  // other numbers: those rows are the native build's.
#ifndef PONDEROO_EMULATOR
      {SIGILL, Pause::kFirst},       {SIGTRAP, Pause::kFirst},
      {SIGBUS, Pause::kFirst},       {SIGFPE, Pause::kFirst},
      {SIGSEGV, Pause::kFirst},      {SIGRTMIN, Pause::kFirst},
      {SIGRTMIN + 1, Pause::kFirst}, {SIGRTMAX, Pause::kFirst},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signalNumber)) + " at pause " +
                 std::to_string(static_cast<int>(c.pause)));
    ShellSession session(GetParam());
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(session.reach(c.pause));
    const size_t before = session.shown();
    kill(session.game(), c.signalNumber);
    EXPECT_EQ(session.statusAfter(before), 128 + c.signalNumber);
    EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtPrompt()));
  }
}

// The game's own SIGPIPE: its output goes to a FIFO, whose reader goes while
// the game is stopped at a pause; continued, the prompt it shows again meets
// the broken pipe.
TEST_P(UnderAShellTest, TheGamesOwnBrokenPipeAtAPauseRestoresTheTerminal) {
  const std::string fifo = testing::TempDir() + "ponderoo_shell_fifo_" +
                           std::string(GetParam().name);
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ShellSession session(GetParam());
  ASSERT_TRUE(session.ready());
  session.alsoRead(open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(session.reach(Pause::kFirst, " >" + quoted(fifo)));
  const size_t stopped = session.shown();
  session.type("\x1a");
  ASSERT_NE(session.waitFor(kShellPrompt, stopped), std::string::npos);
  session.closeAlso();
  const size_t before = session.shown();
  session.type("fg\r");
  EXPECT_EQ(session.statusAfter(before), 128 + SIGPIPE);
  EXPECT_TRUE(sameSettings(session.settings(), session.settingsAtPrompt()));
  unlink(fifo.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shells, UnderAShellTest,
                         testing::Values(Shell{"dash", {"dash", "-i"}},
                                         Shell{"bash",
                                               {"bash", "--norc", "--noprofile",
                                                "--noediting", "-i"}}),
                         [](const testing::TestParamInfo<Shell>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
