// Drives the terminal's console as the game does, through its public seams:
// the read, write and pause functions it is given are this file's, and do
// what the input says.
//
// The input is one script, read a byte at a time by whoever acts next: the
// game's side picks a call (read a character, write a text, end a line,
// pause), and each read, write and pause that the console makes picks how
// it goes:
// - a read gives a piece of 1 to 32 bytes of the script, or a piece repeated
//   to fill all the room it was given, or the end of the input, or a failure;
// - a write takes all it is given, or some of it, or is interrupted (EINTR),
//   or would block (EAGAIN), or takes nothing, or fails;
// - a pause finds a key, or a key and the byte after it that it read past
//   and gives back, or the end of the input, or a failed read, or a failed
//   prompt, told or left for the console to find on its stream.
// Once the script has run out, reads find the end of the input, writes take
// everything and pauses find the end of the input.
//
// Invariants, checked after every call and every seam's use:
// - Bytes in, keys out: each character read is the first byte of the next
//   key that the grammar finds in the bytes read and given back, in order;
//   nothing lost, nothing invented, nothing read twice. A byte given back
//   goes behind what the console holds, and is dropped only when it holds a
//   whole buffer. A read is asked for only when everything read so far has
//   been taken, never again after the end of the input, and never while
//   output is held back.
// - Output: what the writes took is what was written, in order, with
//   nothing added, dropped, repeated or moved; all of it once a read, a line
//   end or a pause begins, and never more than a buffer held back.
// - Failure: once a read, a write or a pause has failed (EINTR and a waited
//   EAGAIN are not failures), the console has failed, says so once on its
//   error stream with the first failure's reason, and then reads, writes and
//   pauses nothing: every read finds the end of the input and every pause
//   returns false. A failed read ends the output's last line first.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "console_texts.h"
#include "key.h"
#include "stdio_console.h"
#include "terminal.h"

namespace {

// How the system says why a call failed, as a script picks it.
constexpr int kReasons[] = {EIO,   ENOSPC, EPIPE,  EBADF,
                            EFBIG, ENXIO,  EINVAL, EACCES};
// A script's text lengths go past the console's buffers: a whole page of
// them.
constexpr std::size_t kLongestText =
    std::size_t{3} * StdioConsole::kOutputBufferSize;
// What one input may write in all, so that no input takes long.
constexpr std::size_t kMostOutput = std::size_t{256} * 1024;
// Calls to the seams past this many, in one call of the game's, are a
// console that spins.
constexpr int kMostSeamCalls = 100000;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "stdio console fuzzer: %s\n", why);
  std::abort();
}

/// The input, read a byte at a time.
struct Script {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t next;

  bool done() const { return next == size; }
  unsigned take() { return done() ? 0 : data[next++]; }
};

enum class FailureKind { kInput, kOutput };

/// What the seams have seen and done, and what the console should do.
struct Model {
  Script script;
  int outputDescriptor;
  int errorsDescriptor;
  std::FILE* output;

  /// Everything the game has written, and what the writes took of it.
  std::string written;
  std::string taken;
  std::string told;

  /// Every byte read or given back, in the order the console holds them,
  /// and how many of them the game's reads have taken.
  std::string input;
  std::size_t inputTaken;
  bool inputEnded;

  /// The first failure, by the console's seams, that it cannot go past.
  bool failureSeen;
  FailureKind failureKind;
  int failureReason;
  /// An EAGAIN on standard output, not yet written past.
  bool blockedWrite;
  /// A write to standard output that did not take what it was given.
  bool outputCut;
  /// The byte after the key that the last pause gives back, if any.
  int givenBack;
  bool keyPressed;
  /// A write of the failure message that did not go through.
  bool messageCut;
  /// Set once the console has said that it failed.
  bool consoleFailed;
  /// The largest count of bytes read before a read that the console asked
  /// for during the game's current call.
  std::size_t readAskedAt;
  int seamCalls;
};

Model model;

void countSeamCall() {
  if (++model.seamCalls > kMostSeamCalls) fail("the console spins");
}

void noteFailure(FailureKind kind, int reason) {
  if (model.failureSeen) return;
  model.failureSeen = true;
  model.failureKind = kind;
  model.failureReason = reason;
}

int pickedReason(unsigned choice) {
  return kReasons[choice % (sizeof kReasons / sizeof kReasons[0])];
}

