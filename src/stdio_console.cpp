#include "stdio_console.h"

#include <cerrno>
#include <cstring>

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
    if (failed_ || inputEnded_) return kEndOfInput;
    next_ = 0;
    end_ = 0;
    const int count = read_(input_, buffer_, kBufferSize - kGivenBackRoom);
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

// The stream's buffer may take the text now and fail only when it is
// flushed, so the flushes are checked as well.
void StdioConsole::write(const char* text) {
  if (!failed_ && std::fputs(text, output_) == EOF) noteOutputFailure(errno);
}

void StdioConsole::endLine() {
  if (failed_) return;
  if (std::putc('\n', output_) == EOF) {
    noteOutputFailure(errno);
    return;
  }
  flushOutput();
}

bool StdioConsole::pause() {
  // The pause writes its own prompt, which must follow everything before it.
  if (!flushOutput()) return false;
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
      // Behind what the console holds, which was typed before it.
      if (result.byteAfterKey != PauseResult::kNoByte && end_ < kBufferSize) {
        buffer_[end_++] = static_cast<unsigned char>(result.byteAfterKey);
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
  if (!failed_ && std::fflush(output_) == EOF) noteOutputFailure(errno);
  return !failed_;
}

void StdioConsole::noteOutputFailure(int reason) {
  failed_ = true;
  std::fprintf(errors_, "ponderoo: cannot write to standard output: %s\n",
               std::strerror(reason));
}

void StdioConsole::noteInputFailure(int reason) {
  failed_ = true;
  // The game stops here, as at the end of the input: its last line ends, so
  // that the message stands on a line of its own.
  std::putc('\n', output_);
  std::fflush(output_);
  std::fprintf(errors_, "ponderoo: cannot read standard input: %s\n",
               std::strerror(reason));
}
