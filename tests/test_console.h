#ifndef PONDEROO_TESTS_TEST_CONSOLE_H_
#define PONDEROO_TESTS_TEST_CONSOLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "catalogue.h"
#include "clock.h"
#include "console.h"
#include "game.h"
#include "key.h"

/// A console over memory: scripted input, and output kept in a fixed buffer
/// so that a test can compare it byte for byte. It allocates nothing, which
/// lets the allocation test use it too.
class MemoryConsole final : public Console {
 public:
  /// What a pause leaves in the output, standing in for the platform's prompt.
  static constexpr char kPauseMark[] = "[pause]\n";
  static constexpr std::size_t kOutputSize = std::size_t{64} * 1024;

  /// `failingPause` counts from 1; that pause finds the input gone. Zero
  /// means every pause gets its key. `failingWrite` counts writes and line
  /// ends from 1; that one and all after it fail, as when a disk fills up.
  /// Zero means the output never fails.
  explicit MemoryConsole(std::string_view input, int failingPause = 0,
                         int failingWrite = 0)
      : input_(input),
        failingPause_(failingPause),
        failingWrite_(failingWrite) {}

  int readChar() override {
    if (outputFailed_) {
      ++callsAfterOutputFailed_;
      return kEndOfInput;
    }
    ++reads_;
    if (next_ == input_.size()) return kEndOfInput;
    const auto first = static_cast<unsigned char>(input_[next_++]);
    // A key of several bytes is one character, as on every console.
    Key key(first);
    while (!key.complete() && next_ < input_.size() &&
           key.take(static_cast<unsigned char>(input_[next_]))) {
      ++next_;
    }
    return first;
  }

  void write(const char* text) override {
    if (writeSucceeds()) append(text, std::strlen(text));
  }

  void endLine() override {
    if (!writeSucceeds()) return;
    append("\n", 1);
    flushedLength_ = length_;
  }

  bool pause() override {
    if (outputFailed_) {
      ++callsAfterOutputFailed_;
      return false;
    }
    ++pauses_;
    if (pauses_ == failingPause_) return false;
    append(kPauseMark, sizeof kPauseMark - 1);
    return true;
  }

  bool failed() const override { return outputFailed_; }

  std::string_view output() const { return {output_, length_}; }
  /// The output up to the last end of line: what the player surely sees.
  std::string_view flushedOutput() const { return {output_, flushedLength_}; }
  bool overflowed() const { return overflowed_; }
  int pauses() const { return pauses_; }
  int reads() const { return reads_; }
  int writes() const { return writes_; }
  /// Reads and pauses asked for after the output failed. The first is how
  /// the game learns of it; any other is a game that did not stop.
  int callsAfterOutputFailed() const { return callsAfterOutputFailed_; }
  std::size_t unreadInput() const { return input_.size() - next_; }

 private:
  bool writeSucceeds() {
    if (++writes_ == failingWrite_) outputFailed_ = true;
    return !outputFailed_;
  }

  void append(const char* text, std::size_t count) {
    if (count > kOutputSize - length_) {
      count = kOutputSize - length_;
      overflowed_ = true;
    }
    std::memcpy(output_ + length_, text, count);
    length_ += count;
  }

  std::string_view input_;
  std::size_t next_ = 0;
  int failingPause_;
  int failingWrite_;
  int pauses_ = 0;
  int reads_ = 0;
  int writes_ = 0;
  bool outputFailed_ = false;
  int callsAfterOutputFailed_ = 0;
  char output_[kOutputSize]{};
  std::size_t length_ = 0;
  std::size_t flushedLength_ = 0;
  bool overflowed_ = false;
};

/// A clock stopped at one second, counting how often it is read.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t now() override {
    ++readings_;
    return seconds_;
  }
  int readings() const { return readings_; }

 private:
  std::int64_t seconds_;
  int readings_ = 0;
};

/// The catalogue numbers of the questions a game started at `seconds` asks,
/// drawn from this platform's own rand, as the game draws them.
inline std::array<int, kTurnCount> drawnQuestions(std::int64_t seconds) {
  constexpr int kCatalogueSize = kLastQuestionNumber - kFirstQuestionNumber + 1;
  std::srand(static_cast<unsigned>(seconds));
  std::array<int, kTurnCount> numbers{};
  for (int& number : numbers) {
    number = (std::rand() / 100) % kCatalogueSize + kFirstQuestionNumber;
  }
  return numbers;
}

#endif  // PONDEROO_TESTS_TEST_CONSOLE_H_
