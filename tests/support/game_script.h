#ifndef PONDEROO_TESTS_SUPPORT_GAME_SCRIPT_H_
#define PONDEROO_TESTS_SUPPORT_GAME_SCRIPT_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game.h"
#include "game_texts.h"

// The player's side of a game and what the game should answer: which
// questions a game started at a given second asks, which letters answer them
// right, scripted input for a whole game, and the output it should bring.

/// 2025-12-22, midnight UTC: the second the tests start their games at.
constexpr std::int64_t kTestSeed = 1'766'361'600;

/// The catalogue numbers of the questions a game started at `seconds` asks,
/// drawn from this platform's own rand, as the game draws them.
std::array<int, kTurnCount> drawnQuestions(std::int64_t seconds);

/// The letter that answers catalogue entry `questionNumber` right.
char rightAnswer(int questionNumber);
/// Another of the four letters, which answers it wrong.
char wrongAnswer(int questionNumber);

/// The letters that answer a game started at `seconds`: the first
/// `rightCount` right, the rest wrong.
std::string answersWithRight(std::int64_t seconds, int rightCount);
/// `answers`, each on a line of its own.
std::string oneAnswerPerLine(std::string_view answers);
/// A whole game's input: `menuChoice`, then answers to a game started at
/// `seconds`, the first `rightCount` right, one a line.
std::string wholeGameInput(std::int64_t seconds, int rightCount,
                           std::string_view menuChoice = "p\n");

/// The game start's text.
std::string gameStart();
/// Turn `turn`'s banner and catalogue entry `questionNumber`, up to the
/// answer prompt.
std::string questionShown(int turn, int questionNumber);
/// The verdict on an answer and the score after it.
std::string verdict(bool right, int score);
/// The row of kRatings that `score` earns.
const Rating& ratingFor(int score);
/// The closing words for `score`.
std::string ratingText(int score);

/// What the game writes from the game start on, its pause mark included,
/// when the answers it reads are `answers`: at most one a turn, and fewer
/// when the input ends at the next prompt. Sets `score` to the score then.
std::string expectedTurns(std::int64_t seconds, std::string_view answers,
                          int& score);

#endif  // PONDEROO_TESTS_SUPPORT_GAME_SCRIPT_H_
