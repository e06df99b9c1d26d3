// The pause on a POSIX terminal. While it waits, the terminal is in "key
// mode": no line editing and no echo, so that one key press reaches the
// program at once and nothing of it shows. Every way out of the pause,
// signals included, puts the terminal's settings back as they were found.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <optional>

#include "pause.h"

namespace {

// A terminal sends the bytes of one key press together, so the rest of a
// sequence that has begun arrives at once; the wait only allows for a slow
// link. It is also how long a lone Esc takes to count as a key.
constexpr int kRestOfKeyTimeoutMs = 100;
constexpr int kNoTimeout = -1;

constexpr unsigned char kEscape = 0x1b;

// Shared with the signal handlers. `lineMode` and `keyMode` are set before
// `holdingTerminal` is, and are not changed while it is set.
termios lineMode;
termios keyMode;
// The pause is waiting for a key and wants the terminal in key mode.
volatile sig_atomic_t holdingTerminal = 0;
// The terminal is in key mode now. It is cleared while the game is stopped
// by Ctrl-Z, when the terminal belongs to the shell.
volatile sig_atomic_t inKeyMode = 0;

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

enum class ReadResult { kByte, kTimedOut, kInputGone };

/// Reads one byte, waiting at most `timeoutMs` for it (kNoTimeout: as long as
/// it takes). A signal that interrupts the wait is no answer: it goes on.
ReadResult readByte(unsigned char& byte, int timeoutMs) {
  for (;;) {
    if (timeoutMs != kNoTimeout) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&input, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return ReadResult::kTimedOut;
      // Otherwise a byte, a hang-up or an error: the read tells which.
    }
    const ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count == 1) return ReadResult::kByte;
    if (count < 0 && errno == EINTR) continue;
    return ReadResult::kInputGone;
  }
}

/// Reads the next byte of a key press that has begun. False when none comes
/// in time, which ends the key.
bool readMoreOfKey(unsigned char& byte) {
  return readByte(byte, kRestOfKeyTimeoutMs) == ReadResult::kByte;
}

// UTF-8: continuation bytes are 10xxxxxx; a lead byte tells how many follow.
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;

struct LeadBytes {
  unsigned char first;
  unsigned char last;
  int continuationCount;
};

constexpr LeadBytes kLeadBytes[] = {
    {0xc2, 0xdf, 1},
    {0xe0, 0xef, 2},
    {0xf0, 0xf4, 3},
};

// After "Esc [" or "Esc O", parameter and intermediate bytes come from this
// range, until a final byte outside it.
constexpr unsigned char kFirstSequenceByte = 0x20;
constexpr unsigned char kLastSequenceByte = 0x3f;

bool isContinuationByte(unsigned char byte) {
  return (byte & kContinuationMask) == kContinuationBits;
}

/// The number of bytes that follow `lead` in a UTF-8 character.
int continuationCount(unsigned char lead) {
  for (const LeadBytes& range : kLeadBytes) {
    if (lead >= range.first && lead <= range.last) {
      return range.continuationCount;
    }
  }
  return 0;
}

/// A byte read while looking for the rest of a key that turned out to be no
/// part of it, or none.
using NotOfKey = std::optional<unsigned char>;

/// Consumes the rest of a UTF-8 character led by `lead`. A terminal that does
/// not speak UTF-8 sends no continuation bytes: the wait for them lapses, or
/// the next key comes instead. A byte that breaks the character ends it and
/// is returned, being no part of it.
NotOfKey readRestOfCharacter(unsigned char lead) {
  unsigned char byte;
  for (int left = continuationCount(lead); left > 0; --left) {
    if (!readMoreOfKey(byte)) return std::nullopt;
    if (!isContinuationByte(byte)) return byte;
  }
  return std::nullopt;
}

/// Consumes a control sequence after "Esc [" or "Esc O": parameter and
/// intermediate bytes up to the final byte. The Linux console's F1 to F5 send
/// "Esc [ [" and one letter.
void readRestOfControlSequence(unsigned char introducer) {
  unsigned char byte;
  if (!readMoreOfKey(byte)) return;
  if (introducer == '[' && byte == '[') {
    readMoreOfKey(byte);
    return;
  }
  while (byte >= kFirstSequenceByte && byte <= kLastSequenceByte) {
    if (!readMoreOfKey(byte)) return;
  }
}

/// Consumes whatever else the key press whose first byte is `first` sent: the
/// rest of a UTF-8 character, of an escape sequence, or of an Alt
/// combination (Esc and a key, an escape sequence included). Returns the byte
/// after the key when it had to be read to find the key's end.
NotOfKey readRestOfKey(unsigned char first) {
  unsigned char byte = first;
  while (byte == kEscape) {
    if (!readMoreOfKey(byte)) return std::nullopt;  // a lone Esc
    if (byte == '[' || byte == 'O') {
      readRestOfControlSequence(byte);
      return std::nullopt;
    }
  }
  return readRestOfCharacter(byte);
}

/// Puts `byte`, read from the terminal after the key, in the way of the
/// game's next read. The standard input stream may still hold the rest of a
/// line the game read before the pause: that was typed first and must be read
/// first, and ungetc would put the byte in front of it. So the stream's buffer
/// is filled again, from a pipe that stands in for the terminal for a moment,
/// with what it held and then the byte. Keys typed meanwhile wait in the
/// terminal, behind both.
void leaveForGame(unsigned char byte) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  const int terminal = dup(STDIN_FILENO);
  if (terminal >= 0) {
    // Empty, the pipe ends the stream's read at once instead of waiting.
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    dup2(pipeEnds[0], STDIN_FILENO);
    // A buffer that the C library sized itself holds at most BUFSIZ bytes.
    unsigned char held[BUFSIZ + 1];
    std::size_t count = 0;
    for (int c; count < BUFSIZ && (c = std::getc(stdin)) != EOF;) {
      held[count++] = static_cast<unsigned char>(c);
    }
    std::clearerr(stdin);
    held[count++] = byte;
    if (write(pipeEnds[1], held, count) == static_cast<ssize_t>(count)) {
      // One read takes it all into the stream; the byte that it returns goes
      // back where it came from.
      std::ungetc(std::getc(stdin), stdin);
    }
    dup2(terminal, STDIN_FILENO);
    close(terminal);
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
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

/// Waits in key mode for one key press and consumes all of it. False when
/// the terminal has gone away instead.
bool waitForKey() {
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
    enterKeyMode();
  }

  unsigned char first;
  const bool keyArrived = readByte(first, kNoTimeout) == ReadResult::kByte;
  NotOfKey notOfKey;
  if (keyArrived) notOfKey = readRestOfKey(first);

  {
    SignalsHeld held;
    holdingTerminal = 0;
    leaveKeyMode();
  }
  restoreHandlers(saved);
  if (notOfKey) leaveForGame(*notOfKey);
  return keyArrived;
}

}  // namespace

bool pauseForKey() {
  // A prompt that nobody can see asks for no key: the terminal is left alone.
  if (std::fputs("Press any key to continue . . . ", stdout) == EOF ||
      std::fflush(stdout) == EOF) {
    return false;
  }

  // With no terminal there is no key to press: piped or redirected input is
  // left whole for the game's own reads.
  bool keyArrived = true;
  if (isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &lineMode) == 0) {
    keyArrived = waitForKey();
  }

  if (std::putc('\n', stdout) == EOF || std::fflush(stdout) == EOF) {
    return false;
  }
  return keyArrived;
}
