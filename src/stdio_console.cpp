#include "stdio_console.h"

int StdioConsole::readChar() {
  std::fflush(output_);
  const int c = std::getc(input_);
  return c == EOF ? kEndOfInput : c;
}

void StdioConsole::write(const char* text) { std::fputs(text, output_); }

void StdioConsole::endLine() {
  std::putc('\n', output_);
  std::fflush(output_);
}

bool StdioConsole::pause() {
  // The pause writes its own prompt, which must follow everything before it.
  std::fflush(output_);
  return pause_();
}
