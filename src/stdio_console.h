#ifndef PONDEROO_STDIO_CONSOLE_H_
#define PONDEROO_STDIO_CONSOLE_H_

#include <cstdio>

#include "console.h"

/// The player's console: C stdio streams, and the platform's pause.
class StdioConsole final : public Console {
 public:
  using PauseFunction = bool (*)();

  StdioConsole(std::FILE* input, std::FILE* output, PauseFunction pause)
      : input_(input), output_(output), pause_(pause) {}

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  bool pause() override;

 private:
  std::FILE* input_;
  std::FILE* output_;
  PauseFunction pause_;
};

#endif  // PONDEROO_STDIO_CONSOLE_H_
