// Plays whole games in-process with every global allocation function replaced
// by a counting one, and checks that the game asks for no memory at all. This
// binary is separate from the other tests because the replacement applies to
// the whole program.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "fixed_clock.h"
#include "game.h"
#include "game_script.h"
#include "game_texts.h"
#include "memory_console.h"
#include "stdio_console.h"

namespace {

std::atomic<long> allocationCount{0};
std::atomic<long> releaseCount{0};

void* allocate(std::size_t size) {
  ++allocationCount;
  // malloc(0) may return null; operator new must not.
  return std::malloc(size == 0 ? 1 : size);
}

// Over-allocates and keeps malloc's own pointer just below the aligned block,
// which works the same on every platform's C library.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  void* raw = allocate(size + align + sizeof(void*));
  if (raw == nullptr) return nullptr;
  const std::uintptr_t first =
      reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  const std::uintptr_t aligned = (first + align - 1) & ~(align - 1);
  // An address worked out as a number has to become a pointer again.
  void** block =
      reinterpret_cast<void**>(aligned);  // NOLINT(performance-no-int-to-ptr)
  block[-1] = raw;
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  ++releaseCount;
  std::free(block);
}

void releaseAligned(void* block) {
  if (block == nullptr) return;
  release(static_cast<void**>(block)[-1]);
}

