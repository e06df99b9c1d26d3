// Writes the texts the game writes, as the tests expect them (game_texts.h),
// and the consoles' own texts (console_texts.h), into a JSON file that the
// system tests read:
//
//   ponderoo_game_texts OUTPUT_FILE
//
// The file is written in binary, so that a Windows build writes the same
// bytes as any other.

#include <cstdio>
#include <string_view>

#include "console_texts.h"
#include "game_texts.h"

namespace {

void writeString(std::FILE* file, std::string_view text) {
  std::fputc('"', file);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      std::fprintf(file, "\\%c", c);
    } else if (byte < 0x20) {
      std::fprintf(file, "\\u%04x", byte);
    } else {
      std::fputc(c, file);
    }
  }
  std::fputc('"', file);
}

void writeMember(std::FILE* file, const char* name, std::string_view text) {
  std::fprintf(file, "  \"%s\": ", name);
  writeString(file, text);
  std::fputs(",\n", file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("{\n", file);
  writeMember(file, "title_and_menu", kTitleAndMenu);
  writeMember(file, "menu_error", kMenuError);
  writeMember(file, "instructions", kInstructions);
  writeMember(file, "game_start_opening", kGameStartOpening);
  writeMember(file, "game_start_closing", kGameStartClosing);
  writeMember(file, "banner_opening", kBannerOpening);
  writeMember(file, "banner_closing", kBannerClosing);
  writeMember(file, "answer_prompt", kAnswerPrompt);
  writeMember(file, "correct", kCorrect);
  writeMember(file, "wrong", kWrong);
  writeMember(file, "score_closing", kScoreClosing);
  writeMember(file, "final_score_opening", kFinalScoreOpening);
  writeMember(file, "pause_prompt", kPausePrompt);
  writeMember(file, "output_failed", kOutputFailedMessage);
  writeMember(file, "input_failed", kInputFailedMessage);
  std::fputs("  \"ratings\": [", file);
  const char* separator = "\n";
  for (const Rating& rating : kRatings) {
    std::fprintf(file, R"(%s    {"lowest_score": %d, "opening": )", separator,
                 rating.lowestScore);
    writeString(file, rating.opening);
    std::fputs(", \"closing\": ", file);
    writeString(file, rating.closing);
    std::fputc('}', file);
    separator = ",\n";
  }
  std::fputs("\n  ]\n}\n", file);
  if (std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
