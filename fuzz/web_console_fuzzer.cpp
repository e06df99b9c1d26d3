// Drives the page's console as the game and the page would, both played by
// the input, and checks what reaches the game against what the player
// handed over.
//
// The input is read from the front as the two sides need it:
//   - the game, before each step, takes one byte: 0 or 1 reads a key, 2
//     pauses, 3 writes a line and offers two choices;
//   - the page, when the console waits, takes one byte: 255 ends the input;
//     any other is the length of the piece that the player hands over
//     next, whose bytes follow. The page hands a piece over in parts of at
//     most what the console asks for, never splitting a UTF-8 character, as
//     web/page.js does. When the input runs out, so does the player's.
//
// What every run checks:
//   - bytes in, keys out: each read gives the first byte of the next key
//     (key.h) of what was handed over, a key ending at the latest where the
//     part that it came in ends;
//   - nothing lost or invented: reads go through what was handed over in
//     order, skipping only what a pause drops: what was handed over before
//     its prompt but the rest of the line begun, which it keeps when its
//     line break has come and the whole fits the console's room of 256
//     bytes; and the pause's own key;
//   - end of input kept: once the page has said so it is never asked again,
//     every read finds the end once what was kept is read, and every pause
//     returns false;
//   - the page shows exactly what was written, each pause's prompt, and a
//     line break after each pause that took a key.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "console_texts.h"
#include "key.h"
#include "web_console.h"

namespace {

constexpr unsigned char kEndOfInputLength = 255;
// The most that a pause keeps of the line begun: the console's room.
constexpr std::size_t kKeptAtMost = 256;
constexpr Choice kChoices[] = {{'a', "Jaws"}, {'b', "Alien"}};

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "web console fuzzer: %s\n", why);
  std::abort();
}

void check(bool holds, const char* why) {
  if (!holds) fail(why);
}

