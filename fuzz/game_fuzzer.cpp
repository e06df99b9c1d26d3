// Plays one whole game per input and checks what any sequence of bytes can
// make the game write.
//
// An input is laid out as:
//   bytes 0-3  the clock's reading in seconds, little endian (missing bytes
//              count as zero);
//   byte 4     how the pauses behave: odd for a terminal, where a pause takes
//              one key from the input and finds none once it has ended; even
//              for a pipe, where a pause takes nothing and always goes on.
//              The other seven bits, shifted down, are the write (counted
//              from 1) at which the output fails for good; 0: it never does;
//   the rest   standard input.
//
// The whole input is also read through the program's own console, which must
// split it into the keys that the key grammar finds, losing no byte and
// reading none twice; one input in 16, by its first byte, is read repeated
// until it fills the console's buffer, so that keys cross the buffer's end.

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue.h"
#include "console.h"
#include "game.h"
#include "key.h"
#include "question.h"
#include "stdio_console.h"
#include "test_console.h"

namespace {

constexpr std::size_t kClockBytes = 4;
constexpr std::size_t kHeaderBytes = kClockBytes + 1;
constexpr int kHighestScore = kTurnCount * kPointsPerQuestion;

// Everything one game can write, however it goes, fits in this...
constexpr std::size_t kOneGameAllowance = std::size_t{16} * 1024;
// ...and no single input byte can add more than this to it: the longest text
// one byte can cause on its own is the menu's error message.
constexpr std::size_t kAllowancePerByte = 64;
// A game that goes on reading after the input has ended is spinning.
constexpr int kMostReadsAtEndOfInput = 4;
// One input in this many is also read through the console repeated past the
// end of its buffer.
constexpr int kBufferCrossingShare = 16;

constexpr std::string_view kTitleAndMenu =
    "\t\t\t*** PONDEROO ***\n\n\n\tWelcome to \"Ponderoo\" where you must test "
    "your \nknowledge of all those movies you love oh so much.\n How well "
    "will you do?\n\nWould you like to play the game, read the instructions, "
    "or quit? \nP - play\t I - instructions\t Q - quit\n:";
constexpr std::string_view kBannerOpening = "\n\n*****************QUESTION #";
constexpr std::string_view kBannerClosing = "*****************\n";
constexpr std::string_view kAnswerPrompt = "Which one is it?\n: ";
constexpr std::string_view kCorrect = "You are correct!\n\nYou now have ";
constexpr std::string_view kWrong =
    "How could you get that wrong?!\n\nYou have ";
constexpr std::string_view kScoreClosing = " points!!! \n\n\n";
constexpr std::string_view kFinalScoreOpening = "scored a total of ";

[[noreturn]] void fail(const char* why, std::string_view output) {
  std::fprintf(stderr, "game fuzzer: %s\n--- output ---\n%.*s\n--- end ---\n",
               why, static_cast<int>(output.size()), output.data());
  std::abort();
}

/// Scripted input whose pauses behave like a terminal's or a pipe's, and
/// output that may fail at a chosen write. It keeps what the game writes and,
/// for every character read, how much had been written by then, so that each
/// answer can be tied to the question it answered.
class FuzzConsole final : public Console {
 public:
  struct Read {
    std::size_t outputLength;
    char character;
  };

  FuzzConsole(std::string_view input, bool terminalPauses, int failingWrite)
      : input_(input),
        terminalPauses_(terminalPauses),
        failingWrite_(failingWrite),
        allowance_(kOneGameAllowance + kAllowancePerByte * input.size()) {
    output_.reserve(allowance_);
    reads_.reserve(input.size());
  }

  int readChar() override {
    if (outputFailed_) {
      answerAfterOutputFailed();
      return kEndOfInput;
    }
    if (next_ == input_.size()) {
      if (++readsAtEndOfInput_ > kMostReadsAtEndOfInput) {
        fail("the game keeps reading after the input has ended", output_);
      }
      return kEndOfInput;
    }
    const char c = input_[next_++];
    reads_.push_back({output_.size(), c});
    return static_cast<unsigned char>(c);
  }

  void write(const char* text) override { append(text); }
  void endLine() override { append("\n"); }

  bool pause() override {
    if (outputFailed_) {
      answerAfterOutputFailed();
      return false;
    }
    if (!terminalPauses_) return true;
    if (next_ == input_.size()) return false;
    ++next_;
    return true;
  }

