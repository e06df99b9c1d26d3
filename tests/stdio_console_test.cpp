#include "stdio_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console_texts.h"
#include "fixed_clock.h"
#include "game.h"
#include "game_script.h"
#include "game_texts.h"
#include "scratch_files.h"

namespace {

std::string tempPath(const char* name) {
  const testing::TestInfo* test =
      testing::UnitTest::GetInstance()->current_test_info();
  return scratchPath(std::string(test->test_suite_name()) + "." + test->name(),
                     name);
}

// An output file with a buffer big enough to hold back everything a test
// writes until the console flushes it.
class BufferedOutput {
 public:
  explicit BufferedOutput(const char* name)
      : path_(tempPath(name)), file_(std::fopen(path_.c_str(), "wb")) {
    std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  }
  ~BufferedOutput() {
    std::fclose(file_);
    std::remove(path_.c_str());
  }
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  std::FILE* get() const { return file_; }
  std::string onDisk() const { return fileContents(path_); }

 private:
  std::string path_;
  std::FILE* file_;
  char buffer_[4096];
};

// An input file holding `bytes`.
class Input {
 public:
  Input(const char* name, const std::string& bytes) : path_(tempPath(name)) {
    std::FILE* writer = std::fopen(path_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), writer);
    std::fclose(writer);
    file_ = std::fopen(path_.c_str(), "rb");
  }
  ~Input() {
    std::fclose(file_);
    std::remove(path_.c_str());
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::FILE* get() const { return file_; }
  int descriptor() const { return fileno(file_); }

 private:
  std::string path_;
  std::FILE* file_;
};

constexpr PauseResult kKeyPressed = PauseResult::keyPressed();

PauseResult keyPressed() { return kKeyPressed; }

TEST(StdioConsoleTest, ReadsEveryByteAsUnsignedThenReportsTheEnd) {
  Input input("bytes_in", std::string("a\xff\x80\0", 4));
  BufferedOutput output("bytes_out");
  StdioConsole console(input.descriptor(), output.get(), stderr, keyPressed);
  EXPECT_EQ(console.readChar(), 'a');
  EXPECT_EQ(console.readChar(), 0xff);
  EXPECT_EQ(console.readChar(), 0x80);
  EXPECT_EQ(console.readChar(), 0);
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
}

TEST(StdioConsoleTest, APromptIsOnScreenBeforeTheReadBegins) {
  Input input("prompt_in", "p");
  BufferedOutput output("prompt_out");
  StdioConsole console(input.descriptor(), output.get(), stderr, keyPressed);
  console.write("Which one is it?");
  console.write(": ");
  EXPECT_EQ(output.onDisk(), "");
  console.readChar();
  EXPECT_EQ(output.onDisk(), "Which one is it?: ");
}

TEST(StdioConsoleTest, EndLineBreaksTheLineAndFlushes) {
  Input input("line_in", "");
  BufferedOutput output("line_out");
  StdioConsole console(input.descriptor(), output.get(), stderr, keyPressed);
  console.write("a. Obiwan");
  console.endLine();
  EXPECT_EQ(output.onDisk(), "a. Obiwan\n");
}

// The pause sees what the player sees at the moment it starts.
const BufferedOutput* pausedOutput = nullptr;
std::string seenAtPause;
PauseResult pauseResult = kKeyPressed;
PauseResult recordingPause() {
  seenAtPause = pausedOutput->onDisk();
  return pauseResult;
}

TEST(StdioConsoleTest, PauseComesAfterEverythingWrittenAndPassesOnItsResult) {
  struct Case {
    const char* name;
    PauseResult result;
    bool keyPressed;
    const char* told;  // on standard error
  };
  const Case cases[] = {
      {"a key", kKeyPressed, true, ""},
      {"the end of the input", PauseResult::endOfInput(), false, ""},
      {"a failed read",
       PauseResult::failure(PauseResult::End::kInputFailed, EIO), false,
       kInputFailedMessage},
      {"a prompt that could not be written",
       PauseResult::failure(PauseResult::End::kOutputFailed, ENOSPC), false,
       kOutputFailedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input("pause_in", "a");
    BufferedOutput output("pause_out");
    BufferedOutput errors("pause_errors");
    StdioConsole console(input.descriptor(), output.get(), errors.get(),
                         recordingPause);
    pausedOutput = &output;
    pauseResult = c.result;
    console.write("You scored a total of 500");
    EXPECT_EQ(console.pause(), c.keyPressed);
    EXPECT_EQ(seenAtPause, "You scored a total of 500");
    const bool failure = c.told[0] != '\0';
    EXPECT_EQ(console.failed(), failure);
    EXPECT_EQ(console.readChar(), failure ? Console::kEndOfInput : 'a');
    std::fflush(errors.get());
    EXPECT_EQ(errors.onDisk(),
              failure
                  ? std::string(c.told) + std::strerror(c.result.error) + "\n"
                  : "");
    pausedOutput = nullptr;
  }
}

// The byte that a pause read past its key was typed after whatever the
// console holds from before the pause, so it is read after that.
PauseResult pauseGivingBack() { return PauseResult::keyPressed('b'); }

TEST(StdioConsoleTest, AByteThePauseGivesBackComesAfterWhatWasTypedBefore) {
  Input input("given_back_in", "pac\n");
  BufferedOutput output("given_back_out");
  StdioConsole console(input.descriptor(), output.get(), stderr,
                       pauseGivingBack);
  EXPECT_EQ(console.readChar(), 'p');
  EXPECT_TRUE(console.pause());
  EXPECT_EQ(console.readChar(), 'a');
  EXPECT_EQ(console.readChar(), 'c');
  EXPECT_EQ(console.readChar(), '\n');
  EXPECT_EQ(console.readChar(), 'b');
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
}

// A key that sends several bytes is one character to the game: one menu
// error, one answer. A byte that begins no complete key is one character,
// and the byte that broke it begins the next.
struct PlayedThrough {
  int status;
  std::string output;
};

PlayedThrough playThroughTheConsole(const std::string& script) {
  Input input("keys_in", script);
  BufferedOutput output("keys_out");
  StdioConsole console(input.descriptor(), output.get(), stderr, keyPressed);
  FixedClock clock(kTestSeed);
  const int status = runGame(console, clock);
  return {status, output.onDisk()};
}

int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Octal escapes: \033 is Esc, \303\251 is e-acute in UTF-8, \351 in Latin-1.
TEST(StdioConsoleTest, AKeyOfSeveralBytesIsOneCharacter) {
  struct Case {
    const char* name;
    std::string key;
    int characters;
  };
  const Case cases[] = {
      {"e-acute in UTF-8", "\303\251", 1},
      {"the euro sign", "\342\202\254", 1},
      {"a four-byte character", "\360\237\216\254", 1},
      {"an arrow", "\033[A", 1},
      {"an arrow in application mode", "\033OA", 1},
      {"F5", "\033[15~", 1},
      {"F1 on the Linux console", "\033[[A", 1},
      {"Alt-x", "\033x", 1},
      {"e-acute in Latin-1 and b", "\351b", 2},
      {"a lone continuation byte and b", "\200b", 2},
      {"Esc alone, cut off by the line break", "\033", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayedThrough atMenu = playThroughTheConsole(c.key + "\nq\n");
    EXPECT_EQ(atMenu.status, 0);
    EXPECT_EQ(countOf(atMenu.output, std::string(kMenuError)), c.characters);

    // The input ends after the key's line, at the question after those the
    // key answered.
    const PlayedThrough atAnswer = playThroughTheConsole("p\n" + c.key + "\n");
    EXPECT_EQ(atAnswer.status, kExitUnfinished);
    EXPECT_EQ(countOf(atAnswer.output, std::string(kBannerOpening)),
              c.characters + 1);
  }
}

// Output failures. A console that has seen one reads nothing and pauses
// nothing more, and says why exactly once.

int pausesTaken = 0;
PauseResult countingPause() {
  ++pausesTaken;
  return kKeyPressed;
}

// The tests below the first need a device that is always full; they skip
// where there is none.
std::FILE* openFullDevice() { return std::fopen("/dev/full", "wb"); }

TEST(StdioConsoleTest, AConsoleWhoseWriteFailedDoesNothingMore) {
  Input input("refused_in", "p\n");
  // Opened for reading only, so that every write to it fails.
  Input refusingOutput("refused_out", "");
  BufferedOutput errors("refused_errors");
  pausesTaken = 0;
  StdioConsole console(input.descriptor(), refusingOutput.get(), errors.get(),
                       countingPause);
  console.write("Which one is it?");
  console.endLine();
  EXPECT_TRUE(console.failed());
  console.write(": ");
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_FALSE(console.pause());
  console.endLine();
  EXPECT_EQ(pausesTaken, 0);
  EXPECT_EQ(std::getc(input.get()), 'p') << "the console read after all";
  const std::string told = errors.onDisk();
  EXPECT_TRUE(told.starts_with(kOutputFailedMessage)) << told;
  EXPECT_EQ(told.find('\n'), told.size() - 1) << "not one line: " << told;
}

TEST(StdioConsoleTest, AFailureThatShowsOnlyAtTheFlushIsCaughtThere) {
  struct Case {
    const char* name;
    void (*flush)(StdioConsole&);
  };
  const Case cases[] = {
      {"line end", [](StdioConsole& console) { console.endLine(); }},
      {"read",
       [](StdioConsole& console) {
         EXPECT_EQ(console.readChar(), Console::kEndOfInput);
       }},
      {"pause", [](StdioConsole& console) { EXPECT_FALSE(console.pause()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* full = openFullDevice();
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    char buffer[4096];
    std::setvbuf(full, buffer, _IOFBF, sizeof buffer);
    Input input("full_in", "p\n");
    BufferedOutput errors("full_errors");
    pausesTaken = 0;
    StdioConsole console(input.descriptor(), full, errors.get(), countingPause);
    console.write("a. Obiwan");
    ASSERT_FALSE(console.failed()) << "the buffer did not take the text";
    c.flush(console);
    EXPECT_TRUE(console.failed());
    EXPECT_EQ(pausesTaken, 0);
    EXPECT_EQ(std::getc(input.get()), 'p') << "the console read after all";
    std::fflush(errors.get());
    EXPECT_EQ(errors.onDisk(),
              std::string(kOutputFailedMessage) + std::strerror(ENOSPC) + "\n");
    std::fclose(full);
  }
}

// The platform's pause writes its prompt itself, and some cannot tell that
// it failed; the console finds out from the stream.
std::FILE* promptOutput = nullptr;
PauseResult promptingPause() {
  std::fputs(kPausePrompt, promptOutput);
  std::fflush(promptOutput);
  return kKeyPressed;
}

TEST(StdioConsoleTest, APausePromptThatCannotBeWrittenEndsThePause) {
  std::FILE* full = openFullDevice();
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  Input input("prompt_full_in", "");
  BufferedOutput errors("prompt_full_errors");
  promptOutput = full;
  StdioConsole console(input.descriptor(), full, errors.get(), promptingPause);
  EXPECT_FALSE(console.pause());
  EXPECT_TRUE(console.failed());
  std::fflush(errors.get());
  EXPECT_EQ(errors.onDisk(),
            std::string(kOutputFailedMessage) + std::strerror(ENOSPC) + "\n");
  promptOutput = nullptr;
  std::fclose(full);
}

// The input's buffer: a line longer than it is read whole, and bytes that
// pauses give back find room wherever the game has read, however full the
// buffer was and however many pauses come in a row. Only a console that
// holds a whole buffer unread has no room left.
TEST(StdioConsoleTest, AMenuLineLongerThanTheBufferIsReadWhole) {
  const PlayedThrough played = playThroughTheConsole(
      std::string(StdioConsole::kBufferSize + 4, ' ') + "q\n");
  EXPECT_EQ(played.status, kExitSuccess);
  EXPECT_EQ(countOf(played.output, std::string(kMenuError)), 0);
  EXPECT_EQ(countOf(played.output, std::string(kBannerOpening)), 0);
}

int givenBackSoFar = 0;
PauseResult pauseGivingBackInTurn() {
  return PauseResult::keyPressed('A' + givenBackSoFar++ % 26);
}

TEST(StdioConsoleTest, BytesThePausesGiveBackFindRoomWhereTheGameHasRead) {
  constexpr int kFull = StdioConsole::kBufferSize;
  struct Case {
    const char* name;
    int held;  // bytes of input, all read into the buffer at once
    int read;  // of them, before the pauses
    int pauses;
  };
  const Case cases[] = {
      {"a short line, many pauses", 3, 1, 100},
      {"a full buffer, one read, one pause", kFull, 1, 1},
      {"a full buffer, three read, three pauses", kFull, 3, 3},
      {"a buffer whose end the pauses pass", kFull - 2, 1, 3},
      {"more pauses than room", kFull, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input("many_given_back_in", std::string(c.held, 'x'));
    BufferedOutput output("many_given_back_out");
    givenBackSoFar = 0;
    StdioConsole console(input.descriptor(), output.get(), stderr,
                         pauseGivingBackInTurn);
    for (int i = 0; i < c.read; ++i) ASSERT_EQ(console.readChar(), 'x');
    for (int i = 0; i < c.pauses; ++i) ASSERT_TRUE(console.pause());
    std::string expected(c.held - c.read, 'x');
    const int room = kFull - (c.held - c.read);
    for (int i = 0; i < c.pauses && i < room; ++i)
      expected += static_cast<char>('A' + i % 26);
    std::string read;
    for (int byte = console.readChar(); byte != Console::kEndOfInput;
         byte = console.readChar()) {
      read += static_cast<char>(byte);
    }
    EXPECT_EQ(read, expected);
  }
}

// The game's last line ends before the failed read is told, so that the
// message stands on a line of its own where both go to one place (2>&1).
TEST(StdioConsoleTest, AFailedReadIsToldOnALineOfItsOwn) {
  const std::string path = tempPath("write_only_in");
  std::FILE* writeOnly = std::fopen(path.c_str(), "wb");
  BufferedOutput both("failed_read_both");
  StdioConsole console(fileno(writeOnly), both.get(), both.get(), keyPressed);
  FixedClock clock(kTestSeed);
  EXPECT_EQ(runGame(console, clock), kExitConsoleFailed);
  const std::string shown = both.onDisk();
  const std::string told = std::string(kInputFailedMessage);
  const std::size_t at = shown.find(told);
  ASSERT_NE(at, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(at - 2, 2), ":\n") << shown;
  EXPECT_EQ(shown.find('\n', at), shown.size() - 1) << shown;
  std::fclose(writeOnly);
  std::remove(path.c_str());
}

// Writes that a signal interrupts, or that take only part of what was asked,
// are written on from where they stopped: the player sees every byte once,
// and the game goes on as if nothing happened.
struct WriteTrouble {
  int interruptedCall;  // counting from 1; 0 for none
  int mostBytesAWrite;  // 0 for no limit
};
WriteTrouble writeTrouble;
int writeCalls = 0;
PlayedThrough playWithWrites(const std::string& script, WriteTrouble trouble,
                             std::string& told) {
  Input input("troubled_in", script);
  BufferedOutput output("troubled_out");
  BufferedOutput errors("troubled_errors");
  writeTrouble = trouble;
  writeCalls = 0;
  StdioConsole console(
      input.descriptor(), output.get(), errors.get(), keyPressed, readInput,
      [](int descriptor, const char* bytes, int count) {
        if (++writeCalls == writeTrouble.interruptedCall) {
          errno = EINTR;
          return -1;
        }
        if (writeTrouble.mostBytesAWrite > 0 &&
            count > writeTrouble.mostBytesAWrite) {
          count = writeTrouble.mostBytesAWrite;
        }
        return static_cast<int>(
            ::write(descriptor, bytes, static_cast<std::size_t>(count)));
      });
  FixedClock clock(kTestSeed);
  const int status = runGame(console, clock);
  told = errors.onDisk();
  return {status, output.onDisk()};
}

TEST(StdioConsoleTest, AWriteCutShortIsWrittenOnFromWhereItStopped) {
  const std::string script = "i\np\nabcdabcdabcdabcdabcd\n";
  std::string told;
  const PlayedThrough calm = playWithWrites(script, {0, 0}, told);
  ASSERT_EQ(calm.status, kExitSuccess);
  ASSERT_EQ(told, "");
  struct Case {
    const char* name;
    WriteTrouble trouble;
  };
  const Case cases[] = {
      {"the first write interrupted", {1, 0}},
      {"a later write interrupted", {5, 0}},
      {"the last write interrupted", {-1, 0}},
      {"every write taking 7 bytes at most", {0, 7}},
      {"short writes, one interrupted", {9, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTrouble trouble = c.trouble;
    if (trouble.interruptedCall < 0) {
      // The calm game's count of writes, each of one flush.
      playWithWrites(script, {0, trouble.mostBytesAWrite}, told);
      trouble.interruptedCall = writeCalls;
    }
    const PlayedThrough troubled = playWithWrites(script, trouble, told);
    EXPECT_EQ(troubled.status, calm.status);
    EXPECT_EQ(troubled.output, calm.output);
    EXPECT_EQ(told, "");
  }
}

// The message of a failure is written whole through an interrupted write too.
TEST(StdioConsoleTest, AFailureIsToldThroughAnInterruptedWrite) {
  Input input("told_in", "p\n");
  Input refusingOutput("told_out", "");
  BufferedOutput errors("told_errors");
  writeCalls = 0;
  StdioConsole console(
      input.descriptor(), refusingOutput.get(), errors.get(), keyPressed,
      readInput, [](int descriptor, const char* bytes, int count) {
        // The second call is the message's first.
        if (++writeCalls == 2) {
          errno = EINTR;
          return -1;
        }
        return static_cast<int>(
            ::write(descriptor, bytes, static_cast<std::size_t>(count)));
      });
  console.write("a. Obiwan");
  console.endLine();
  EXPECT_TRUE(console.failed());
  EXPECT_EQ(errors.onDisk(),
            std::string(kOutputFailedMessage) + std::strerror(EBADF) + "\n");
}

// Texts longer than the console's output buffer, after whatever it already
// holds, reach the output whole and in order. The bytes run through every
// value but NUL, so that a piece written twice or taken from beside the text
// shows.
TEST(StdioConsoleTest, TextsLongerThanTheBufferReachTheOutputWhole) {
  constexpr int kRoom = StdioConsole::kOutputBufferSize;
  auto textOf = [](int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(1 + i % 255);
    return text;
  };
  struct Case {
    const char* name;
    int before;  // bytes written first, which the buffer holds
    int length;
  };
  const Case cases[] = {
      {"one byte more than the buffer", 0, kRoom + 1},
      {"twice the buffer and more", 0, 2 * kRoom + 1},
      {"a short text, then more than the room left", 3, 5000},
      {"a buffer all but full, then a long text", kRoom - 1, kRoom + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input("long_in", "");
    BufferedOutput output("long_out");
    StdioConsole console(input.descriptor(), output.get(), stderr, keyPressed);
    const std::string before(static_cast<std::size_t>(c.before), '.');
    const std::string text = textOf(c.length);
    console.write(before.c_str());
    console.write(text.c_str());
    console.endLine();
    EXPECT_FALSE(console.failed());
    EXPECT_EQ(output.onDisk(), before + text + "\n");
  }
}

// A write function that fails every write to the output, and writes to any
// other descriptor, standard error's among them.
int failedOutput = -1;
int outputFailure = 0;  // the errno of the failure, or 0 for a write of none
int failingOnTheOutput(int descriptor, const char* bytes, int count) {
  if (descriptor == failedOutput) {
    if (outputFailure == 0) return 0;
    errno = outputFailure;
    return -1;
  }
  return static_cast<int>(
      ::write(descriptor, bytes, static_cast<std::size_t>(count)));
}

// However long the text, a failing output ends the write, and its reason is
// told once: a write that takes nothing and tells no reason is a full device.
TEST(StdioConsoleTest, AFailingOutputEndsEveryWriteAndIsToldOnce) {
  struct Case {
    const char* name;
    int failure;
    int told;
  };
  const Case cases[] = {
      {"a write that fails", EIO, EIO},
      {"a write that takes nothing", 0, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input("failing_in", "p\n");
    BufferedOutput output("failing_out");
    BufferedOutput errors("failing_errors");
    failedOutput = fileno(output.get());
    outputFailure = c.failure;
    StdioConsole console(input.descriptor(), output.get(), errors.get(),
                         keyPressed, readInput, failingOnTheOutput);
    console.write(
        std::string(std::size_t{3} * StdioConsole::kOutputBufferSize, 'x')
            .c_str());
    console.write("more");
    console.endLine();
    EXPECT_TRUE(console.failed());
    EXPECT_EQ(console.readChar(), Console::kEndOfInput);
    EXPECT_EQ(errors.onDisk(),
              std::string(kOutputFailedMessage) + std::strerror(c.told) + "\n");
    failedOutput = -1;
  }
}

// Input that gives the lead byte of a key and then fails: the read reports
// the failure, not the lead byte.
int readsSoFar = 0;
int leadByteThenFailure(int /*descriptor*/, unsigned char* buffer,
                        int /*size*/) {
  if (readsSoFar++ == 0) {
    buffer[0] = 0xc3;
    return 1;
  }
  errno = EIO;
  return -1;
}

TEST(StdioConsoleTest, AReadThatFailsInsideAKeyGivesNoKey) {
  BufferedOutput output("cut_key_out");
  BufferedOutput errors("cut_key_errors");
  readsSoFar = 0;
  StdioConsole console(kStandardInput, output.get(), errors.get(), keyPressed,
                       leadByteThenFailure);
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_TRUE(console.failed());
  EXPECT_EQ(errors.onDisk(),
            std::string(kInputFailedMessage) + std::strerror(EIO) + "\n");
}

// After the end of the input no key can come: the pause ends at once, and
// asks the platform for none.
TEST(StdioConsoleTest, APauseAfterTheEndOfTheInputEndsAtOnce) {
  Input input("ended_in", "");
  BufferedOutput output("ended_out");
  pausesTaken = 0;
  StdioConsole console(input.descriptor(), output.get(), stderr, countingPause);
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_FALSE(console.pause());
  EXPECT_EQ(pausesTaken, 0);
  EXPECT_FALSE(console.failed());
}

}  // namespace
