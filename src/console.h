#ifndef PONDEROO_CONSOLE_H_
#define PONDEROO_CONSOLE_H_

/// Everything the game says and hears passes through a Console, so that the
/// real terminal and a test's scripted one are interchangeable.
class Console {
 public:
  static constexpr int kEndOfInput = -1;

  /// Returns the next input byte as an unsigned char value, or kEndOfInput.
  /// Whatever has been written is on the screen before the read begins; once
  /// the output has failed, nothing is read and the result is kEndOfInput.
  virtual int readChar() = 0;

  virtual void write(const char* text) = 0;

  /// Writes a line break and pushes everything written out to the player.
  virtual void endLine() = 0;

  /// Shows a prompt and waits for one key press. Returns false when no key
  /// can come any more because the input has gone, and without waiting once
  /// the output has failed.
  virtual bool pause() = 0;

  /// True once something written could not reach the player. The game must
  /// stop then: nobody sees its questions, and every read ends at once.
  virtual bool outputFailed() const = 0;

 protected:
  ~Console() = default;
};

#endif  // PONDEROO_CONSOLE_H_
