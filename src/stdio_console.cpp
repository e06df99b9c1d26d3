#include "stdio_console.h"

#include <cerrno>
#include <cstring>

int StdioConsole::readChar() {
  if (!flushOutput()) return kEndOfInput;
  const int c = std::getc(input_);
  return c == EOF ? kEndOfInput : c;
}

// The stream's buffer may take the text now and fail only when it is
// flushed, so the flushes are checked as well.
void StdioConsole::write(const char* text) {
  if (!outputFailed_ && std::fputs(text, output_) == EOF) noteOutputFailure();
}

void StdioConsole::endLine() {
  if (outputFailed_) return;
  if (std::putc('\n', output_) == EOF) {
    noteOutputFailure();
    return;
  }
  flushOutput();
}

bool StdioConsole::pause() {
  // The pause writes its own prompt, which must follow everything before it.
  if (!flushOutput()) return false;
  const bool keyPressed = pause_();
  if (std::ferror(output_) != 0) {
    noteOutputFailure();
    return false;
  }
  return keyPressed;
}

bool StdioConsole::flushOutput() {
  if (!outputFailed_ && std::fflush(output_) == EOF) noteOutputFailure();
  return !outputFailed_;
}

void StdioConsole::noteOutputFailure() {
  const int reason = errno;
  outputFailed_ = true;
  std::fprintf(errors_, "ponderoo: cannot write to standard output: %s\n",
               std::strerror(reason));
}
