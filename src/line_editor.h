#ifndef PONDEROO_LINE_EDITOR_H_
#define PONDEROO_LINE_EDITOR_H_

#include <cstddef>
#include <string_view>

#include "key.h"

/// Where the editor shows the player what they type.
class Echo {
 public:
  virtual void echo(std::string_view text) = 0;

 protected:
  ~Echo() = default;
};

/// A terminal's line mode, for a console that has no terminal driver to do it
/// (the page's): keys typed are echoed and gathered into a line, Backspace
/// takes back the last whole key, Ctrl-U the whole line, and Enter hands the
/// line over to the reader, a key at a time. Lines typed ahead wait their
/// turn. Ctrl-D hands over a line as it stands, without a line break; on an
/// empty line it ends the input.
///
/// Control characters are echoed as ^X, a tab as one blank. One key echoes as
/// the columns it takes, so that Backspace can wipe exactly those; a line that
/// has wrapped past the terminal's edge is wiped back to the edge only.
class LineEditor {
 public:
  /// Room for the lines typed ahead and the one being typed. What is typed
  /// beyond it is dropped, but a full line can still be edited and ended.
  static constexpr std::size_t kCapacity = 4096;

  enum class Next {
    kKey,         // the key is in `key`
    kNothingYet,  // no line has been handed over that is not read
    kEndOfInput,  // Ctrl-D on an empty line
  };

  /// Takes in bytes as the player typed them, echoing them to `echo`.
  void type(std::string_view typed, Echo& echo);

  /// The next key handed over, all its bytes in `key`, valid until the next
  /// call to type().
  Next takeKey(std::string_view& key);

  /// Drops what was typed and not yet begun by the reader, as a terminal
  /// does at a pause: the line being typed and the lines typed ahead. The
  /// rest of the line that the reader has begun stays.
  void dropTypedAhead();

 private:
  void typeByte(unsigned char byte, Echo& echo);
  /// Hands the line being typed over to the reader, ended by `end`. False
  /// when there is no room for the end, so the line stays.
  bool handOver(char end);
  /// Takes back the last key of the line being typed and wipes its echo.
  void erase(Echo& echo);
  /// Makes room for `count` more bytes, moving what is left unread to the
  /// front. False when there is not that much room.
  bool makeRoom(std::size_t count);
  /// Where the last key of the line being typed begins.
  std::size_t lastKeyStart() const;

  // bytes_[readFrom_, handedOver_) is what the reader has yet to read;
  // bytes_[handedOver_, end_) the line being typed.
  char bytes_[kCapacity]{};
  std::size_t readFrom_ = 0;
  std::size_t handedOver_ = 0;
  std::size_t end_ = 0;
  /// The reader has taken keys of a line and not yet its end.
  bool lineBegun_ = false;
  /// The last key typed, which may take more bytes, and whether it did not
  /// fit and is being dropped, byte by byte as it comes. Any key that is
  /// complete stands for none.
  Key lastKey_{'\n'};
  bool droppingKey_ = false;
};

#endif  // PONDEROO_LINE_EDITOR_H_
