#include "key.h"

namespace {

constexpr unsigned char kEscape = 0x1b;

// UTF-8: continuation bytes are 10xxxxxx and carry 6 bits each; a lead byte
// tells how many follow, and carries the character's highest bits.
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;
constexpr int kBitsPerContinuation = 6;

struct LeadBytes {
  unsigned char first;
  unsigned char last;
  int continuationCount;
  unsigned char valueMask;
};

constexpr LeadBytes kLeadBytes[] = {
    {0xc2, 0xdf, 1, 0x1f},
    {0xe0, 0xef, 2, 0x0f},
    {0xf0, 0xf4, 3, 0x07},
};

constexpr unsigned char kLastAsciiByte = 0x7f;

// In an escape sequence, parameter and intermediate bytes come from the
// first range, until a final byte from the second.
constexpr unsigned char kFirstParameterByte = 0x20;
constexpr unsigned char kLastParameterByte = 0x3f;
constexpr unsigned char kFirstFinalByte = 0x40;
constexpr unsigned char kLastFinalByte = 0x7e;

bool isContinuationByte(unsigned char byte) {
  return (byte & kContinuationMask) == kContinuationBits;
}

/// The lead bytes' range that `lead` is in; null for a byte that leads no
/// UTF-8 character.
const LeadBytes* leadBytesOf(unsigned char lead) {
  for (const LeadBytes& range : kLeadBytes) {
    if (lead >= range.first && lead <= range.last) return &range;
  }
  return nullptr;
}

/// The number of bytes that follow `lead` in a UTF-8 character; 0 for a byte
/// that leads none.
int continuationCount(unsigned char lead) {
  const LeadBytes* range = leadBytesOf(lead);
  return range == nullptr ? 0 : range->continuationCount;
}

bool isParameterByte(unsigned char byte) {
  return byte >= kFirstParameterByte && byte <= kLastParameterByte;
}

bool isFinalByte(unsigned char byte) {
  return byte >= kFirstFinalByte && byte <= kLastFinalByte;
}

bool isLetter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

}  // namespace

Key::Key(unsigned char first) { begin(first); }

void Key::begin(unsigned char first) {
  if (first == kEscape) {
    state_ = State::kAfterEscape;
  } else if (continuationCount(first) > 0) {
    state_ = State::kContinuation;
    continuationsLeft_ = continuationCount(first);
  } else {
    state_ = State::kComplete;
  }
}

bool Key::take(unsigned char next) {
  switch (state_) {
    case State::kComplete:
      return false;
    case State::kContinuation:
      if (!isContinuationByte(next)) return false;
      if (--continuationsLeft_ == 0) state_ = State::kComplete;
      return true;
    case State::kAfterEscape:
      // Enter after Esc is a key of its own, not Alt and Enter: at a prompt
      // it ends the line.
      if (next == '\n' || next == '\r') return false;
      if (next == '[') {
        state_ = State::kControlStart;
      } else if (next == 'O') {
        state_ = State::kFinalByte;
      } else if (next == kEscape || next <= kLastAsciiByte ||
                 continuationCount(next) > 0) {
        begin(next);
      } else {
        return false;
      }
      return true;
    case State::kControlStart:
      if (next == '[') {
        state_ = State::kFunctionLetter;
        return true;
      }
      state_ = State::kControl;
      return take(next);
    case State::kControl:
      if (isParameterByte(next)) return true;
      if (!isFinalByte(next)) return false;
      state_ = State::kComplete;
      return true;
    case State::kFinalByte:
      if (!isFinalByte(next)) return false;
      state_ = State::kComplete;
      return true;
    case State::kFunctionLetter:
      if (!isLetter(next)) return false;
      state_ = State::kComplete;
      return true;
  }
  return false;
}

Utf8Character firstUtf8Character(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  const LeadBytes* range = leadBytesOf(lead);
  if (range == nullptr) return {1, lead <= kLastAsciiByte, lead};
  Utf8Character character{1, false,
                          static_cast<char32_t>(lead & range->valueMask)};
  for (; character.length <= static_cast<std::size_t>(range->continuationCount);
       ++character.length) {
    if (character.length == bytes.size()) return character;
    const auto next = static_cast<unsigned char>(bytes[character.length]);
    if (!isContinuationByte(next)) return character;
    character.value = (character.value << kBitsPerContinuation) |
                      (next & static_cast<unsigned char>(~kContinuationMask));
  }
  character.whole = true;
  return character;
}
