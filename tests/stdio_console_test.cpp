#include "stdio_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string tempPath(const char* name) {
  return testing::TempDir() + "ponderoo_stdio_console_" + name;
}

// What has reached the file itself, past any stream's buffer.
std::string fileContents(const std::string& path) {
  std::string contents;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::getc(file)) != EOF;) contents += static_cast<char>(c);
    std::fclose(file);
  }
  return contents;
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

 private:
  std::string path_;
  std::FILE* file_;
};

bool keyPressed() { return true; }

TEST(StdioConsoleTest, ReadsEveryByteAsUnsignedThenReportsTheEnd) {
  Input input("bytes_in", std::string("a\xff\x80\0", 4));
  BufferedOutput output("bytes_out");
  StdioConsole console(input.get(), output.get(), keyPressed);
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
  StdioConsole console(input.get(), output.get(), keyPressed);
  console.write("Which one is it?");
  console.write(": ");
  EXPECT_EQ(output.onDisk(), "");
  console.readChar();
  EXPECT_EQ(output.onDisk(), "Which one is it?: ");
}

TEST(StdioConsoleTest, EndLineBreaksTheLineAndFlushes) {
  Input input("line_in", "");
  BufferedOutput output("line_out");
  StdioConsole console(input.get(), output.get(), keyPressed);
  console.write("a. Obiwan");
  console.endLine();
  EXPECT_EQ(output.onDisk(), "a. Obiwan\n");
}

// The pause sees what the player sees at the moment it starts.
const BufferedOutput* pausedOutput = nullptr;
std::string seenAtPause;
bool pauseResult = true;
bool recordingPause() {
  seenAtPause = pausedOutput->onDisk();
  return pauseResult;
}

TEST(StdioConsoleTest, PauseComesAfterEverythingWrittenAndPassesOnItsResult) {
  for (const bool result : {true, false}) {
    SCOPED_TRACE(result);
    Input input("pause_in", "");
    BufferedOutput output("pause_out");
    StdioConsole console(input.get(), output.get(), recordingPause);
    pausedOutput = &output;
    pauseResult = result;
    console.write("You scored a total of 500");
    EXPECT_EQ(console.pause(), result);
    EXPECT_EQ(seenAtPause, "You scored a total of 500");
    pausedOutput = nullptr;
  }
}

}  // namespace
