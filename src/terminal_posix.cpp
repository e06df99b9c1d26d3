// Standard input and the pause on a POSIX terminal. While the pause waits,
// the terminal is in "key mode": no line editing and no echo, so that one
// key press reaches the program at once and nothing of it shows. Every way
// out of the pause, signals included, puts the terminal's settings back as
// they were found.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

#include "console_texts.h"
#include "key.h"
#include "terminal.h"

namespace {

// A terminal sends the bytes of one key press together, so the rest of a
// sequence that has begun arrives at once; the wait only allows for a slow
// link. It is also how long a lone Esc takes to count as a key.
constexpr int kRestOfKeyTimeoutMs = 100;
constexpr int kNoTimeout = -1;

constexpr const char* kPrompt = kPausePrompt;

// Shared with the signal handlers. `lineMode` and `keyMode` are set before
// `holdingTerminal` is, and are not changed while it is set.
termios lineMode;
termios keyMode;
// The pause is waiting for a key and wants the terminal in key mode.
volatile sig_atomic_t holdingTerminal = 0;
// The terminal is in key mode now. It is cleared while the game is stopped
// by Ctrl-Z, when the terminal belongs to the shell.
volatile sig_atomic_t inKeyMode = 0;
// Ctrl-Z stopped the game while the pause waited. In an orphaned process
// group it is not stopped and no SIGCONT comes.
volatile sig_atomic_t stoppedByKey = 0;
// The game was continued after that stop. The shell has written its job
// messages meanwhile, so the pause shows its prompt again.
volatile sig_atomic_t continuedAfterStop = 0;

// Only ever called with the handled signals blocked, or from their handlers,
// so that the flag and the terminal change together.
void enterKeyMode() {
  if (tcsetattr(STDIN_FILENO, TCSANOW, &keyMode) == 0) inKeyMode = 1;
}

void leaveKeyMode() {
  if (inKeyMode != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &lineMode);
    inKeyMode = 0;
  }
}

void setBlocked(int signalNumber, bool blocked) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &only, nullptr);
}

// SIGINT, SIGQUIT, SIGTERM and SIGHUP: give the terminal back, then end the
// way the signal ends a program, so that the shell sees the usual status.
void endOnSignal(int signalNumber) {
  leaveKeyMode();
  struct sigaction end {};
  end.sa_handler = SIG_DFL;
  sigemptyset(&end.sa_mask);
  sigaction(signalNumber, &end, nullptr);
  setBlocked(signalNumber, false);
  raise(signalNumber);
}

// Ctrl-Z: give the terminal back to the shell and stop; once continued, take
// it again. Key mode is entered here as well as on SIGCONT because a game in
// an orphaned process group is not stopped and gets no SIGCONT.
void stopOnSignal(int signalNumber) {
  const int savedErrno = errno;
  leaveKeyMode();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours;
  sigaction(signalNumber, &stop, &ours);
  stoppedByKey = 1;
  setBlocked(signalNumber, false);
  raise(signalNumber);
  // raise() returns here once the stopped game is continued.
  // cppcheck-suppress unreachableCode
  setBlocked(signalNumber, true);
  sigaction(signalNumber, &ours, nullptr);
  if (holdingTerminal != 0) enterKeyMode();
  errno = savedErrno;
}

// After `fg`. Also covers a stop by SIGSTOP, which cannot be caught. Continued
// in the background, the game is stopped again by the terminal (SIGTTOU)
// until it is brought to the foreground.
void resumeOnSignal(int /*signalNumber*/) {
  const int savedErrno = errno;
  if (holdingTerminal != 0) enterKeyMode();
  if (stoppedByKey != 0) {
    stoppedByKey = 0;
    continuedAfterStop = 1;
  }
  errno = savedErrno;
}

struct Handling {
  int signalNumber;
  void (*handler)(int);
};

constexpr Handling kHandlings[] = {
    {SIGINT, endOnSignal}, {SIGQUIT, endOnSignal},  {SIGTERM, endOnSignal},
    {SIGHUP, endOnSignal}, {SIGTSTP, stopOnSignal}, {SIGCONT, resumeOnSignal},
};
constexpr int kHandledCount = static_cast<int>(std::size(kHandlings));

sigset_t handledSignals() {
  sigset_t handled;
  sigemptyset(&handled);
  for (const Handling& handling : kHandlings) {
    sigaddset(&handled, handling.signalNumber);
  }
  return handled;
}

/// The handlers that were there before the pause, put back after it.
struct SavedHandlers {
  struct sigaction actions[kHandledCount];
};

void installHandlers(SavedHandlers& saved) {
  for (int i = 0; i < kHandledCount; ++i) {
    const Handling& handling = kHandlings[i];
    sigaction(handling.signalNumber, nullptr, &saved.actions[i]);
    // A signal the game was started with ignored, as under nohup, stays so.
    if (saved.actions[i].sa_handler == SIG_IGN) continue;
    // Each handler blocks the others, so that no two of them interleave.
    struct sigaction action {};
    action.sa_handler = handling.handler;
    action.sa_mask = handledSignals();
    sigaction(handling.signalNumber, &action, nullptr);
  }
}

