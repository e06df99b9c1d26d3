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
// reading none twice. The console reads it from memory in pieces of 1 to 16
// bytes, as from a slow pipe, so that keys cross the ends of its reads; and
// one input in 256, chosen by a hash of the whole input, is read repeated
// until it fills the console's buffer, so that keys cross the buffer's end.
//
// A game whose pauses behave as a pipe's and whose output never fails is
// played again through the program's console, reading the input in the same
// pieces, and must end the same way: the game's output is what the game
// wrote, byte for byte, each pause's prompt in its place.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "catalogue.h"
#include "console.h"
#include "fixed_clock.h"
#include "game.h"
#include "game_script.h"
#include "game_texts.h"
#include "key.h"
#include "memory_console.h"
#include "question.h"
#include "stdio_console.h"

namespace {

constexpr std::size_t kClockBytes = 4;
constexpr std::size_t kHeaderBytes = kClockBytes + 1;
constexpr int kHighestScore = kTurnCount * kPointsPerQuestion;

// Everything one game can write, however it goes, fits in this...
constexpr std::size_t kOneGameAllowance = std::size_t{16} * 1024;
// ...and no single input byte can add more than this to it: the longest text
// one byte can cause on its own is the menu's error message.
constexpr std::size_t kAllowancePerByte = 64;
// One input in this many is also read through the console repeated past the
// end of its buffer.
constexpr std::uint32_t kBufferCrossingShare = 256;
// The console's reads of the input from memory take at most this many bytes.
constexpr int kLongestPiece = 16;

[[noreturn]] void fail(const char* why, std::string_view output) {
  std::fprintf(stderr, "game fuzzer: %s\n--- output ---\n%.*s\n--- end ---\n",
               why, static_cast<int>(output.size()), output.data());
  std::abort();
}

/// The last character read while the output was `outputLength` long, or -1
/// when the game read none then.
int lastReadAt(const MemoryConsole& console, std::size_t outputLength) {
  int last = -1;
  for (const MemoryConsole::Read& read : console.readLog()) {
    if (read.outputLength > outputLength) break;
    if (read.outputLength == outputLength) last = read.character;
  }
  return last;
}

/// Whether `output` holds `piece` at `at`.
bool holdsAt(std::string_view output, std::size_t at, std::string_view piece) {
  return at <= output.size() && output.substr(at, piece.size()) == piece;
}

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
bool checkTurn(const MemoryConsole& console, int turn, int questionNumber,
               std::size_t& at, int& score) {
  const std::string_view output = console.output();
  if (numberAt(output, at) != turn) {
    fail("a banner shows the wrong turn", output);
  }
  Question question{};
  loadQuestion(questionNumber, question);
  const std::size_t textAt = at + kBannerClosing.size();
  const std::string_view text = question.text;
  if (!holdsAt(output, at, kBannerClosing) || !holdsAt(output, textAt, text) ||
      !holdsAt(output, textAt + text.size(), "\n")) {
    fail("a turn shows a question other than the one drawn", output);
  }
  const std::size_t prompt = output.find(kAnswerPrompt, at);
  if (prompt == std::string_view::npos) {
    fail("a question has no answer prompt", output);
  }
  at = prompt + kAnswerPrompt.size();
  if (output.substr(at) == "\n") return false;

  const int answer = lastReadAt(console, at);
  if (answer < 0) fail("a verdict came before any answer was read", output);
  const bool right = std::tolower(answer) == question.answerLetter();
  const std::string_view shownVerdict = right ? kCorrect : kWrong;
  if (output.substr(at, shownVerdict.size()) != shownVerdict) {
    fail("a verdict disagrees with the catalogue's answer", output);
  }
  at += shownVerdict.size();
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
void checkTurns(const MemoryConsole& console, std::int64_t seconds) {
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

/// The 32-bit FNV-1a hash of `bytes`.
std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261U;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619U;
  }
  return hash;
}

/// The input that readPiece gives the console, and how far it has read.
struct MemoryInput {
  std::string_view bytes;
  std::size_t next;
  int longestPiece;
};
MemoryInput memoryInput;

/// The console's read (terminal.h's readInput) from memoryInput.
int readPiece(int /*descriptor*/, unsigned char* buffer, int size) {
  const std::size_t count =
      std::min({memoryInput.bytes.size() - memoryInput.next,
                static_cast<std::size_t>(size),
                static_cast<std::size_t>(memoryInput.longestPiece)});
  std::copy_n(memoryInput.bytes.data() + memoryInput.next, count, buffer);
  memoryInput.next += count;
  return static_cast<int>(count);
}

/// Reads `bytes` through the program's console, in pieces of at most
/// `longestPiece` bytes, and checks that it gives one character for every
/// key that the grammar finds in them, one byte at a time as a reader must
/// (each key takes what it accepts, and the byte it refuses begins the next),
/// and that each is its key's first byte. A byte lost or read twice, at the
/// end of a read, of the console's buffer or elsewhere, would shift the keys
/// after it.
void checkConsoleKeys(std::string_view bytes, int longestPiece) {
  static std::FILE* const nowhere = std::fopen("/dev/null", "w");
  if (nowhere == nullptr) fail("no output for the console", bytes);
  memoryInput = {bytes, 0, longestPiece};
  StdioConsole console(0, nowhere, stderr, keyPressed, readPiece);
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

/// Where the program's console writes in a game played through it.
std::string consoleOutput;

int writeToConsoleOutput(int /*descriptor*/, const char* bytes, int count) {
  consoleOutput.append(bytes, static_cast<std::size_t>(count));
  return count;
}

/// A pipe's pause, whose prompt stands where the memory console's mark does.
PauseResult pauseOnPipe() {
  consoleOutput += MemoryConsole::kPauseMark;
  return PauseResult::keyPressed();
}

/// Plays the game again through the program's console, and checks that it
/// writes what the game wrote on `played` and ends with the same status.
void checkPlayedThroughConsole(std::string_view input, int longestPiece,
                               std::int64_t seconds,
                               const MemoryConsole& played, int status) {
  static std::FILE* const output = std::fopen("/dev/null", "w");
  static std::FILE* const errors = std::fopen("/dev/null", "w");
  if (output == nullptr || errors == nullptr) {
    fail("no output for the console", input);
  }
  memoryInput = {input, 0, longestPiece};
  consoleOutput.clear();
  StdioConsole console(0, output, errors, pauseOnPipe, readPiece,
                       writeToConsoleOutput);
  FixedClock clock(seconds);
  const int consoleStatus = runGame(console, clock);
  if (consoleOutput != played.output()) {
    fail("the program's console wrote other than what the game wrote",
         consoleOutput);
  }
  if (consoleStatus != status || console.failed()) {
    fail("the game ends otherwise on the program's console", consoleOutput);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the length of the pieces.
  const int longestPiece =
      size > 0 ? 1 + data[0] * kLongestPiece / (UCHAR_MAX + 1) : kLongestPiece;
  checkConsoleKeys(bytes, longestPiece);
  // Filling the buffer costs many times a game, so only a few inputs do it,
  // chosen by a hash of the whole input: the inputs that fill it reach code
  // that others do not, and a choice by any one byte would have the fuzzer
  // keep that byte in most of what it tries.
  if (fnv1a(bytes) % kBufferCrossingShare == 0) {
    checkConsoleKeys(repeatedPast(bytes, StdioConsole::kBufferSize),
                     StdioConsole::kBufferSize);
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
  // Kept from one input to the next, so that no input allocates them anew
  // or sets up the console's own buffer on the stack.
  static std::optional<MemoryConsole> playedConsole;
  MemoryConsole& console = playedConsole.emplace(input, 0, failingWrite);
  if (terminalPauses) console.takeKeysAtPauses();
  static std::vector<char> outputBuffer;
  static std::vector<MemoryConsole::Read> readLog;
  const std::size_t allowance =
      kOneGameAllowance + kAllowancePerByte * input.size();
  outputBuffer.resize(std::max(outputBuffer.size(), allowance));
  readLog.resize(std::max(readLog.size(), input.size()));
  console.writeInto({outputBuffer.data(), allowance});
  console.logReadsInto(readLog);
  FixedClock clock(static_cast<std::int64_t>(seconds));
  const int status = runGame(console, clock);
  if (console.callsAfterOutputFailed() > 1) {
    fail("the game goes on reading after its output failed", console.output());
  }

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
  if (!terminalPauses && failingWrite == 0) {
    checkPlayedThroughConsole(input, longestPiece,
                              static_cast<std::int64_t>(seconds), console,
                              status);
  }
  return 0;
}
