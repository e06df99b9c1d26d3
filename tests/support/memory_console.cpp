#include "memory_console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "key.h"

int MemoryConsole::readChar() {
  if (outputFailed_) {
    noteCallAfterOutputFailed();
    return kEndOfInput;
  }
  ++reads_;
  if (next_ == input_.size()) {
    endFound_ = true;
    if (++readsAtEndOfInput_ > kMostReadsAtEndOfInput) {
      runAway("the game keeps reading after the input has ended");
    }
    return kEndOfInput;
  }
  const auto c = static_cast<unsigned char>(input_[next_++]);
  // A key of several bytes is one character, as on every console.
  Key key(c);
  while (!key.complete() && next_ < input_.size() &&
         key.take(static_cast<unsigned char>(input_[next_]))) {
    ++next_;
  }
  // A key cut short by the end of the input has found that end, as a console
  // that reads on to see where the key ends does.
  if (!key.complete() && next_ == input_.size()) endFound_ = true;
  if (loggedReads_ < readLog_.size()) readLog_[loggedReads_++] = {length_, c};
  return c;
}

void MemoryConsole::write(const char* text) {
  if (writeSucceeds()) append(text, std::strlen(text));
}

void MemoryConsole::endLine() {
  if (!writeSucceeds()) return;
  append("\n", 1);
  flushedLength_ = length_;
}

bool MemoryConsole::pause() {
  if (outputFailed_) {
    noteCallAfterOutputFailed();
    return false;
  }
  ++pauses_;
  if (pauses_ == failingPause_ || endFound_) return false;
  if (pausesTakeKeys_) {
    if (next_ == input_.size()) return false;
    ++next_;
  }
  append(kPauseMark, sizeof kPauseMark - 1);
  return true;
}

bool MemoryConsole::writeSucceeds() {
  if (++writes_ == failingWrite_) outputFailed_ = true;
  if (outputFailed_ &&
      ++writesAfterOutputFailed_ > kMostCallsAfterOutputFailed) {
    runAway("the game goes on writing long after its output failed");
  }
  return !outputFailed_;
}

void MemoryConsole::append(const char* text, std::size_t count) {
  if (count > output_.size() - length_) {
    runAway("the game's output outgrows its buffer");
  }
  std::memcpy(output_.data() + length_, text, count);
  length_ += count;
}

void MemoryConsole::noteCallAfterOutputFailed() {
  if (++callsAfterOutputFailed_ > kMostCallsAfterOutputFailed) {
    runAway("the game goes on long after its output failed");
  }
}

void MemoryConsole::runAway(const char* why) const {
  // The end of the output shows where the game went round.
  constexpr std::size_t kShownEnd = 2048;
  const std::size_t shown = length_ < kShownEnd ? length_ : kShownEnd;
  std::fprintf(stderr,
               "MemoryConsole: %s (%zu bytes written)\n"
               "--- the output's last %zu bytes ---\n%.*s\n--- end ---\n",
               why, length_, shown, static_cast<int>(shown),
               output_.data() + length_ - shown);
  std::abort();
}
