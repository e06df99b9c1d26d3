/*
 * Predicts what a game started at a given second asks and prints, and builds the input that plays
 * it. The draw comes first: its question numbers are turned into answer letters or into the
 * expected text. Questions and right letters come from the catalogue, the wording around them from
 * the tests' own constants. Each draw reseeds the process-wide std::rand, so a call made while
 * other code is drawing restarts that code's sequence.
 */
#include "game_script.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

#include "catalogue.h"
#include "memory_console.h"
#include "question.h"

namespace {

Question catalogueEntry(int number) {
  Question question{};
  loadQuestion(number, question);
  return question;
}

}  // namespace

std::array<int, kTurnCount> drawnQuestions(std::int64_t seconds) {
  std::srand(static_cast<unsigned>(seconds));
  std::array<int, kTurnCount> numbers{};
  for (int& number : numbers) {
    // A rand value of 12345 becomes 123 before the remainder is taken, so 12300 to 12399 all pick
    // the same question. Repeated numbers are kept.
    number = (std::rand() / 100) % kQuestionCount + kFirstQuestionNumber;
  }
  return numbers;
}

char rightAnswer(int questionNumber) {
  return static_cast<char>(catalogueEntry(questionNumber).answerLetter());
}

// 'a' is wrong for every entry except those it answers, and these get 'b'.
char wrongAnswer(int questionNumber) {
  return rightAnswer(questionNumber) == 'a' ? 'b' : 'a';
}

std::string answersWithRight(std::int64_t seconds, int rightCount) {
  std::string answers;
  int turn = 0;
  for (const int number : drawnQuestions(seconds)) {
    // Turns count from 0 here: a rightCount of 2 makes turns 0 and 1 right. Zero makes all wrong,
    // kTurnCount or more all right.
    answers += turn++ < rightCount ? rightAnswer(number) : wrongAnswer(number);
  }
  return answers;
}

std::string oneAnswerPerLine(std::string_view answers) {
  std::string lines;
  for (const char answer : answers) (lines += answer) += '\n';
  return lines;
}

std::string wholeGameInput(std::int64_t seconds, int rightCount,
                           std::string_view menuChoice) {
  return std::string(menuChoice) +
         oneAnswerPerLine(answersWithRight(seconds, rightCount));
}

std::string gameStart() {
  return std::string(kGameStartOpening) + std::to_string(kTurnCount) +
         std::string(kGameStartClosing);
}

std::string questionShown(int turn, int questionNumber) {
  const Question q = catalogueEntry(questionNumber);
  return std::string(kBannerOpening) + std::to_string(turn) +
         std::string(kBannerClosing) + q.text + "\na. " + q.choiceA + "\nb. " +
         q.choiceB + "\nc. " + q.choiceC + "\nd. " + q.choiceD + "\n" +
         std::string(kAnswerPrompt);
}

std::string verdict(bool right, int score) {
  return std::string(right ? kCorrect : kWrong) + std::to_string(score) +
         std::string(kScoreClosing);
}

// Relies on kRatings running from the highest threshold down: 300 passes over 450 and 350 and
// stops at 250.
const Rating& ratingFor(int score) {
  for (const Rating& rating : kRatings) {
    if (score >= rating.lowestScore) return rating;
  }
  // Reached only by a score below every threshold, that is, a negative one.
  return kRatings[std::size(kRatings) - 1];
}

std::string ratingText(int score) {
  const Rating& rating = ratingFor(score);
  return std::string(rating.opening) + std::to_string(score) +
         std::string(rating.closing);
}

std::string expectedTurns(std::int64_t seconds, std::string_view answers,
                          int& score) {
  const std::array<int, kTurnCount> numbers = drawnQuestions(seconds);
  std::string output = gameStart() + MemoryConsole::kPauseMark;
  score = 0;
  for (std::size_t turn = 0; turn < numbers.size(); ++turn) {
    output += questionShown(static_cast<int>(turn) + 1, numbers[turn]);
    // With two answers, the third question is still shown before the input ends, so its text stays
    // and only a line break follows, with no verdict.
    if (turn == answers.size()) return output + "\n";
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be. Lowering lets 'A' count as 'a'.
    const auto typed = static_cast<unsigned char>(answers[turn]);
    const bool right = std::tolower(typed) == rightAnswer(numbers[turn]);
    if (right) score += kPointsPerQuestion;
    output += verdict(right, score);
  }
  return output;
}