int readFromScript(int descriptor, unsigned char* buffer, int size) {
  countSeamCall();
  if (descriptor != kStandardInput) fail("a read of another descriptor");
  if (model.consoleFailed) fail("a read after the console failed");
  if (model.inputEnded) fail("a read after the end of the input");
  if (size <= 0) fail("a read with no room");
  if (model.taken != model.written) fail("a read while output is held back");
  model.readAskedAt = std::max(model.readAskedAt, model.input.size());
  const unsigned choice = model.script.take();
  int count = 0;
  switch (choice >> 5) {
    case 4: {
      // A piece repeated until it fills the room: keys cross the end of
      // the console's buffer.
      const int pieceLength = static_cast<int>(choice & 31) + 1;
      for (; count < pieceLength && !model.script.done(); ++count) {
        buffer[count] = static_cast<unsigned char>(model.script.take());
      }
      for (int i = count; i < size && count > 0; ++i) {
        buffer[i] = buffer[i % count];
      }
      count = count > 0 ? size : 0;
      break;
    }
    case 5:
      model.inputEnded = true;
      return 0;
    case 6:
      noteFailure(FailureKind::kInput, pickedReason(choice));
      errno = pickedReason(choice);
      return -1;
    default: {
      const int pieceLength = std::min(static_cast<int>(choice & 31) + 1, size);
      for (; count < pieceLength && !model.script.done(); ++count) {
        buffer[count] = static_cast<unsigned char>(model.script.take());
      }
      break;
    }
  }
  if (count == 0) {
    model.inputEnded = true;
    return 0;
  }
  model.input.append(reinterpret_cast<const char*>(buffer),
                     static_cast<std::size_t>(count));
  return count;
}

int writeAsScripted(int descriptor, const char* bytes, int count) {
  countSeamCall();
  const bool toOutput = descriptor == model.outputDescriptor;
  if (!toOutput && descriptor != model.errorsDescriptor) {
    fail("a write to another descriptor");
  }
  if (count <= 0) fail("a write of nothing");
  if (toOutput &&
      (model.consoleFailed ||
       (model.failureSeen && model.failureKind == FailureKind::kOutput))) {
    fail("a write to the output after it failed");
  }
  if (toOutput) model.blockedWrite = false;
  const unsigned choice = model.script.take();
  if (toOutput && choice >> 5 >= 6) model.outputCut = true;
  int accepted = count;
  switch (choice >> 5) {
    case 4:
      accepted = std::max(1, count * static_cast<int>((choice & 31) + 1) / 33);
      break;
    case 5:
      errno = EINTR;
      return -1;
    case 6:
      if (toOutput) {
        model.blockedWrite = true;
      } else {
        model.messageCut = true;
      }
      errno = EAGAIN;
      return -1;
    case 7:
      if (toOutput) {
        noteFailure(FailureKind::kOutput,
                    (choice & 16) != 0 ? ENOSPC : pickedReason(choice));
      } else {
        model.messageCut = true;
      }
      if ((choice & 16) != 0) return 0;
      errno = pickedReason(choice);
      return -1;
    default:
      break;
  }
  (toOutput ? model.taken : model.told)
      .append(bytes, static_cast<std::size_t>(accepted));
  return accepted;
}

PauseResult pauseAsScripted() {
  countSeamCall();
  if (model.consoleFailed) fail("a pause after the console failed");
  if (model.taken != model.written) {
    fail("a pause while output is held back, before its prompt");
  }
  if (model.script.done()) return PauseResult::endOfInput();
  const unsigned choice = model.script.take();
  switch (choice >> 5) {
    case 3:
    case 4:
      model.keyPressed = true;
      model.givenBack = static_cast<int>(model.script.take());
      return PauseResult::keyPressed(model.givenBack);
    case 5:
      return PauseResult::endOfInput();
    case 6:
      noteFailure(FailureKind::kInput, pickedReason(choice));
      return PauseResult::failure(PauseResult::End::kInputFailed,
                                  pickedReason(choice));
    case 7:
      noteFailure(FailureKind::kOutput, pickedReason(choice));
      if ((choice & 16) != 0) {
        return PauseResult::failure(PauseResult::End::kOutputFailed,
                                    pickedReason(choice));
      }
      // A prompt written through the stream, which failed there: the
      // stream is read-only, so the error is its own.
      std::fputc('?', model.output);
      errno = pickedReason(choice);
      return PauseResult::keyPressed();
    default:
      model.keyPressed = true;
      return PauseResult::keyPressed();
  }
}

/// The text that the game's next write of `length` bytes gives: bytes that
/// differ with their place in the whole output, so that a byte written twice,
/// dropped or moved shows.
const char* textOf(std::size_t length) {
  static char text[kLongestText + 1];
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>(1 + (model.written.size() + i) % 251);
  }
  text[length] = '\0';
  return text;
}

std::string expectedMessage() {
  const char* message = model.failureKind == FailureKind::kInput
                            ? kInputFailedMessage
                            : kOutputFailedMessage;
  return std::string(message) + std::strerror(model.failureReason) + "\n";
}

/// After each of the game's calls.
void checkFailure(const StdioConsole& console) {
  if (console.failed()) {
    if (!model.failureSeen && !model.blockedWrite) {
      fail("the console failed when nothing did");
    }
    if (!model.failureSeen) {
      // It took a write that would block for a failure.
      noteFailure(FailureKind::kOutput, EAGAIN);
    }
    model.consoleFailed = true;
    const std::string message = expectedMessage();
    if (model.told != message &&
        !(model.messageCut && message.starts_with(model.told))) {
      fail("the failure is not told once, with its reason");
    }
    return;
  }
  if (model.failureSeen) fail("a failure that the console went past");
  if (!model.told.empty()) fail("a failure told when there was none");
}

