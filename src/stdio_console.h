#ifndef PONDEROO_STDIO_CONSOLE_H_
#define PONDEROO_STDIO_CONSOLE_H_

#include <cstdio>

#include "console.h"
#include "terminal.h"
#include "write_all.h"

/// The player's console. It owns its input: it reads the input's descriptor
/// into a buffer of its own, where the pause gives back a byte that it read
/// past its key. It owns its output too: what the game writes is gathered in
/// a buffer of its own and written to the output stream's descriptor, and a
/// write that a signal cuts short is written on from where it stopped. When
/// a write or a read fails, it says why on `errors`, once, and from then on
/// writes, reads and pauses nothing.
class StdioConsole final : public Console {
 public:
  /// The platform's pause (terminal.h). It writes its prompt to standard
  /// output, which is the console's output in the program.
  using PauseFunction = PauseResult (*)();
  /// Reads the input as readInput (terminal.h) does; the program's is that.
  using ReadFunction = int (*)(int descriptor, unsigned char* buffer, int size);
  /// Writes as writeOutput (terminal.h) does; the program's is that.
  using WriteFunction = ::WriteFunction;

  StdioConsole(int input, std::FILE* output, std::FILE* errors,
               PauseFunction pause, ReadFunction read = readInput,
               WriteFunction write = writeOutput)
      : input_(input),
        output_(output),
        errors_(errors),
        pause_(pause),
        read_(read),
        write_(write) {}

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  bool pause() override;
  bool failed() const override { return failed_; }

  /// Room for what a terminal sends as one line, and for the bytes that
  /// pauses give back after it. A byte given back finds room in any byte the
  /// game has read; it is lost only when the console holds this much input
  /// that the game has not read, as a terminal loses what is typed past the
  /// room in its line.
  static constexpr int kBufferSize = 4096;
  /// Room for what the game writes between two flushes, which it outgrows
  /// only by flushing early.
  static constexpr int kOutputBufferSize = 4096;

 private:
  /// The next byte of the input, left unread; kEndOfInput at its end, or
  /// when it or the output has failed. It may have to wait for the input.
  int peekByte();
  /// Puts a byte that the pause read past its key behind what the console
  /// holds, which was typed before it.
  void giveBack(unsigned char byte);
  /// Pushes everything written out to the player; false once the console has
  /// failed.
  bool flushOutput();
  /// Called straight after the failed call, with the errno that tells why.
  void noteOutputFailure(int reason);
  void noteInputFailure(int reason);
  void tellFailure(const char* message, int reason);

  int input_;
  std::FILE* output_;
  std::FILE* errors_;
  PauseFunction pause_;
  ReadFunction read_;
  WriteFunction write_;
  bool failed_ = false;
  bool inputEnded_ = false;
  unsigned char buffer_[kBufferSize]{};
  int next_ = 0;
  int end_ = 0;
  char written_[kOutputBufferSize]{};
  int writtenLength_ = 0;
};

#endif  // PONDEROO_STDIO_CONSOLE_H_