void* orThrow(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return orThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return orThrow(allocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& /*tag*/) noexcept {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& /*tag*/) noexcept {
  return allocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept {
  release(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
  release(block);
}
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
  release(block);
}
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept {
  release(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/) noexcept {
  releaseAligned(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/) noexcept {
  releaseAligned(block);
}
void operator delete(void* block, std::size_t /*size*/,
                     std::align_val_t /*alignment*/) noexcept {
  releaseAligned(block);
}
void operator delete[](void* block, std::size_t /*size*/,
                       std::align_val_t /*alignment*/) noexcept {
  releaseAligned(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/,
                     const std::nothrow_t& /*tag*/) noexcept {
  releaseAligned(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*tag*/) noexcept {
  releaseAligned(block);
}

namespace {

constexpr std::int64_t kSeed = kTestSeed;

/// Counts the allocations and releases made while it is alive.
class AllocationWatch {
 public:
  long allocations() const { return allocationCount - allocationsBefore_; }
  long releases() const { return releaseCount - releasesBefore_; }

 private:
  long allocationsBefore_ = allocationCount;
  long releasesBefore_ = releaseCount;
};

// Kept where the optimiser must assume someone reads them, so that the
// allocations the self-check makes cannot be left out.
void* volatile keptBlock;
char volatile keptChar;

/// The answers of a whole game started at kSeed, one a line: all right, or
/// all wrong.
std::string answers(bool right) {
  return oneAnswerPerLine(answersWithRight(kSeed, right ? kTurnCount : 0));
}

struct CountedGame {
  int status;
  long allocations;
  long releases;
};

/// Plays a whole game started at kSeed on `console`, counting what it
/// allocates and releases.
CountedGame playCounting(Console& console) {
  FixedClock clock(kSeed);
  const AllocationWatch watch;
  const int status = runGame(console, clock);
  return {status, watch.allocations(), watch.releases()};
}

TEST(NoHeapTest, TheWatchSeesAllocationsHereAndInTheRunTimeLibrary) {
  // Without this the game's check below could pass only because the
  // replacement functions were never called, as happens when the C++ run-time
  // is a library that does not see them.
  const AllocationWatch watch;
  int* single = new int(1);
  keptBlock = single;
  delete single;
  auto* aligned = new (std::align_val_t{64}) char[3];
  keptBlock = aligned;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
  ::operator delete[](aligned, std::align_val_t{64});
  {
    std::string text(100, 'x');  // allocated inside the run-time library
    keptChar = text[50];
  }
  EXPECT_EQ(watch.allocations(), 3);
  EXPECT_EQ(watch.releases(), 3);
}

TEST(NoHeapTest, WholeGamesAllocateNothing) {
  const std::string rightAnswers = answers(true);
  const std::string wrongAnswers = answers(false);
  struct Case {
    const char* name;
    std::string input;
    int failingPause;
    int status;
    int failingWrite = 0;
  };
  // Every road through the game: each menu choice, each end of input, the
  // highest and lowest ratings.
  const Case cases[] = {
      {"instructions, then every answer right", "i\n" + rightAnswers, 0, 0},
      {"bad choices, then every answer wrong",
       "x\n?\x80\xff\n\np" + wrongAnswers, 0, 0},
      {"answers typed ahead on one line", "P abcdABCDabcdxyz01234", 0, 0},
      {"quit", "Q\n", 0, 0},
      {"end of input at the menu", "\n \t", 0, 0},
      {"end of input mid-game", "p\na\nb\n", 0, 1},
      {"input gone at the instructions' pause", "i\n" + rightAnswers, 1, 1},
      {"input gone at the closing pause", "p\n" + rightAnswers, 2, 0},
      {"output failing mid-game", "p\n" + rightAnswers, 0, 74, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console(c.input, c.failingPause, c.failingWrite);
    const CountedGame game = playCounting(console);

    EXPECT_EQ(game.allocations, 0);
    EXPECT_EQ(game.releases, 0);
    EXPECT_EQ(game.status, c.status);
    EXPECT_EQ(console.output().substr(0, kTitleAndMenu.size()), kTitleAndMenu);
  }
}

PauseResult pauseWithKey() { return PauseResult::keyPressed(); }

TEST(NoHeapTest, AWholeGameOverTheStdioConsoleAllocatesNothing) {
  // The program's own console, over files opened before counting starts.
  std::FILE* input = std::tmpfile();
  std::FILE* output = std::tmpfile();
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  const std::string script = "i\n" + answers(true);
  std::fwrite(script.data(), 1, script.size(), input);
  std::rewind(input);
  MemoryConsole sameGame(script);
  FixedClock sameClock(kSeed);
  runGame(sameGame, sameClock);
  const long expectedLength = static_cast<long>(
      sameGame.output().size() -
      sameGame.pauses() * (sizeof MemoryConsole::kPauseMark - 1));

  StdioConsole console(fileno(input), output, stderr, pauseWithKey);
  const CountedGame game = playCounting(console);

  EXPECT_EQ(game.allocations, 0);
  EXPECT_EQ(game.releases, 0);
  EXPECT_EQ(game.status, 0);
  EXPECT_EQ(std::ftell(output), expectedLength);
  std::fclose(input);
  std::fclose(output);
}

TEST(NoHeapTest, AGameOverTheStdioConsoleWhoseOutputFailsAllocatesNothing) {
  // The files are opened, and the errors' buffer set, before counting starts.
  // The output is a file opened for reading only, so that every write fails.
  const std::string path = testing::TempDir() + "ponderoo_no_heap_refused";
  std::fclose(std::fopen(path.c_str(), "wb"));
  std::FILE* refusingOutput = std::fopen(path.c_str(), "rb");
  std::FILE* input = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(refusingOutput, nullptr);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(errors, nullptr);
  char errorsBuffer[256];
  std::setvbuf(errors, errorsBuffer, _IOFBF, sizeof errorsBuffer);

  StdioConsole console(fileno(input), refusingOutput, errors, pauseWithKey);
  const CountedGame game = playCounting(console);

  EXPECT_EQ(game.allocations, 0);
  EXPECT_EQ(game.releases, 0);
  EXPECT_EQ(game.status, 74);
  EXPECT_GT(std::ftell(errors), 0) << "the failure was not told";
  std::fclose(refusingOutput);
  std::fclose(input);
  std::fclose(errors);
  std::remove(path.c_str());
}

}  // namespace
