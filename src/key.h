#ifndef PONDEROO_KEY_H_
#define PONDEROO_KEY_H_

#include <cstddef>
#include <string_view>

/// The bytes that one key press sends, found one byte at a time: the one
/// place that knows which bytes belong together. A key is
/// - a plain ASCII byte other than Esc;
/// - a UTF-8 character of 2 to 4 bytes (a lead byte c2 to f4, then
///   continuation bytes 10xxxxxx);
/// - a terminal's escape sequence: Esc `[`, parameter and intermediate bytes
///   (0x20 to 0x3f) and a final byte (0x40 to 0x7e); Esc `O` and a final
///   byte; the Linux console's Esc `[` `[` and a letter;
/// - Alt with a key: Esc and that key, another Esc or a UTF-8 character
///   included.
/// A byte that begins none of these (a lone 0x80 or 0xff) is a key of its
/// own. A byte that breaks a key begun before it (an ASCII letter after the
/// Latin-1 0xe9, a line break after Esc) ends that key and begins the next.
/// A reader that runs out of input ends the key where it stands.
class Key {
 public:
  /// Begins a key with its first byte.
  explicit Key(unsigned char first);
  /// True when the key can take no more bytes: whatever comes next begins
  /// another key.
  bool complete() const { return state_ == State::kComplete; }
  /// Offers the byte that came next. True when it belongs to this key, which
  /// takes it; false when it begins another key (it broke an unfinished UTF-8
  /// character or escape sequence), and this key ends before it.
  bool take(unsigned char next);

 private:
  enum class State {
    kComplete,
    kContinuation,    // inside a UTF-8 character
    kAfterEscape,     // Esc, and maybe the key that Alt went with
    kControlStart,    // Esc [, where the Linux console's second [ may come
    kControl,         // Esc [ and parameter or intermediate bytes
    kFinalByte,       // Esc O
    kFunctionLetter,  // Esc [ [
  };

  /// Where a key that begins with `first`, or goes on with it after Esc,
  /// stands once it has taken it.
  void begin(unsigned char first);

  State state_ = State::kComplete;
  int continuationsLeft_ = 0;
};

/// The UTF-8 character at the start of some bytes, as far as they go.
struct Utf8Character {
  /// The bytes it takes: its lead byte and the continuation bytes that
  /// follow, up to the end of the bytes or the first byte that does not
  /// continue it; 1 for a byte that leads no character.
  std::size_t length;  // cppcheck-suppress unusedStructMember
  /// All its bytes are there, and `value` is the character.
  bool whole;      // cppcheck-suppress unusedStructMember
  char32_t value;  // cppcheck-suppress unusedStructMember
};

/// Reads the character that `bytes`, which are not empty, begin with. An
/// ASCII byte is a whole character of its own.
Utf8Character firstUtf8Character(std::string_view bytes);

#endif  // PONDEROO_KEY_H_
