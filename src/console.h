#ifndef PONDEROO_CONSOLE_H_
#define PONDEROO_CONSOLE_H_

#include <span>

/// One answer that the game takes at a read: the key that gives it, and
/// what it stands for.
struct Choice {
  char key;          // cppcheck-suppress unusedStructMember
  const char* text;  // cppcheck-suppress unusedStructMember
};

/// Everything the game says and hears passes through a Console, so that the
/// real terminal and a test's scripted one are interchangeable.
class Console {
 public:
  static constexpr int kEndOfInput = -1;

  /// Returns the next character of the input as an unsigned char value, or
  /// kEndOfInput. A character is one key press (key.h): a key that sends
  /// several bytes, such as a UTF-8 character or an arrow's escape sequence,
  /// is read whole and stands for its first byte. Whatever has been written
  /// is on the screen before the read begins. Once the input has ended, every
  /// read finds its end, though a terminal would read on after a Ctrl-D.
  /// Once the console has failed, nothing is read and the result is
  /// kEndOfInput.
  virtual int readChar() = 0;

  virtual void write(const char* text) = 0;

  /// Writes a line break and pushes everything written out to the player.
  virtual void endLine() = 0;

  /// Says what the next read asks for, just before it: the answers the game
  /// takes there. A console that can offer them itself, as the page's buttons
  /// do, shows them until the next offer or pause; the others need not. The
  /// texts are the game's and last until that read is over.
  virtual void offerChoices(std::span<const Choice> /*choices*/) {}

  /// Shows a prompt and waits for one key press. Returns false when no key
  /// can come any more because the input has ended, and without waiting once
  /// the console has failed.
  virtual bool pause() = 0;

  /// True once something written could not reach the player or the input
  /// could not be read. The game must stop then: every read and pause ends
  /// at once, and nothing more is written.
  virtual bool failed() const = 0;

 protected:
  ~Console() = default;
};

#endif  // PONDEROO_CONSOLE_H_
