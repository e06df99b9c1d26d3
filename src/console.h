#ifndef PONDEROO_CONSOLE_H_
#define PONDEROO_CONSOLE_H_

/// Everything the game says and hears passes through a Console, so that the
/// real terminal and a test's scripted one are interchangeable.
class Console {
 public:
  static constexpr int kEndOfInput = -1;

  /// Returns the next input byte as an unsigned char value, or kEndOfInput.
  /// Whatever has been written is on the screen before the read begins.
  virtual int readChar() = 0;

  virtual void write(const char* text) = 0;

  /// Writes a line break and pushes everything written out to the player.
  virtual void endLine() = 0;

  /// Shows a prompt and waits for one key press. Returns false when no key
  /// can come any more because the input has gone.
  virtual bool pause() = 0;

 protected:
  ~Console() = default;
};

#endif  // PONDEROO_CONSOLE_H_
