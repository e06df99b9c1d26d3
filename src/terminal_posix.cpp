// The pause on a POSIX terminal. While the pause waits,
// the terminal is in "key mode": no line editing and no echo, so that one
// key press reaches the program at once and nothing of it shows. Every way
// out of the pause, signals included, puts the terminal's settings back as
// they were found.
//
// The pause's signal handlers only note what came. The signals that end,
// stop or continue the game are blocked all through the pause except inside
// the wait for a key (ppoll), while the game is stopped, and while the pause
// writes, so the pause acts on each of them at one place, between its own
// steps: none can cut a change of the terminal in half or slip in between a
// look at the notes and the wait, where a stop would lose the prompt. A write
// may wait for as long as the terminal takes nothing (a full terminal, one
// that has fallen behind), so while the pause writes, a signal that ends the
// game ends it from its handler, the terminal's settings put back first.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console_texts.h"
#include "key.h"
#include "stream_posix.h"
#include "terminal.h"
#include "write_all.h"

namespace {

// A terminal sends the bytes of one key press together, so the rest of a
// sequence that has begun arrives at once; the wait only allows for a slow
// link. It is also how long a lone Esc takes to count as a key.
constexpr long long kRestOfKeyTimeoutMs = 100;

constexpr const char* kPrompt = kPausePrompt;

// What the handlers noted, for the pause to act on.
volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t stoppingSignal = 0;
volatile sig_atomic_t continued = 0;

// What a handler needs to end the game at once, while the pause writes.
volatile sig_atomic_t endsAtOnce = 0;
volatile sig_atomic_t inKeyMode = 0;
int terminal = -1;
termios lineMode{};
// The signal mask of the wait for a key, which lets the pause's signals in.
sigset_t lettingSignalsIn{};

/// Puts the terminal's settings back as the pause found them. From the
/// background the terminal refuses (SIGTTOU), and the change is the shell's
/// to make then.
void leaveKeyMode() {
  if (inKeyMode == 0) return;
  inKeyMode = 0;
  tcsetattr(terminal, TCSANOW, &lineMode);
}

void noteEnd(int signalNumber) {
  if (endsAtOnce == 0) {
    endingSignal = signalNumber;
    return;
  }
  const int error = errno;
  leaveKeyMode();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signalNumber, &byDefault, nullptr);
  // Blocked in its own handler, it ends the game as the handler returns.
  raise(signalNumber);
  // cppcheck-suppress unreachableCode
  errno = error;
}
void noteStop(int signalNumber) { stoppingSignal = signalNumber; }
void noteContinue(int /*signalNumber*/) { continued = 1; }

// Every signal whose default action ends a program and that a program can
// catch, but for the real-time ones, whose numbers are known only when the
// program runs.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

struct Handling {
  int signalNumber;
  // Blocked but for the wait, the stops and the writes, so that it is seen
  // between the pause's steps. SIGTTOU, which the terminal sends when the
  // game changes it from the background, must interrupt that very change
  // instead.
  bool heldBetweenSteps;
  void (*handler)(int);
};

// Room for every signal the system has.
constexpr int kMostHandled = NSIG;

/// Fills `handlings` with the pause's signals (the ending ones, the real-time
/// ones, and the three that stop or continue the game) and returns how many
/// there are.
int pauseSignals(Handling (&handlings)[kMostHandled]) {
  int count = 0;
  for (const int signalNumber : kEndingSignals) {
    handlings[count++] = {signalNumber, true, noteEnd};
  }
  for (int signalNumber = SIGRTMIN;
       signalNumber <= SIGRTMAX && count < kMostHandled - 3; ++signalNumber) {
    handlings[count++] = {signalNumber, true, noteEnd};
  }
  handlings[count++] = {SIGTSTP, true, noteStop};
  handlings[count++] = {SIGCONT, true, noteContinue};
  handlings[count++] = {SIGTTOU, false, noteStop};
  return count;
}

