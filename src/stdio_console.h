#ifndef PONDEROO_STDIO_CONSOLE_H_
#define PONDEROO_STDIO_CONSOLE_H_

#include <cstdio>

#include "console.h"

/// The player's console: C stdio streams, and the platform's pause. When a
/// write to the output fails, it says why on `errors`, once, and from then on
/// writes, reads and pauses nothing.
class StdioConsole final : public Console {
 public:
  /// The platform's pause (pause.h). It writes its prompt to standard output,
  /// which is the console's output in the program.
  using PauseFunction = bool (*)();

  StdioConsole(std::FILE* input, std::FILE* output, std::FILE* errors,
               PauseFunction pause)
      : input_(input), output_(output), errors_(errors), pause_(pause) {}

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  bool pause() override;
  bool outputFailed() const override { return outputFailed_; }

 private:
  /// Pushes everything written out to the player; false once the output has
  /// failed.
  bool flushOutput();
  /// Called straight after the failed call, while errno still tells why.
  void noteOutputFailure();

  std::FILE* input_;
  std::FILE* output_;
  std::FILE* errors_;
  PauseFunction pause_;
  bool outputFailed_ = false;
};

#endif  // PONDEROO_STDIO_CONSOLE_H_