void restoreHandlers(const SavedHandlers& saved) {
  for (int i = 0; i < kHandledCount; ++i) {
    sigaction(kHandlings[i].signalNumber, &saved.actions[i], nullptr);
  }
}

/// Waits until `descriptor` has something to read, a hang-up or an error to
/// tell, or until `timeoutMs` have passed (kNoTimeout: as long as it takes).
/// Returns what poll does: above 0 when the descriptor is ready, 0 when the
/// time ran out, below 0 when the wait failed, with errno telling why. A
/// signal that cuts the wait short does not end it: `beforeWait` is called
/// before every wait, the first and those after a signal.
template <typename BeforeWait>
int waitForInput(int descriptor, int timeoutMs, BeforeWait beforeWait) {
  for (;;) {
    beforeWait();
    pollfd input{descriptor, POLLIN, 0};
    const int ready = poll(&input, 1, timeoutMs);
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

enum class ReadResult { kByte, kTimedOut, kEnded, kFailed };

void promptAgainIfContinued() {
  if (continuedAfterStop == 0) return;
  continuedAfterStop = 0;
  // On a line of its own: the shell's last line may not have ended. A
  // prompt that fails shows in the stream's error indicator, which the
  // console checks after the pause.
  if (std::putc('\n', stdout) != EOF && std::fputs(kPrompt, stdout) != EOF) {
    std::fflush(stdout);
  }
}

/// Reads one byte from the terminal, waiting at most `timeoutMs` for it. A
/// signal that interrupts the wait is no answer: it goes on. Without a
/// timeout the read itself waits, unless the terminal was left non-blocking,
/// so that a terminal that goes away meanwhile fails the read (EIO) as it
/// does the console's.
ReadResult readByte(unsigned char& byte, int timeoutMs) {
  bool mayRead = timeoutMs == kNoTimeout;
  for (;;) {
    if (!mayRead) {
      const int ready =
          waitForInput(STDIN_FILENO, timeoutMs, promptAgainIfContinued);
      if (ready == 0) return ReadResult::kTimedOut;
      if (ready < 0) return ReadResult::kFailed;
    }
    promptAgainIfContinued();
    const ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count == 1) return ReadResult::kByte;
    if (count == 0) return ReadResult::kEnded;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      mayRead = false;
    } else if (errno != EINTR) {
      return ReadResult::kFailed;
    }
  }
}

/// Blocks the handled signals for its lifetime, so that the pause's own
/// changes to the terminal and the flags cannot be cut in half by a handler.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t handled = handledSignals();
    sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

/// Waits in key mode for one key press and consumes all of it.
PauseResult waitForKey() {
  keyMode = lineMode;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Ctrl-S and Ctrl-Q are keys like the others here, not flow control.
  keyMode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;

  // Keys typed before the prompt was shown were not meant for it.
  tcflush(STDIN_FILENO, TCIFLUSH);

  SavedHandlers saved;
  installHandlers(saved);
  {
    SignalsHeld held;
    holdingTerminal = 1;
    stoppedByKey = 0;
    continuedAfterStop = 0;
    enterKeyMode();
  }

  PauseResult result = PauseResult::keyPressed();
  unsigned char first;
  switch (readByte(first, kNoTimeout)) {
    case ReadResult::kByte: {
      // The rest of a key press comes at once, or not at all: a terminal
      // that does not speak UTF-8 sends no continuation bytes. A failed
      // read ends the key too, and shows again at the game's next read.
      Key key(first);
      unsigned char next;
      while (!key.complete() &&
             readByte(next, kRestOfKeyTimeoutMs) == ReadResult::kByte) {
        if (!key.take(next)) {
          result.byteAfterKey = next;
          break;
        }
      }
      break;
    }
    case ReadResult::kEnded:
      result.end = PauseResult::End::kEndOfInput;
      break;
    case ReadResult::kTimedOut:
    case ReadResult::kFailed:
      result.end = PauseResult::End::kInputFailed;
      result.error = errno;
      break;
  }

  {
    SignalsHeld held;
    holdingTerminal = 0;
    leaveKeyMode();
  }
  restoreHandlers(saved);
  return result;
}

}  // namespace

int readInput(int descriptor, unsigned char* buffer, int size) {
  for (;;) {
    const ssize_t count = read(descriptor, buffer, size);
    if (count >= 0) return static_cast<int>(count);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Left non-blocking by whoever ran before: wait for the input here.
      if (waitForInput(descriptor, kNoTimeout, [] {}) < 0) return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

PauseResult pauseForKey() {
  // A prompt that nobody can see asks for no key: the terminal is left alone.
  if (std::fputs(kPrompt, stdout) == EOF || std::fflush(stdout) == EOF) {
    return PauseResult::failure(PauseResult::End::kOutputFailed, errno);
  }

  // With no terminal there is no key to press: piped or redirected input is
  // left whole for the game's own reads.
  PauseResult result = PauseResult::keyPressed();
  if (isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &lineMode) == 0) {
    result = waitForKey();
  }

  if (std::putc('\n', stdout) == EOF || std::fflush(stdout) == EOF) {
    return PauseResult::failure(PauseResult::End::kOutputFailed, errno);
  }
  return result;
}