/// Writes as writeOutput does, with the pause's signals let in: one that ends
/// the game ends it in the write, whatever the write waits for.
int writeLettingSignalsIn(int descriptor, const char* bytes, int count) {
  sigset_t held;
  endsAtOnce = 1;
  sigprocmask(SIG_SETMASK, &lettingSignalsIn, &held);
  const int written = writeOutput(descriptor, bytes, count);
  const int error = errno;
  sigprocmask(SIG_SETMASK, &held, nullptr);
  endsAtOnce = 0;
  errno = error;
  return written;
}

bool writeText(int descriptor, const char* text,
               WriteFunction write = writeOutput) {
  return writeAll(descriptor, text, static_cast<int>(std::strlen(text)), write);
}

constexpr long long kMillisecondsPerSecond = 1000;
constexpr long long kNanosecondsPerMillisecond = 1000000;
// A wait that has no deadline.
constexpr long long kNoDeadline = -1;

/// The monotonic clock's time, in milliseconds.
long long now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return time.tv_sec * kMillisecondsPerSecond +
         time.tv_nsec / kNanosecondsPerMillisecond;
}

/// One pause on a terminal: its settings, its signals, and what it still has
/// to write.
class KeyWait {
 public:
  KeyWait(int input, int output, const termios& settings)
      : input_(input),
        output_(output),
        keyMode_(settings),
        handledCount_(pauseSignals(handlings_)) {
    terminal = input;
    lineMode = settings;
    inKeyMode = 0;
    keyMode_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys like the others here, not flow control.
    keyMode_.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // Whatever the terminal was set to (`stty min 0`), a read waits for a
    // byte.
    keyMode_.c_cc[VMIN] = 1;
    keyMode_.c_cc[VTIME] = 0;

    sigset_t held;
    sigemptyset(&held);
    for (int i = 0; i < handledCount_; ++i) {
      if (handlings_[i].heldBetweenSteps) {
        sigaddset(&held, handlings_[i].signalNumber);
      }
    }
    sigprocmask(SIG_BLOCK, &held, &outside_);
    sigprocmask(SIG_BLOCK, nullptr, &betweenSteps_);
    waiting_ = outside_;
    for (int i = 0; i < handledCount_; ++i) {
      sigdelset(&waiting_, handlings_[i].signalNumber);
    }
    lettingSignalsIn = waiting_;

    endingSignal = 0;
    stoppingSignal = 0;
    continued = 0;
    for (int i = 0; i < handledCount_; ++i) {
      const Handling& handling = handlings_[i];
      sigaction(handling.signalNumber, nullptr, &saved_[i]);
      // Only the controlling terminal's hang-up comes as SIGHUP as well.
      if (handling.signalNumber == SIGHUP) {
        hangUpEnds_ =
            saved_[i].sa_handler != SIG_IGN && isControllingTerminal(input);
      }
      // A signal the game was started with ignored, as under nohup, stays so.
      if (saved_[i].sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = handling.handler;
      sigemptyset(&action.sa_mask);
      // A note taken needs no call cut short, but a change of the terminal
      // from the background must end, or it would only be stopped again.
      action.sa_flags = handling.signalNumber == SIGTTOU ? 0 : SA_RESTART;
      sigaction(handling.signalNumber, &action, nullptr);
    }

    // Keys typed before the prompt was shown were not meant for it.
    tcflush(input_, TCIFLUSH);
    wantKeyMode_ = true;
  }

  ~KeyWait() {
    leaveKeyMode();
    for (int i = 0; i < handledCount_; ++i) {
      sigaction(handlings_[i].signalNumber, &saved_[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &outside_, nullptr);
  }

  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  /// Waits for one key press and consumes all of it.
  PauseResult run() {
    unsigned char first;
    if (const auto failure = readByte(first, kNoDeadline)) return *failure;
    // The rest of a key press comes at once, or not at all: a terminal that
    // does not speak UTF-8 sends no continuation bytes. A failed read ends
    // the key too, and shows again at the game's next read.
    Key key(first);
    unsigned char next;
    while (!key.complete()) {
      if (readByte(next, now() + kRestOfKeyTimeoutMs)) break;
      if (!key.take(next)) return PauseResult::keyPressed(next);
    }
    return PauseResult::keyPressed();
  }

 private:
  /// How a step of the pause went: on, or to the end of the pause with
  /// `result`.
  struct Outcome {
    bool ended;
    PauseResult result;
    explicit operator bool() const { return ended; }
    const PauseResult& operator*() const { return result; }
  };

  /// Reads one byte, by `deadline` when there is one, acting on the signals
  /// that came before each wait. It ends the pause with a key pressed when
  /// the deadline passes, and with a failure or the end of the input.
  Outcome readByte(unsigned char& byte, long long deadline) {
    for (;;) {
      if (const Outcome ending = actOnSignals()) return ending;

      // The wait for a key lets the signals in as it begins, with ppoll.
      // The wait for the rest of one keeps them out, and one that comes
      // meanwhile is acted on when it ends, at most kRestOfKeyTimeoutMs
      // later. Its timeout is poll's milliseconds, not ppoll's timespec:
      // glibc 2.36's fortified ppoll hands a 64-bit time to the 32-bit time
      // ppoll on 32-bit targets (armhf, i386), where it reads as no wait.
      pollfd input{input_, POLLIN, 0};
      const int ready =
          deadline == kNoDeadline
              ? ppoll(&input, 1, nullptr, &waiting_)
              : poll(&input, 1,
                     static_cast<int>(std::max(0LL, deadline - now())));
      if (ready == 0) return {true, PauseResult::keyPressed()};
      if (ready < 0) {
        if (errno == EINTR) continue;
        return failedInput(errno);
      }
      const ssize_t count = read(input_, &byte, 1);
      if (count == 1) return {false, {}};
      // In key mode a read finds nothing only on a terminal that has hung
      // up, and a read that waited on it then fails.
      if (count == 0) return failedInput(EIO);
      // Left non-blocking, or read by another meanwhile: wait again.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return failedInput(errno);
    }
  }

  /// Acts on what the handlers noted: ends the game, stops it, takes the
  /// terminal again, writes the prompt again. Returns how the pause ends
  /// when it cannot go on.
  Outcome actOnSignals() {
    for (;;) {
      // Let in what came while the pause was between steps.
      sigprocmask(SIG_SETMASK, &waiting_, nullptr);
      sigprocmask(SIG_SETMASK, &betweenSteps_, nullptr);

      if (endingSignal != 0) endBy(endingSignal);
      if (stoppingSignal != 0) {
        stop(stoppingSignal);
        continue;
      }
      if (continued != 0) {
        continued = 0;
        // The shell may have put its own settings back meanwhile.
        wantKeyMode_ = true;
      }
      if (wantKeyMode_) {
        if (tcsetattr(input_, TCSANOW, &keyMode_) == 0) {
          inKeyMode = 1;
        } else if (errno == EINTR) {
          // SIGTTOU: the game is in the background. Stop, as the terminal
          // asks, and try again once continued.
          continue;
        }
        // A terminal that cannot be set shows at the read.
        wantKeyMode_ = false;
      }
      // A terminal that hung up while the game was stopped is shown nothing
      // more.
      if (promptAgain_ && hangUpEnds_ && hasHungUp(input_)) endBy(SIGHUP);
      // On a line of its own: after a stop the shell has written its job
      // messages below the prompt, and its last line may not have ended.
      if (promptAgain_ &&
          !(writeText(output_, "\n", writeLettingSignalsIn) &&
            writeText(output_, kPrompt, writeLettingSignalsIn))) {
        if (const Outcome ending = endIfHungUp()) return ending;
        return {true,
                PauseResult::failure(PauseResult::End::kOutputFailed, errno)};
      }
      if (promptAgain_) {
        // The write let the signals in: what it noted is acted on first.
        promptAgain_ = false;
        continue;
      }
      return {false, {}};
    }
  }

  /// Stops the game with the default action of `signalNumber`, with every
  /// signal of the pause let in meanwhile: one that ends the game, which
  /// waits for the game to be continued as it does for any stopped program,
  /// then ends it at once.
  void stop(int signalNumber) {
    stoppingSignal = 0;
    // The terminal is the shell's while the game is stopped. A restore from
    // the background is refused, and the shell has its own settings anyway.
    if (signalNumber == SIGTSTP) leaveKeyMode();
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction ours;
    sigaction(signalNumber, &byDefault, &ours);
    continued = 0;
    raise(signalNumber);
    // Stopped here, unless the game is in an orphaned process group, where
    // the stop is dropped and no SIGCONT comes.
    sigprocmask(SIG_SETMASK, &waiting_, nullptr);
    sigprocmask(SIG_SETMASK, &betweenSteps_, nullptr);
    sigaction(signalNumber, &ours, nullptr);
    wantKeyMode_ = true;
    if (signalNumber == SIGTSTP && continued != 0) promptAgain_ = true;
  }

  /// Ends the game the way `signalNumber` ends a program, the terminal's
  /// settings put back first.
  [[noreturn]] void endBy(int signalNumber) {
    leaveKeyMode();
    for (int i = 0; i < handledCount_; ++i) {
      sigaction(handlings_[i].signalNumber, &saved_[i], nullptr);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    raise(signalNumber);
    // The signal is blocked, so raise() returns.
    // cppcheck-suppress unreachableCode
    sigset_t mask = outside_;
    sigdelset(&mask, signalNumber);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // Not reached: the default action of each of these signals ends the
    // program.
    std::abort();
  }

  /// A terminal that has hung up ends the game as the hang-up's signal
  /// does, whichever comes first: the signal, or the failure it causes.
  /// Under nohup the failure stands.
  Outcome endIfHungUp() {
    const int error = errno;
    if (hangUpEnds_ && hasHungUp(input_)) endBy(SIGHUP);
    errno = error;
    return {false, {}};
  }

  Outcome failedInput(int error) {
    errno = error;
    if (const Outcome ending = endIfHungUp()) return ending;
    return {true, PauseResult::failure(PauseResult::End::kInputFailed, error)};
  }

  int input_;
  int output_;
  termios keyMode_;
  bool wantKeyMode_ = false;
  bool promptAgain_ = false;
  bool hangUpEnds_ = false;
  // The signal masks: as the pause found it, between its steps, and in the
  // wait for a key.
  sigset_t outside_{};
  sigset_t betweenSteps_{};
  sigset_t waiting_{};
  Handling handlings_[kMostHandled]{};
  int handledCount_;
  // The signals' actions as the pause found them.
  struct sigaction saved_[kMostHandled] {};
};

}  // namespace

PauseResult pauseForKey(int input, int output) {
  // A prompt that nobody can see asks for no key: the terminal is left alone.
  if (!writeText(output, kPrompt)) {
    return PauseResult::failure(PauseResult::End::kOutputFailed, errno);
  }

  // With no terminal there is no key to press: piped or redirected input is
  // left whole for the game's own reads.
  PauseResult result = PauseResult::keyPressed();
  termios settings{};
  if (isatty(input) != 0 && tcgetattr(input, &settings) == 0) {
    KeyWait wait(input, output, settings);
    result = wait.run();
  }

  // The line is ended after a failed read too, but what is reported is the
  // failure that came first.
  if (!writeText(output, "\n") && result.end == PauseResult::End::kKeyPressed) {
    return PauseResult::failure(PauseResult::End::kOutputFailed, errno);
  }
  return result;
}
