#include "line_editor.h"

#include <cstring>

namespace {

constexpr unsigned char kEndOfFile = 0x04;  // Ctrl-D
constexpr unsigned char kBackspace = 0x08;  // Ctrl-H
constexpr unsigned char kKillLine = 0x15;   // Ctrl-U
constexpr unsigned char kDelete = 0x7f;     // what Backspace sends, mostly
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kCaretBit = 0x40;

// UTF-8: continuation bytes are 10xxxxxx.
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;

bool isControl(unsigned char byte) {
  return byte < kFirstPrintable || byte == kDelete;
}

/// The columns that the echo of a key's byte at `index` takes.
int echoColumns(unsigned char byte, std::size_t index) {
  if (byte == '\t') return 1;
  if (isControl(byte)) return 2;
  // The rest of a UTF-8 character shows in its lead byte's column.
  if (index > 0 && (byte & kContinuationMask) == kContinuationBits) return 0;
  return 1;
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
      // A key cut in two would read as other keys: none of it stays.
      erase(echo);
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
  int columns = 0;
  for (std::size_t i = start; i < end_; ++i) {
    columns += echoColumns(static_cast<unsigned char>(bytes_[i]), i - start);
  }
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
