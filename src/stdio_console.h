#ifndef PONDEROO_STDIO_CONSOLE_H_
#define PONDEROO_STDIO_CONSOLE_H_

#include <cstdio>

#include "console.h"
#include "terminal.h"

/// The player's console. It owns its input: it reads the input's descriptor
/// into a buffer of its own, where the pause gives back a byte that it read
/// past its key. It writes through a C stdio stream. When a write or a read
/// fails, it says why on `errors`, once, and from then on writes, reads and
/// pauses nothing.
class StdioConsole final : public Console {
 public:
  /// The platform's pause (terminal.h). It writes its prompt to standard
  /// output, which is the console's output in the program.
  using PauseFunction = PauseResult (*)();
  /// Reads the input as readInput (terminal.h) does; the program's is that.
  using ReadFunction = int (*)(int descriptor, unsigned char* buffer, int size);

  StdioConsole(int input, std::FILE* output, std::FILE* errors,
               PauseFunction pause, ReadFunction read = readInput)
      : input_(input),
        output_(output),
        errors_(errors),
        pause_(pause),
        read_(read) {}

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  bool pause() override;
  bool failed() const override { return failed_; }

  /// Room for what a terminal sends as one line.
  static constexpr int kBufferSize = 4096;

 private:
  /// Room left at the end of the buffer by every read, for the bytes that
  /// pauses give back before the next read: one a pause, and the game never
  /// pauses more than twice in a row.
  static constexpr int kGivenBackRoom = 4;

  /// The next byte of the input, left unread; kEndOfInput at its end, or
  /// when it or the output has failed. It may have to wait for the input.
  int peekByte();
  /// Pushes everything written out to the player; false once the console has
  /// failed.
  bool flushOutput();
  /// Called straight after the failed call, with the errno that tells why.
  void noteOutputFailure(int reason);
  void noteInputFailure(int reason);

  int input_;
  std::FILE* output_;
  std::FILE* errors_;
  PauseFunction pause_;
  ReadFunction read_;
  bool failed_ = false;
  bool inputEnded_ = false;
  unsigned char buffer_[kBufferSize]{};
  int next_ = 0;
  int end_ = 0;
};

#endif  // PONDEROO_STDIO_CONSOLE_H_
