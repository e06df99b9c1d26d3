#ifndef PONDEROO_TESTS_SUPPORT_MEMORY_CONSOLE_H_
#define PONDEROO_TESTS_SUPPORT_MEMORY_CONSOLE_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "console.h"

/// A console over memory: scripted input, and output kept in a fixed buffer
/// so that a test can compare it byte for byte. It allocates nothing, which
/// lets the allocation test use it too.
///
/// It also stops a game that runs away: one that outgrows the output buffer,
/// reads on long after the input has ended, or goes on long after the output
/// failed. Then it says so on standard error, with the output's end, and
/// aborts the program, since such a game would never return to its test.
class MemoryConsole final : public Console {
 public:
  /// What a pause leaves in the output, standing in for the platform's prompt.
  static constexpr char kPauseMark[] = "[pause]\n";
  static constexpr std::size_t kOutputSize = std::size_t{64} * 1024;
  /// Reads at the end of the input past this many are a game that spins.
  static constexpr int kMostReadsAtEndOfInput = 4;
  /// Calls past this many after the output failed are a game that spins.
  static constexpr int kMostCallsAfterOutputFailed = 1000;

  /// One character the game read, and how long the output was by then.
  struct Read {
    // cppcheck reads this header alone, where nothing reads the members.
    // cppcheck-suppress unusedStructMember
    std::size_t outputLength;
    // cppcheck-suppress unusedStructMember
    unsigned char character;
  };

  /// `failingPause` counts from 1; that pause finds the input gone. Zero
  /// means every pause gets its key. `failingWrite` counts writes and line
  /// ends from 1; that one and all after it fail, as when a disk fills up.
  /// Zero means the output never fails.
  // cppcheck-suppress uninitMemberVar
  explicit MemoryConsole(std::string_view input, int failingPause = 0,
                         int failingWrite = 0)
      : input_(input),
        failingPause_(failingPause),
        failingWrite_(failingWrite) {}
  MemoryConsole(const MemoryConsole&) = delete;
  MemoryConsole& operator=(const MemoryConsole&) = delete;
  ~MemoryConsole() = default;

  /// Makes the pauses behave as a terminal's: each takes the next byte of the
  /// input as its key, and one at the end of the input finds none. Otherwise
  /// a pause takes nothing and goes on, as on a pipe. Either way, a pause
  /// after a read has found the end of the input finds no key.
  void takeKeysAtPauses() { pausesTakeKeys_ = true; }
  /// Keeps the output in `buffer` instead of the console's own: for a game
  /// whose output may be longer, or to bound it more tightly.
  void writeInto(std::span<char> buffer) {
    output_ = buffer;
    length_ = 0;
    flushedLength_ = 0;
  }
  /// Notes every character read, with the output's length then, in `log`;
  /// as many entries as the input has bytes always suffice.
  void logReadsInto(std::span<Read> log) {
    readLog_ = log;
    loggedReads_ = 0;
  }

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  bool pause() override;
  bool failed() const override { return outputFailed_; }

  std::string_view output() const { return {output_.data(), length_}; }
  /// The output up to the last end of line: what the player surely sees.
  std::string_view flushedOutput() const {
    return {output_.data(), flushedLength_};
  }
  std::span<const Read> readLog() const { return readLog_.first(loggedReads_); }
  int pauses() const { return pauses_; }
  int reads() const { return reads_; }
  int writes() const { return writes_; }
  /// Reads and pauses asked for after the output failed. The first is how
  /// the game learns of it; any other is a game that did not stop.
  int callsAfterOutputFailed() const { return callsAfterOutputFailed_; }
  std::size_t unreadInput() const { return input_.size() - next_; }

 private:
  bool writeSucceeds();
  void append(const char* text, std::size_t count);
  void noteCallAfterOutputFailed();
  [[noreturn]] void runAway(const char* why) const;

  std::string_view input_;
  std::size_t next_ = 0;
  int failingPause_;
  int failingWrite_;
  bool pausesTakeKeys_ = false;
  int pauses_ = 0;
  int reads_ = 0;
  int readsAtEndOfInput_ = 0;
  bool endFound_ = false;
  int writes_ = 0;
  bool outputFailed_ = false;
  int callsAfterOutputFailed_ = 0;
  int writesAfterOutputFailed_ = 0;
  // Only the part written is ever read, so the buffer starts uncleared: a
  // fuzzer makes a console for every input.
  char ownOutput_[kOutputSize];
  std::span<char> output_{ownOutput_};
  std::size_t length_ = 0;
  std::size_t flushedLength_ = 0;
  std::span<Read> readLog_;
  std::size_t loggedReads_ = 0;
};

#endif  // PONDEROO_TESTS_SUPPORT_MEMORY_CONSOLE_H_
