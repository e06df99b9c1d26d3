#ifndef PONDEROO_TESTS_TEST_CONSOLE_H_
#define PONDEROO_TESTS_TEST_CONSOLE_H_

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "clock.h"
#include "console.h"

/// A console over memory: scripted input, and output kept in a fixed buffer
/// so that a test can compare it byte for byte. It allocates nothing, which
/// lets the allocation test use it too.
class MemoryConsole final : public Console {
 public:
  /// What a pause leaves in the output, standing in for the platform's prompt.
  static constexpr char kPauseMark[] = "[pause]\n";
  static constexpr std::size_t kOutputSize = std::size_t{64} * 1024;

  /// `failingPause` counts from 1; that pause finds the input gone. Zero
  /// means every pause gets its key.
  explicit MemoryConsole(std::string_view input, int failingPause = 0)
      : input_(input), failingPause_(failingPause) {}

  int readChar() override {
    ++reads_;
    if (next_ == input_.size()) return kEndOfInput;
    return static_cast<unsigned char>(input_[next_++]);
  }

  void write(const char* text) override { append(text, std::strlen(text)); }

  void endLine() override {
    append("\n", 1);
    flushedLength_ = length_;
  }

  bool pause() override {
    ++pauses_;
    if (pauses_ == failingPause_) return false;
    append(kPauseMark, sizeof kPauseMark - 1);
    return true;
  }

  std::string_view output() const { return {output_, length_}; }
  /// The output up to the last end of line: what the player surely sees.
  std::string_view flushedOutput() const { return {output_, flushedLength_}; }
  bool overflowed() const { return overflowed_; }
  int pauses() const { return pauses_; }
  int reads() const { return reads_; }
  std::size_t unreadInput() const { return input_.size() - next_; }

 private:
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
  int pauses_ = 0;
  int reads_ = 0;
  char output_[kOutputSize]{};
  std::size_t length_ = 0;
  std::size_t flushedLength_ = 0;
  bool overflowed_ = false;
};

/// A clock stopped at one second, counting how often it is read.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::time_t seconds) : seconds_(seconds) {}
  std::time_t now() override {
    ++readings_;
    return seconds_;
  }
  int readings() const { return readings_; }

 private:
  std::time_t seconds_;
  int readings_ = 0;
};

/// The catalogue numbers of the twenty questions a game started at `seconds`
/// asks, drawn from this platform's own rand, as the game draws them.
inline std::array<int, 20> drawnQuestions(std::time_t seconds) {
  std::srand(static_cast<unsigned>(seconds));
  std::array<int, 20> numbers{};
  for (int& number : numbers) number = (std::rand() / 100) % 66 + 1;
  return numbers;
}

#endif  // PONDEROO_TESTS_TEST_CONSOLE_H_
