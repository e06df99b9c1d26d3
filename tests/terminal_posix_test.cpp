#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console_texts.h"
#include "fixed_clock.h"
#include "game.h"
#include "game_script.h"
#include "stdio_console.h"
#include "terminal.h"

namespace {

PauseResult keyPressed() { return PauseResult::keyPressed(); }

// A pipe left non-blocking, as a program run before may leave standard
// input, is waited on: its writer is only slow, and has not gone.
TEST(TerminalPosixTest, ANonBlockingInputIsWaitedOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
  std::thread slowWriter([writer = ends[1]] {
    for (const char* piece : {"x\n", "\303", "\251p"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto size = static_cast<ssize_t>(std::strlen(piece));
      EXPECT_EQ(write(writer, piece, static_cast<size_t>(size)), size);
    }
    close(writer);
  });
  StdioConsole console(ends[0], stdout, stderr, keyPressed);
  EXPECT_EQ(console.readChar(), 'x');
  EXPECT_EQ(console.readChar(), '\n');
  // The rest of a key is waited for as well.
  EXPECT_EQ(console.readChar(), 0xc3);
  EXPECT_EQ(console.readChar(), 'p');
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_FALSE(console.failed());
  slowWriter.join();
  close(ends[0]);
}

// A pipe whose writing end is non-blocking and holds one page, the least a
// pipe can: every write the reader is not ready for finds it full.
struct NonBlockingPipe {
  NonBlockingPipe() {
    EXPECT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    EXPECT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  }
  ~NonBlockingPipe() {
    for (int end : ends) {
      if (end >= 0) close(end);
    }
  }
  NonBlockingPipe(const NonBlockingPipe&) = delete;
  NonBlockingPipe& operator=(const NonBlockingPipe&) = delete;

  // Reads all until the writing end closes, a little at a time, resting
  // first and between reads.
  std::thread slowReader(std::string& into, std::chrono::milliseconds rest) {
    return std::thread([this, &into, rest] {
      std::this_thread::sleep_for(rest * 50);
      char bytes[512];
      for (;;) {
        std::this_thread::sleep_for(rest);
        pollfd ready{ends[0], POLLIN, 0};
        poll(&ready, 1, -1);
        const ssize_t count = read(ends[0], bytes, sizeof bytes);
        if (count <= 0) break;
        into.append(bytes, static_cast<size_t>(count));
      }
    });
  }

  /// The writing end as a stream, which is then the caller's to close.
  std::FILE* takeWriter() {
    std::FILE* writer = fdopen(ends[1], "w");
    ends[1] = -1;
    return writer;
  }

  int ends[2] = {-1, -1};
};

// Input of `bytes`, from a file.
std::FILE* inputOf(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

std::string contentsOf(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char bytes[4096];
  size_t count;
  while ((count = std::fread(bytes, 1, sizeof bytes, file)) > 0) {
    text.append(bytes, count);
  }
  return text;
}

// Standard output left non-blocking, and a reader slower than the game: the
// game waits for it and plays to its end. Thousands of bad menu keys fill the
// pipe many times over before the game begins.
TEST(TerminalPosixTest, ANonBlockingOutputWithASlowReaderGetsTheWholeGame) {
  const std::string script =
      std::string(2000, 'x') + "\n" + wholeGameInput(kTestSeed, 12, "i\np\n");
  std::FILE* calmInput = inputOf(script);
  std::FILE* calmOutput = std::tmpfile();
  FixedClock calmClock(kTestSeed);
  StdioConsole calm(fileno(calmInput), calmOutput, stderr, keyPressed);
  ASSERT_EQ(runGame(calm, calmClock), kExitSuccess);

  NonBlockingPipe output;
  std::string read;
  std::thread reader = output.slowReader(read, std::chrono::milliseconds(1));
  std::FILE* input = inputOf(script);
  std::FILE* gameOutput = output.takeWriter();
  std::FILE* errors = std::tmpfile();
  FixedClock clock(kTestSeed);
  StdioConsole console(fileno(input), gameOutput, errors, keyPressed);
  EXPECT_EQ(runGame(console, clock), kExitSuccess);
  std::fclose(gameOutput);
  reader.join();
  EXPECT_EQ(read, contentsOf(calmOutput));
  EXPECT_EQ(contentsOf(errors), "");
  for (std::FILE* file : {calmInput, calmOutput, input, errors}) {
    std::fclose(file);
  }
}

// The message of a failure waits for standard error as the game's output
// waits for standard output: a full, non-blocking one loses none of it.
TEST(TerminalPosixTest, AFailureIsToldWholeToAFullNonBlockingErrorStream) {
  NonBlockingPipe errors;
  const std::string filler(8192, '.');
  ssize_t filled = 0;
  while (write(errors.ends[1], filler.data(), filler.size()) > 0) ++filled;
  ASSERT_GT(filled, 0);
  std::string told;
  std::thread reader = errors.slowReader(told, std::chrono::milliseconds(1));
  std::FILE* input = inputOf("p\n");
  // Opened for reading, so that the game's writes to it fail.
  std::FILE* refusingOutput = std::tmpfile();
  const int readOnly = open("/dev/null", O_RDONLY);
  dup2(readOnly, fileno(refusingOutput));
  close(readOnly);
  std::FILE* errorStream = errors.takeWriter();
  StdioConsole console(fileno(input), refusingOutput, errorStream, keyPressed);
  console.write("a. Obiwan");
  console.endLine();
  EXPECT_TRUE(console.failed());
  std::fclose(errorStream);
  reader.join();
  const std::string expected =
      std::string(kOutputFailedMessage) + std::strerror(EBADF) + "\n";
  ASSERT_GE(told.size(), expected.size());
  EXPECT_EQ(told.substr(told.size() - expected.size()), expected);
  EXPECT_EQ(told.find_first_not_of('.'), told.size() - expected.size());
  std::fclose(input);
  std::fclose(refusingOutput);
}

const std::string kPromptLine = std::string(kPausePrompt) + "\n";

// All that can be read from `fd` now, which must be non-blocking or closed
// at its other end.
std::string drain(int fd) {
  std::string text;
  char bytes[256];
  ssize_t count;
  while ((count = read(fd, bytes, sizeof bytes)) > 0) {
    text.append(bytes, static_cast<size_t>(count));
  }
  return text;
}

// The pause reads and writes the descriptors it is given, whatever standard
// input and standard output are. On a pipe it takes no key and leaves the
// input whole.
TEST(TerminalPosixTest, APauseOnGivenPipesWritesItsPromptThereAndReadsNothing) {
  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(write(input[1], "kept", 4), 4);
  close(input[1]);

  const PauseResult result = pauseForKey(input[0], output[1]);
  EXPECT_EQ(result.end, PauseResult::End::kKeyPressed);
  EXPECT_EQ(result.byteAfterKey, PauseResult::kNoByte);
  close(output[1]);
  EXPECT_EQ(drain(output[0]), kPromptLine);
  EXPECT_EQ(drain(input[0]), "kept");
  close(input[0]);
  close(output[0]);
}

// On a terminal that is not the program's own: a key typed on it ends the
// pause, the byte that broke the key is given back, and the terminal is left
// as it was found.
TEST(TerminalPosixTest, APauseOnAGivenTerminalTakesItsKey) {
  const int player = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(player, 0);
  ASSERT_EQ(grantpt(player), 0);
  ASSERT_EQ(unlockpt(player), 0);
  const int terminal = open(ptsname(player), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  int output[2];
  ASSERT_EQ(pipe(output), 0);

  std::thread typist([&] {
    // Typed once the pause holds the terminal, which drops what came before.
    termios now{};
    while (tcgetattr(terminal, &now) == 0 && (now.c_lflag & ICANON) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // é in Latin-1 looks like the start of a longer key, which x breaks.
    EXPECT_EQ(write(player, "\xe9x", 2), 2);
  });
  const PauseResult result = pauseForKey(terminal, output[1]);
  typist.join();

  EXPECT_EQ(result.end, PauseResult::End::kKeyPressed);
  EXPECT_EQ(result.byteAfterKey, 'x');
  close(output[1]);
  EXPECT_EQ(drain(output[0]), kPromptLine);
  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  for (int fd : {terminal, player, output[0]}) close(fd);
}

// A prompt that cannot be written to the given output asks for no key and
// leaves the terminal alone.
TEST(TerminalPosixTest,
     APromptThatCannotBeWrittenToTheGivenOutputWaitsForNoKey) {
  const int player = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(player, 0);
  ASSERT_EQ(grantpt(player), 0);
  ASSERT_EQ(unlockpt(player), 0);
  const int terminal = open(ptsname(player), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  int output[2];
  ASSERT_EQ(pipe(output), 0);

  // A pause that waited after all would wait for ever: release it.
  std::atomic<bool> ended{false};
  std::thread release([&] {
    termios now{};
    while (!ended && tcgetattr(terminal, &now) == 0 &&
           (now.c_lflag & ICANON) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ended) {
      ADD_FAILURE() << "the pause waited for a key";
      EXPECT_EQ(write(player, "k", 1), 1);
    }
  });
  // The reading end cannot be written.
  const PauseResult result = pauseForKey(terminal, output[0]);
  ended = true;
  release.join();
  EXPECT_EQ(result.end, PauseResult::End::kOutputFailed);
  EXPECT_EQ(result.error, EBADF);
  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  for (int fd : {terminal, player, output[0], output[1]}) close(fd);
}

}  // namespace