  bool failed() const override { return outputFailed_; }

  std::string_view output() const { return output_; }

  /// The last character read while the output was `outputLength` long, or -1
  /// when the game read none then.
  int lastReadAt(std::size_t outputLength) const {
    int last = -1;
    for (const Read& read : reads_) {
      if (read.outputLength > outputLength) break;
      if (read.outputLength == outputLength) {
        last = static_cast<unsigned char>(read.character);
      }
    }
    return last;
  }

 private:
  // Failing here, rather than after the run, stops a game that writes
  // without end.
  void append(std::string_view text) {
    if (++writes_ == failingWrite_) outputFailed_ = true;
    if (outputFailed_) return;
    if (text.size() > allowance_ - output_.size()) {
      fail("the output outgrows its allowance", output_);
    }
    output_ += text;
  }

  // The first read or pause after the failure is how the game learns of it.
  void answerAfterOutputFailed() {
    if (++callsAfterOutputFailed_ > 1) {
      fail("the game goes on reading after its output failed", output_);
    }
  }

  std::string_view input_;
  bool terminalPauses_;
  int failingWrite_;
  int writes_ = 0;
  bool outputFailed_ = false;
  int callsAfterOutputFailed_ = 0;
  std::size_t next_ = 0;
  int readsAtEndOfInput_ = 0;
  std::size_t allowance_;
  std::string output_;
  std::vector<Read> reads_;
};

/// Reads the decimal number at `at`, moving `at` past it; -1 if there is none.
int numberAt(std::string_view output, std::size_t& at) {
  int number = -1;
  const char* first = output.data() + at;
  const auto [end, error] =
      std::from_chars(first, output.data() + output.size(), number);
  if (error != std::errc()) return -1;
  at += static_cast<std::size_t>(end - first);
  return number;
}

bool isScore(int number) {
  return number >= 0 && number <= kHighestScore &&
         number % kPointsPerQuestion == 0;
}

/// Checks one turn, whose banner opening ends at `at`, and moves `at` past
/// it. `score` is the score before the turn and after it. Returns false when
/// the input ended at the turn's prompt.
bool checkTurn(const FuzzConsole& console, int turn, int questionNumber,
               std::size_t& at, int& score) {
  const std::string_view output = console.output();
  if (numberAt(output, at) != turn) {
    fail("a banner shows the wrong turn", output);
  }
  Question question{};
  loadQuestion(questionNumber, question);
  const std::string shownText =
      std::string(kBannerClosing) + question.text + "\n";
  if (output.substr(at, shownText.size()) != shownText) {
    fail("a turn shows a question other than the one drawn", output);
  }
  const std::size_t prompt = output.find(kAnswerPrompt, at);
  if (prompt == std::string_view::npos) {
    fail("a question has no answer prompt", output);
  }
  at = prompt + kAnswerPrompt.size();
  if (output.substr(at) == "\n") return false;

  const int answer = console.lastReadAt(at);
  if (answer < 0) fail("a verdict came before any answer was read", output);
  const bool right = std::tolower(answer) == question.answerLetter();
  const std::string_view verdict = right ? kCorrect : kWrong;
  if (output.substr(at, verdict.size()) != verdict) {
    fail("a verdict disagrees with the catalogue's answer", output);
  }
  at += verdict.size();
  const int written = numberAt(output, at);
  if (!isScore(written)) {
    fail("a score is not a multiple of 25 from 0 to 500", output);
  }
  if (written < score) fail("the score fell", output);
  if (written != score + (right ? kPointsPerQuestion : 0)) {
    fail("the score moved by other than the answer's worth", output);
  }
  if (output.substr(at, kScoreClosing.size()) != kScoreClosing) {
    fail("a score line does not end as it should", output);
  }
  score = written;
  return true;
}

/// Walks the turns of a finished run, checking each question against the
/// draw, each verdict against the catalogue's answer, and each score.
void checkTurns(const FuzzConsole& console, std::int64_t seconds) {
  const std::string_view output = console.output();
  const auto draw = drawnQuestions(seconds);
  int score = 0;
  int answeredTurns = 0;
  std::size_t at = 0;
  for (std::size_t banner = output.find(kBannerOpening);
       banner != std::string_view::npos;
       banner = output.find(kBannerOpening, at)) {
    if (answeredTurns == kTurnCount) {
      fail("more than twenty questions asked", output);
    }
    at = banner + kBannerOpening.size();
    const int questionNumber = draw[static_cast<std::size_t>(answeredTurns)];
    if (!checkTurn(console, answeredTurns + 1, questionNumber, at, score)) {
      return;
    }
    ++answeredTurns;
  }

  if (answeredTurns == kTurnCount) {
    const std::size_t total = output.find(kFinalScoreOpening, at);
    if (total == std::string_view::npos) {
      fail("twenty answers brought no rating", output);
    }
    at = total + kFinalScoreOpening.size();
    if (numberAt(output, at) != score) {
      fail("the rating shows another score than the last turn's", output);
    }
  }
}

PauseResult keyPressed() { return PauseResult::keyPressed(); }

/// `bytes` over and over, until it is longer than `length`: so that keys fall
/// across the end of the console's first read, each at a place of its own.
std::string repeatedPast(std::string_view bytes, int length) {
  std::string repeated;
  if (bytes.empty()) return repeated;
  while (repeated.size() <= static_cast<std::size_t>(length)) {
    repeated += bytes;
  }
  return repeated;
}

/// Reads `bytes` through the program's console, from a file, and checks that
/// it gives one character for every key that the grammar finds in them, one
/// byte at a time as a reader must (each key takes what it accepts, and the
/// byte it refuses begins the next), and that each is its key's first byte.
/// A byte lost or read twice, at the end of the console's buffer or
/// elsewhere, would shift the keys after it.
void checkConsoleKeys(std::string_view bytes) {
  static const int file = fileno(std::tmpfile());
  static std::FILE* const nowhere = std::fopen("/dev/null", "w");
  if (file < 0 || nowhere == nullptr) fail("no file for the console", bytes);
  if (ftruncate(file, 0) != 0 ||
      pwrite(file, bytes.data(), bytes.size(), 0) !=
          static_cast<ssize_t>(bytes.size()) ||
      lseek(file, 0, SEEK_SET) != 0) {
    fail("the console's input could not be written", bytes);
  }
  StdioConsole console(file, nowhere, stderr, keyPressed);
  std::size_t next = 0;
  while (next < bytes.size()) {
    const auto first = static_cast<unsigned char>(bytes[next++]);
    Key key(first);
    while (!key.complete() && next < bytes.size() &&
           key.take(static_cast<unsigned char>(bytes[next]))) {
      ++next;
    }
    if (console.readChar() != first) {
      fail("the console's characters are not the keys' first bytes", bytes);
    }
  }
  if (console.readChar() != Console::kEndOfInput || console.failed()) {
    fail("the console read more keys than the input holds", bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkConsoleKeys(bytes);
  // Filling the buffer costs many times a game, so only one input in
  // kBufferCrossingShare does it, chosen by its first byte.
  if (size > 0 && data[0] % kBufferCrossingShare == 0) {
    checkConsoleKeys(repeatedPast(bytes, StdioConsole::kBufferSize));
  }

  std::uint32_t seconds = 0;
  for (std::size_t i = 0; i < kClockBytes && i < size; ++i) {
    seconds |= static_cast<std::uint32_t>(data[i]) << (CHAR_BIT * i);
  }
  const bool terminalPauses =
      size > kClockBytes && (data[kClockBytes] & 1) != 0;
  const std::size_t inputStart = size < kHeaderBytes ? size : kHeaderBytes;
  const std::string_view input(reinterpret_cast<const char*>(data) + inputStart,
                               size - inputStart);

  const int failingWrite = size > kClockBytes ? data[kClockBytes] >> 1 : 0;
  FuzzConsole console(input, terminalPauses, failingWrite);
  FixedClock clock(static_cast<std::int64_t>(seconds));
  const int status = runGame(console, clock);

  const std::string_view output = console.output();
  // What was written before the failure is cut off anywhere; the rest of
  // the checks are for whole texts.
  if (console.failed()) {
    if (status != kExitConsoleFailed) {
      fail("a game whose output failed ends with a status other than 74",
           output);
    }
    return 0;
  }
  if (output.substr(0, kTitleAndMenu.size()) != kTitleAndMenu) {
    fail("the output does not begin with the title and menu", output);
  }
  if (status != kExitSuccess && status != kExitUnfinished) {
    fail("the status is neither 0 nor 1", output);
  }
  checkTurns(console, static_cast<std::int64_t>(seconds));
  return 0;
}
