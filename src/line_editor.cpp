#include "line_editor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr unsigned char kEndOfFile = 0x04;  // Ctrl-D
constexpr unsigned char kBackspace = 0x08;  // Ctrl-H
constexpr unsigned char kKillLine = 0x15;   // Ctrl-U
constexpr unsigned char kDelete = 0x7f;     // what Backspace sends, mostly
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kCaretBit = 0x40;

// The characters that a terminal shows two columns wide: East Asian wide and
// full-width ones, and the emoji among them.
struct CharacterRange {
  char32_t first;
  char32_t last;
};

constexpr CharacterRange kWideCharacters[] = {
    {0x1100, 0x115f},   {0x2e80, 0x303e},   {0x3041, 0x33ff},
    {0x3400, 0x4dbf},   {0x4e00, 0x9fff},   {0xa000, 0xa4cf},
    {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe30, 0xfe4f},
    {0xff00, 0xff60},   {0xffe0, 0xffe6},   {0x1f300, 0x1f64f},
    {0x1f900, 0x1f9ff}, {0x20000, 0x3fffd},
};

bool isControl(unsigned char byte) {
  return byte < kFirstPrintable || byte == kDelete;
}

bool isWide(char32_t character) {
  // libc++ before 15 has no std::ranges::any_of.
  return std::any_of(std::begin(kWideCharacters), std::end(kWideCharacters),
                     [=](CharacterRange range) {
                       return character >= range.first &&
                              character <= range.last;
                     });
}

/// The columns that the UTF-8 character at the start of `bytes` takes, and
/// its length in `length`. A character cut short shows as one mark, and so
/// does a byte that begins none.
int characterColumns(std::string_view bytes, std::size_t& length) {
  const Utf8Character character = firstUtf8Character(bytes);
  length = character.length;
  return character.whole && isWide(character.value) ? 2 : 1;
}

/// The columns that the echo of a key takes.
int echoColumns(std::string_view key) {
  int columns = 0;
  std::size_t length = 1;
  for (std::size_t i = 0; i < key.size(); i += length) {
    const auto byte = static_cast<unsigned char>(key[i]);
    length = 1;
    if (byte == '\t') {
      columns += 1;
    } else if (isControl(byte)) {
      columns += 2;
    } else {
      columns += characterColumns(key.substr(i), length);
    }
  }
  return columns;
}

void echoByte(unsigned char byte, Echo& echo) {
  if (byte == '\t') {
    echo.echo(" ");
  } else if (isControl(byte)) {
    const char caret[] = {'^', static_cast<char>(byte ^ kCaretBit)};
    echo.echo({caret, sizeof caret});
  } else {
    const char plain = static_cast<char>(byte);
    echo.echo({&plain, 1});
  }
}

}  // namespace

void LineEditor::type(std::string_view typed, Echo& echo) {
  for (const char byte : typed)
    typeByte(static_cast<unsigned char>(byte), echo);
}

void LineEditor::typeByte(unsigned char byte, Echo& echo) {
  switch (byte) {
    case '\r':
    case '\n':
      if (handOver('\n')) echo.echo("\n");
      return;
    case kEndOfFile:
      handOver(static_cast<char>(kEndOfFile));
      return;
    case kBackspace:
    case kDelete:
      if (end_ > handedOver_) erase(echo);
      return;
    case kKillLine:
      while (end_ > handedOver_) erase(echo);
      return;
    default:
      break;
  }

  if (!lastKey_.complete() && lastKey_.take(byte)) {
    if (droppingKey_) return;
    if (!makeRoom(2)) {
      // A key cut in two would read as other keys: none of it stays, nor
      // the bytes still to come of it.
      const Key dropped = lastKey_;
      erase(echo);
      lastKey_ = dropped;
      droppingKey_ = true;
      return;
    }
  } else {
    lastKey_ = Key(byte);
    // One byte is kept free for the line's end.
    droppingKey_ = !makeRoom(2);
    if (droppingKey_) return;
  }
  bytes_[end_++] = static_cast<char>(byte);
  echoByte(byte, echo);
}

bool LineEditor::handOver(char end) {
  if (!makeRoom(1)) return false;
  bytes_[end_++] = end;
  handedOver_ = end_;
  lastKey_ = Key('\n');
  droppingKey_ = false;
  return true;
}

void LineEditor::erase(Echo& echo) {
  const std::size_t start = lastKeyStart();
  int columns = echoColumns({bytes_ + start, end_ - start});
  for (; columns > 0; --columns) echo.echo("\b \b");
  end_ = start;
  // What is left of the line takes nothing more into its last key.
  lastKey_ = Key('\n');
}

std::size_t LineEditor::lastKeyStart() const {
  std::size_t start = handedOver_;
  while (start < end_) {
    Key key(static_cast<unsigned char>(bytes_[start]));
    std::size_t next = start + 1;
    while (next < end_ && key.take(static_cast<unsigned char>(bytes_[next]))) {
      ++next;
    }
    if (next == end_) break;
    start = next;
  }
  return start;
}

bool LineEditor::makeRoom(std::size_t count) {
  if (kCapacity - end_ >= count) return true;
  if (kCapacity - end_ + readFrom_ < count) return false;
  std::memmove(bytes_, bytes_ + readFrom_, end_ - readFrom_);
  handedOver_ -= readFrom_;
  end_ -= readFrom_;
  readFrom_ = 0;
  return true;
}

LineEditor::Next LineEditor::takeKey(std::string_view& key) {
  for (;;) {
    if (readFrom_ == handedOver_) return Next::kNothingYet;
    const auto first = static_cast<unsigned char>(bytes_[readFrom_]);
    if (first == kEndOfFile) {
      ++readFrom_;
      // Ctrl-D after some of a line only ends that line.
      if (!lineBegun_) return Next::kEndOfInput;
      lineBegun_ = false;
      continue;
    }
    Key whole(first);
    std::size_t next = readFrom_ + 1;
    while (next < handedOver_ &&
           static_cast<unsigned char>(bytes_[next]) != kEndOfFile &&
           whole.take(static_cast<unsigned char>(bytes_[next]))) {
      ++next;
    }
    key = {bytes_ + readFrom_, next - readFrom_};
    readFrom_ = next;
    lineBegun_ = key != "\n";
    return Next::kKey;
  }
}

void LineEditor::dropTypedAhead() {
  std::size_t kept = readFrom_;
  if (lineBegun_) {
    while (kept < handedOver_ && bytes_[kept] != '\n' &&
           static_cast<unsigned char>(bytes_[kept]) != kEndOfFile) {
      ++kept;
    }
    if (kept < handedOver_) ++kept;  // the line's end
  }
  handedOver_ = kept;
  end_ = kept;
  lastKey_ = Key('\n');
  droppingKey_ = false;
}
