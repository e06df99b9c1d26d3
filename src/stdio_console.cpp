#include "stdio_console.h"

#include <cerrno>
#include <cstring>

#include "console_texts.h"
#include "key.h"

int StdioConsole::readChar() {
  if (!flushOutput()) return kEndOfInput;
  const int first = peekByte();
  if (first == kEndOfInput) return kEndOfInput;
  ++next_;
  // The rest of the key goes with its first byte. On a terminal in line
  // mode the whole line has come at once, so this waits only on input that
  // stops in the middle of a key, as a slow pipe may.
  Key key(static_cast<unsigned char>(first));
  while (!key.complete()) {
    const int byte = peekByte();
    if (byte == kEndOfInput || !key.take(static_cast<unsigned char>(byte))) {
      break;
    }
    ++next_;
  }
  return failed_ ? kEndOfInput : first;
}

int StdioConsole::peekByte() {
  if (next_ == end_) {
    // A terminal's end of input is one Ctrl-D, and after it the terminal
    // reads on: the console must not ask again.
    if (failed_ || inputEnded_) return kEndOfInput;
    next_ = 0;
    end_ = 0;
    const int count = read_(input_, buffer_, kBufferSize);
    if (count < 0) {
      noteInputFailure(errno);
      return kEndOfInput;
    }
    if (count == 0) {
      inputEnded_ = true;
      return kEndOfInput;
    }
    end_ = count;
  }
  return buffer_[next_];
}

void StdioConsole::giveBack(unsigned char byte) {
  if (end_ == kBufferSize && next_ > 0) {
    std::memmove(buffer_, buffer_ + next_,
                 static_cast<std::size_t>(end_ - next_));
    end_ -= next_;
    next_ = 0;
  }
  if (end_ < kBufferSize) buffer_[end_++] = byte;
}

void StdioConsole::write(const char* text) {
  if (failed_) return;
  for (std::size_t left = std::strlen(text); left > 0;) {
    if (writtenLength_ == kOutputBufferSize && !flushOutput()) return;
    const auto room =
        static_cast<std::size_t>(kOutputBufferSize - writtenLength_);
    const std::size_t taken = left < room ? left : room;
    std::memcpy(written_ + writtenLength_, text, taken);
    writtenLength_ += static_cast<int>(taken);
    text += taken;
    left -= taken;
  }
}

void StdioConsole::endLine() {
  write("\n");
  flushOutput();
}

bool StdioConsole::pause() {
  // The pause writes its own prompt, which must follow everything before it.
  if (!flushOutput()) return false;
  // No key can come after the end of the input, which a terminal would not
  // tell the pause a second time.
  if (inputEnded_) return false;
  const PauseResult result = pause_();
  // Some pauses cannot tell that their prompt failed; the stream can.
  if (result.end == PauseResult::End::kOutputFailed) {
    noteOutputFailure(result.error);
    return false;
  }
  if (std::ferror(output_) != 0) {
    noteOutputFailure(errno);
    return false;
  }
  switch (result.end) {
    case PauseResult::End::kKeyPressed:
      if (result.byteAfterKey != PauseResult::kNoByte) {
        giveBack(static_cast<unsigned char>(result.byteAfterKey));
      }
      return true;
    case PauseResult::End::kInputFailed:
      noteInputFailure(result.error);
      return false;
    case PauseResult::End::kEndOfInput:
    case PauseResult::End::kOutputFailed:
      break;
  }
  return false;
}

bool StdioConsole::flushOutput() {
  if (failed_) return false;
  const int length = writtenLength_;
  writtenLength_ = 0;
  if (!writeAll(fileno(output_), written_, length, write_))
    noteOutputFailure(errno);
  return !failed_;
}

void StdioConsole::noteOutputFailure(int reason) {
  failed_ = true;
  tellFailure(kOutputFailedMessage, reason);
}

void StdioConsole::noteInputFailure(int reason) {
  // The game stops here, as at the end of the input: its last line ends, so
  // that the message stands on a line of its own. A terminal that has gone
  // takes no line break either; the failed read is what is told.
  write("\n");
  writeAll(fileno(output_), written_, writtenLength_, write_);
  writtenLength_ = 0;
  failed_ = true;
  tellFailure(kInputFailedMessage, reason);
}

void StdioConsole::tellFailure(const char* message, int reason) {
  // Room for the longest message and any reason the system gives.
  constexpr int kLineSize = 256;
  char line[kLineSize];
  const int length = std::snprintf(line, sizeof line, "%s%s\n", message,
                                   std::strerror(reason));
  if (length <= 0) return;
  const int whole = length < static_cast<int>(sizeof line)
                        ? length
                        : static_cast<int>(sizeof line) - 1;
  // Nothing more can be told when this fails too.
  writeAll(fileno(errors_), line, whole, write_);
}
