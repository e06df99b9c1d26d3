// Plays the game of the golden transcript in memory and writes its input and
// its output, which tests/transcript holds:
//
//   ponderoo_make_transcript INPUT_FILE OUTPUT_FILE
//
// The game starts at kTestSeed, takes one bad menu key, shows the
// instructions and gets some answers right and the rest wrong. Each pause
// is written as MemoryConsole's mark, where the program shows its prompt.

#include <cstdio>
#include <string>
#include <string_view>

#include "fixed_clock.h"
#include "game.h"
#include "game_script.h"
#include "memory_console.h"

namespace {

constexpr int kRightAnswers = 13;

bool writeFile(const char* path, std::string_view bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT_FILE OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  const std::string input = wholeGameInput(kTestSeed, kRightAnswers, "x\ni\n");
  MemoryConsole console(input);
  FixedClock clock(kTestSeed);
  if (runGame(console, clock) != kExitSuccess) {
    std::fprintf(stderr, "%s: the game did not end well\n", argv[0]);
    return 1;
  }
  if (!writeFile(argv[1], input) || !writeFile(argv[2], console.output())) {
    std::perror(argv[0]);
    return 1;
  }
  return 0;
}
