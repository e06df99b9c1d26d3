// Fills a question record with any texts, after a record full of longer
// ones, and shows it.
//
// An input is the question's text and its four choices, each ended by a NUL
// byte (a missing one is empty), then the answer's letter and the points,
// four bytes little endian.
//
// Invariants:
// - Each field holds its text whole when it fits, and otherwise its first
//   bytes: 199 of a question's text, 49 of a choice; the rest of the field
//   is all terminators, so that nothing of the longer text before survives.
// - The answer and the points are the ones given.
// - Shown, the record writes its text, its four lettered choices and the
//   answer prompt, each on its line, and nothing else.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game_texts.h"
#include "memory_console.h"
#include "question.h"

namespace {

// The longest texts a record keeps whole.
constexpr std::size_t kLongestText = 199;
constexpr std::size_t kLongestChoice = 49;
constexpr std::size_t kTexts = 5;

[[noreturn]] void fail(const char* why, std::string_view field) {
  std::fprintf(stderr,
               "question fuzzer: %s\n--- field ---\n%.*s\n--- end ---\n", why,
               static_cast<int>(field.size()), field.data());
  std::abort();
}

/// Checks that `field` holds `text`, cut to `longest` bytes, and terminators
/// after it; returns what it holds.
template <std::size_t N>
std::string_view checkField(const char (&field)[N], const std::string& text,
                            std::size_t longest) {
  const std::string_view kept(field, std::min(text.size(), longest));
  if (kept != std::string_view(text).substr(0, longest)) {
    fail("a field does not hold its text's beginning", kept);
  }
  if (std::any_of(field + kept.size(), field + N,
                  [](char byte) { return byte != '\0'; })) {
    fail("a field keeps bytes past its text", std::string_view(field, N));
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string texts[kTexts];
  std::size_t next = 0;
  for (std::string& text : texts) {
    const std::size_t end = std::min(bytes.find('\0', next), bytes.size());
    text = bytes.substr(next, end - next);
    next = std::min(end + 1, bytes.size());
  }
  const char answer = next < size ? bytes[next++] : 'a';
  std::uint32_t points = 0;
  for (std::size_t i = 0; i < 4 && next < size; ++i) {
    points |= static_cast<std::uint32_t>(data[next++]) << (CHAR_BIT * i);
  }

  Question question{};
  const std::string longer(Question::kTextSize + 1, 'x');
  question.set(longer.c_str(), longer.c_str(), longer.c_str(), longer.c_str(),
               longer.c_str(), 'x', -1);
  question.set(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
               texts[3].c_str(), texts[4].c_str(), answer,
               static_cast<int>(points));
  const std::string_view text =
      checkField(question.text, texts[0], kLongestText);
  const std::string_view choices[] = {
      checkField(question.choiceA, texts[1], kLongestChoice),
      checkField(question.choiceB, texts[2], kLongestChoice),
      checkField(question.choiceC, texts[3], kLongestChoice),
      checkField(question.choiceD, texts[4], kLongestChoice)};
  if (question.answerLetter() != answer ||
      question.points != static_cast<std::int32_t>(points)) {
    fail("the answer or the points are not the ones given", "");
  }

  // Kept from one input to the next, so that no input sets up its buffer.
  static std::optional<MemoryConsole> shownOn;
  MemoryConsole& console = shownOn.emplace("");
  question.display(console);
  std::string shown(text);
  shown += '\n';
  const char letters[] = {'a', 'b', 'c', 'd'};
  for (std::size_t i = 0; i < 4; ++i) {
    (((shown += letters[i]) += ". ") += choices[i]) += '\n';
  }
  shown += kAnswerPrompt;
  if (console.output() != shown) {
    fail("the question is shown otherwise", console.output());
  }
  return 0;
}