/// The fuzzer's input, taken from the front by both sides.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> data) : data_(data) {}
  bool empty() const { return at_ == data_.size(); }
  unsigned char take() { return empty() ? 0 : data_[at_++]; }
  std::string takeUpTo(std::size_t count) {
    count = std::min(count, data_.size() - at_);
    std::string bytes(data_.begin() + static_cast<std::ptrdiff_t>(at_),
                      data_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return bytes;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

/// The page as the input plays it, keeping everything it handed over.
class FuzzedPage final : public Page {
 public:
  explicit FuzzedPage(Input& input) : input_(input) {}

  void show(std::string_view text) override { shown += text; }

  std::size_t takeTyped(char* buffer, std::size_t capacity) override {
    check(!ended, "the page was asked for more after the input ended");
    check(capacity >= 4, "no room for a whole character");
    while (piece_.empty()) {
      const unsigned char length =
          input_.empty() ? kEndOfInputLength : input_.take();
      if (length == kEndOfInputLength) {
        ended = true;
        return 0;
      }
      piece_ = input_.takeUpTo(length);
    }
    std::size_t count = std::min(capacity, piece_.size());
    while (count < piece_.size() &&
           (static_cast<unsigned char>(piece_[count]) & 0xc0) == 0x80 &&
           count > 1) {
      --count;
    }
    std::copy_n(piece_.data(), count, buffer);
    partStarts.push_back(handed.size());
    handed.append(piece_, 0, count);
    piece_.erase(0, count);
    return count;
  }

  void dropTyped() override {
    piece_.clear();
    dropped = true;
  }

  void offerChoices(std::span<const Choice> choices) override {
    check(choices.size() == std::size(kChoices), "choices lost");
    for (std::size_t i = 0; i < choices.size(); ++i) {
      check(choices[i].key == kChoices[i].key &&
                std::string_view(choices[i].text) == kChoices[i].text,
            "a choice changed on its way to the page");
    }
  }

  void offerPause(std::string_view prompt) override {
    check(dropped, "a pause's prompt before what came before it was dropped");
    shown += prompt;
    pauseStart = handed.size();
    paused = true;
  }

  /// Where the part that holds byte `at` of what was handed over ends.
  std::size_t partEnd(std::size_t at) const {
    const auto next =
        std::upper_bound(partStarts.begin(), partStarts.end(), at);
    return next == partStarts.end() ? handed.size() : *next;
  }

  std::string shown;
  std::string handed;
  std::vector<std::size_t> partStarts;
  std::size_t pauseStart = 0;
  bool dropped = false;
  bool paused = false;
  bool ended = false;

 private:
  Input& input_;
  std::string piece_;
};

/// Where the game's reads must go next through what was handed over: the
/// key at `next`, within a region that ends at `regionEnd`, after which they
/// go on at `resumeAt`.
struct Expected {
  std::size_t next = 0;
  std::size_t regionEnd = SIZE_MAX;
  std::size_t resumeAt = 0;
  bool endOfInputRead = false;
};

/// The end of the key that begins at `at`, within what was handed over up to
/// `limit`.
std::size_t keyEnd(std::string_view handed, std::size_t at, std::size_t limit) {
  Key key(static_cast<unsigned char>(handed[at]));
  std::size_t end = at + 1;
  while (end < limit && key.take(static_cast<unsigned char>(handed[end]))) {
    ++end;
  }
  return end;
}

/// Moves on to where the reads resume once a region is read.
void leaveReadRegion(Expected& expected) {
  if (expected.next >= expected.regionEnd) {
    expected.next = expected.resumeAt;
    expected.regionEnd = SIZE_MAX;
  }
}

void checkRead(int read, const FuzzedPage& page, Expected& expected) {
  leaveReadRegion(expected);
  if (read == Console::kEndOfInput) {
    check(page.ended, "the end of input before the player ended it");
    check(expected.next >= page.handed.size(),
          "the end of input before what was handed over was read");
    expected.endOfInputRead = true;
    return;
  }
  check(!expected.endOfInputRead, "a key read after the end of input");
  check(expected.next < page.handed.size(), "a key read that never came");
  check(read == static_cast<unsigned char>(page.handed[expected.next]),
        "a key read that is not the next one handed over");
  const std::size_t limit =
      std::min(page.partEnd(expected.next), expected.regionEnd);
  expected.next = keyEnd(page.handed, expected.next, limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Input input({data, size});
  FuzzedPage page(input);
  WebConsole console(page);
  Expected expected;
  std::string written;
  while (!input.empty()) {
    switch (input.take() % 4) {
      case 0:
      case 1:
        checkRead(console.readChar(), page, expected);
        break;
      case 2: {
        page.dropped = false;
        page.paused = false;
        leaveReadRegion(expected);
        const bool endedBefore = page.ended;
        // What the pause keeps: the rest of the line begun, up to its
        // line break, if that has come and the whole fits the room.
        const std::size_t before = page.handed.size();
        const std::size_t searchEnd = std::min(expected.regionEnd, before);
        const std::size_t lineEnd = expected.next < searchEnd
                                        ? page.handed.find('\n', expected.next)
                                        : std::string::npos;
        const std::size_t kept =
            lineEnd < searchEnd && lineEnd + 1 - expected.next <= kKeptAtMost
                ? lineEnd + 1
                : expected.next;
        const bool tookKey = console.pause();
        if (endedBefore) {
          check(!tookKey && !page.paused, "a pause after the end of input");
          break;
        }
        check(page.paused, "a pause that showed no prompt");
        written += kPausePrompt;
        check(tookKey != page.ended, "a pause's key and the end at once");
        expected.regionEnd = kept;
        if (tookKey) {
          written += '\n';
          check(page.pauseStart == before, "handed over while not waiting");
          expected.resumeAt = keyEnd(page.handed, page.pauseStart,
                                     page.partEnd(page.pauseStart));
        } else {
          expected.resumeAt = page.handed.size();
        }
        leaveReadRegion(expected);
        break;
      }
      case 3:
        console.write("Which one is it?");
        console.endLine();
        written += "Which one is it?\n";
        console.offerChoices(kChoices);
        break;
    }
  }
  check(page.shown == written, "the page showed other than what was written");
  check(!console.failed(), "the page's console failed");
  return 0;
}