void checkOutput(const StdioConsole& console, bool flushed) {
  std::string_view written = model.written;
  std::string endedLine;
  if (console.failed() && model.failureKind == FailureKind::kInput) {
    endedLine = model.written + "\n";
    written = endedLine;
  }
  if (!written.starts_with(model.taken)) {
    fail("the output is not what was written");
  }
  if (console.failed()) {
    // After a failed read the whole output goes, unless a write failed.
    if (model.failureKind == FailureKind::kInput && !model.outputCut &&
        model.taken.size() != written.size()) {
      fail("the output before a failed read was not all written");
    }
    return;
  }
  if (flushed && model.taken.size() != written.size()) {
    fail("output is held back at a read, a line end or a pause");
  }
  if (written.size() - model.taken.size() >
      static_cast<std::size_t>(StdioConsole::kOutputBufferSize)) {
    fail("more output held back than the buffer holds");
  }
}

/// The game reads a character: it must be the next key's first byte.
void checkRead(const StdioConsole& console, int character) {
  if (console.failed() || character == Console::kEndOfInput) {
    if (character != Console::kEndOfInput) {
      fail("a read gave a character after the console failed");
    }
    if (!console.failed() &&
        (model.inputTaken != model.input.size() || !model.inputEnded)) {
      fail("a read found the end of the input before it");
    }
    return;
  }
  if (model.inputTaken == model.input.size()) {
    fail("a read gave a character that was never read or given back");
  }
  const std::string_view input = model.input;
  std::size_t next = model.inputTaken;
  const auto first = static_cast<unsigned char>(input[next++]);
  if (character != first) fail("a read gave a byte other than the key's");
  Key key(first);
  while (!key.complete() && next < input.size() &&
         key.take(static_cast<unsigned char>(input[next]))) {
    ++next;
  }
  if (!key.complete() && next == input.size() && !model.inputEnded) {
    fail("a key ended where the input went on");
  }
  if (model.readAskedAt > next) {
    fail("a read asked for while the console held input");
  }
  model.inputTaken = next;
}

void giveBackInModel(int byte) {
  // A full buffer of unread input has no room for it.
  if (model.input.size() - model.inputTaken ==
      static_cast<std::size_t>(StdioConsole::kBufferSize)) {
    return;
  }
  model.input.push_back(static_cast<char>(byte));
}

std::size_t textLength(unsigned choice, Script& script) {
  if (choice < 200) return choice;
  return std::min<std::size_t>(kLongestText,
                               (choice - 200) * 256 + script.take());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Both streams are read-only, so that a prompt written through one fails
  // there; the console writes through its write function alone.
  static std::FILE* const output = std::fopen("/dev/null", "r");
  static std::FILE* const errors = std::fopen("/dev/null", "r");
  if (output == nullptr || errors == nullptr) fail("no /dev/null");
  std::clearerr(output);

  model.script = {data, size, 0};
  model.outputDescriptor = fileno(output);
  model.errorsDescriptor = fileno(errors);
  model.output = output;
  model.written.clear();
  model.taken.clear();
  model.told.clear();
  model.input.clear();
  model.inputTaken = 0;
  model.inputEnded = false;
  model.failureSeen = false;
  model.blockedWrite = false;
  model.outputCut = false;
  model.messageCut = false;
  model.consoleFailed = false;

  static std::optional<StdioConsole> playedConsole;
  StdioConsole& console =
      playedConsole.emplace(kStandardInput, output, errors, pauseAsScripted,
                            readFromScript, writeAsScripted);
  while (!model.script.done() && model.written.size() < kMostOutput) {
    model.seamCalls = 0;
    model.readAskedAt = 0;
    const unsigned call = model.script.take();
    switch (call & 3) {
      case 0:
        checkRead(console, console.readChar());
        checkFailure(console);
        checkOutput(console, true);
        break;
      case 1: {
        const char* text =
            textOf(textLength(model.script.take(), model.script));
        console.write(text);
        if (!model.consoleFailed) model.written += text;
        checkFailure(console);
        checkOutput(console, false);
        break;
      }
      case 2:
        console.endLine();
        if (!model.consoleFailed) model.written += "\n";
        checkFailure(console);
        checkOutput(console, true);
        break;
      case 3: {
        model.keyPressed = false;
        model.givenBack = PauseResult::kNoByte;
        const bool pressed = console.pause();
        checkFailure(console);
        checkOutput(console, !console.failed());
        if (pressed != (model.keyPressed && !console.failed())) {
          fail("a pause's result is not the key it found");
        }
        if (pressed && model.givenBack != PauseResult::kNoByte) {
          giveBackInModel(model.givenBack);
        }
        break;
      }
    }
  }
  return 0;
}
