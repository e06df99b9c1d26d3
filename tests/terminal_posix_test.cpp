#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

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

}  // namespace
