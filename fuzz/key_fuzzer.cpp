// Splits any bytes into keys as every reader of the program does, and reads
// a UTF-8 character at every place in them, checking both against a grammar
// of its own.
//
// Invariants:
// - Keys: a key is the longest run of bytes that begins a key press of the
//   grammar below, and ends as soon as it is whole. Key says that it is
//   complete exactly when its bytes are a whole key, takes no byte once it
//   is, and refuses a byte only when the key with that byte would begin no
//   key press. Bytes in, keys out: the keys are the input cut in pieces,
//   nothing lost, nothing invented, since the reader takes them one by one.
// - Characters: firstUtf8Character takes the lead byte and the continuation
//   bytes that follow it, no more than the lead byte asks for; says the
//   character is whole when they are all there; and its value, written back
//   in as many bytes, gives back those bytes. A byte that leads no character
//   is one byte, whole only when it is ASCII.
//
// The grammar, written here apart from Key's states: a key press is
// - one byte other than Esc that leads no UTF-8 character (ASCII, or a stray
//   byte such as 0x80 or 0xff);
// - a UTF-8 character: a lead byte c2-df, e0-ef or f0-f4 and then one, two
//   or three continuation bytes 10xxxxxx;
// - Esc, any further Escs, and then one of: `[` with parameter bytes
//   (0x20-0x3f) and a final byte (0x40-0x7e) other than a second `[`;
//   `[[` and a letter; `O` and a final byte; an ASCII byte other than line
//   breaks, `[` and `O`; a UTF-8 character.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "key.h"

namespace {

constexpr unsigned char kEscape = 0x1b;

enum class Shape { kWhole, kUnfinished, kNone };

[[noreturn]] void fail(const char* why, std::string_view bytes) {
  std::fprintf(stderr, "key fuzzer: %s:", why);
  for (const char byte : bytes) {
    std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

/// How many continuation bytes follow `lead`; 0 when it leads no character.
int continuationsAfter(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 1;
  if (lead >= 0xe0 && lead <= 0xef) return 2;
  if (lead >= 0xf0 && lead <= 0xf4) return 3;
  return 0;
}

bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }
bool isParameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3f; }
bool isLetter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

unsigned char at(std::string_view bytes, std::size_t index) {
  return static_cast<unsigned char>(bytes[index]);
}

/// The shape of bytes that begin with a lead byte.
Shape utf8Shape(std::string_view bytes) {
  const auto wanted =
      static_cast<std::size_t>(continuationsAfter(at(bytes, 0)));
  if (bytes.size() > wanted + 1) return Shape::kNone;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (!isContinuation(at(bytes, i))) return Shape::kNone;
  }
  return bytes.size() == wanted + 1 ? Shape::kWhole : Shape::kUnfinished;
}

/// The shape of what follows `Esc [`.
Shape controlShape(std::string_view rest) {
  if (rest.empty()) return Shape::kUnfinished;
  if (at(rest, 0) == '[') {
    if (rest.size() == 1) return Shape::kUnfinished;
    return rest.size() == 2 && isLetter(at(rest, 1)) ? Shape::kWhole
                                                     : Shape::kNone;
  }
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (isParameter(at(rest, i))) continue;
    return isFinal(at(rest, i)) && i + 1 == rest.size() ? Shape::kWhole
                                                        : Shape::kNone;
  }
  return Shape::kUnfinished;
}

/// Whether `bytes` are a whole key press, the beginning of one, or neither.
Shape shapeOf(std::string_view bytes) {
  if (bytes.empty()) return Shape::kUnfinished;
  if (at(bytes, 0) != kEscape) {
    if (continuationsAfter(at(bytes, 0)) > 0) return utf8Shape(bytes);
    return bytes.size() == 1 ? Shape::kWhole : Shape::kNone;
  }
  std::size_t first = 1;
  while (first < bytes.size() && at(bytes, first) == kEscape) ++first;
  const std::string_view rest = bytes.substr(first);
  if (rest.empty()) return Shape::kUnfinished;
  const unsigned char second = at(rest, 0);
  if (second == '\n' || second == '\r') return Shape::kNone;
  if (second == '[') return controlShape(rest.substr(1));
  if (second == 'O') {
    if (rest.size() == 1) return Shape::kUnfinished;
    return rest.size() == 2 && isFinal(at(rest, 1)) ? Shape::kWhole
                                                    : Shape::kNone;
  }
  if (second <= 0x7f) return rest.size() == 1 ? Shape::kWhole : Shape::kNone;
  if (continuationsAfter(second) > 0) return utf8Shape(rest);
  return Shape::kNone;
}

/// Cuts `bytes` into keys as a reader does and checks each against the
/// grammar.
void checkKeys(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    Key key(at(bytes, start));
    std::size_t end = start + 1;
    bool refused = false;
    while (!key.complete() && end < bytes.size()) {
      if (!key.take(at(bytes, end))) {
        refused = true;
        break;
      }
      ++end;
    }
    const std::string_view found = bytes.substr(start, end - start);
    const Shape shape = shapeOf(found);
    if (shape == Shape::kNone) fail("a key that begins no key press", found);
    if (key.complete() != (shape == Shape::kWhole)) {
      fail(key.complete() ? "a key complete before it is whole"
                          : "a whole key not complete",
           found);
    }
    if (end < bytes.size()) {
      const std::string_view longer = bytes.substr(start, end - start + 1);
      if (key.complete() && key.take(at(bytes, end))) {
        fail("a complete key took one more byte", longer);
      }
      if (refused && shapeOf(longer) != Shape::kNone) {
        fail("a key refused a byte that goes on with it", longer);
      }
    }
    start = end;
  }
}

/// Checks the character that `bytes` begin with.
void checkCharacter(std::string_view bytes) {
  const Utf8Character character = firstUtf8Character(bytes);
  const unsigned char lead = at(bytes, 0);
  const auto wanted = static_cast<std::size_t>(continuationsAfter(lead));
  if (wanted == 0) {
    if (character.length != 1 || character.whole != (lead <= 0x7f) ||
        (character.whole && character.value != lead)) {
      fail("a byte that leads no character read wrong", bytes.substr(0, 1));
    }
    return;
  }
  const std::string_view taken = bytes.substr(0, character.length);
  if (character.length < 1 || character.length > wanted + 1 ||
      character.length > bytes.size() || utf8Shape(taken) == Shape::kNone) {
    fail("a character takes bytes that are not its own", taken);
  }
  const bool allThere = character.length == wanted + 1;
  if (character.whole != allThere) {
    fail("a character called whole when it is not, or not when it is", taken);
  }
  if (!allThere && character.length < bytes.size() &&
      isContinuation(at(bytes, character.length))) {
    fail("a character stops before a continuation byte it wants",
         bytes.substr(0, character.length + 1));
  }
  if (!character.whole) return;
  static constexpr unsigned char kLeadMarks[] = {0, 0xc0, 0xe0, 0xf0};
  char32_t value = character.value;
  for (std::size_t i = wanted; i > 0; --i) {
    if (at(bytes, i) != static_cast<unsigned char>(0x80 | (value & 0x3f))) {
      fail("a character's value does not give back its bytes", taken);
    }
    value >>= 6;
  }
  if (lead != static_cast<unsigned char>(kLeadMarks[wanted] | value)) {
    fail("a character's value does not give back its lead byte", taken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkKeys(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    checkCharacter(bytes.substr(i));
  }
  return 0;
}
