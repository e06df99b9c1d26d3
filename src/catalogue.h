#ifndef PONDEROO_CATALOGUE_H_
#define PONDEROO_CATALOGUE_H_

struct Question;

/// The entries of the catalogue, numbered from kFirstQuestionNumber on.
constexpr int kQuestionCount = 66;
constexpr int kFirstQuestionNumber = 1;
constexpr int kLastQuestionNumber = kFirstQuestionNumber + kQuestionCount - 1;
/// The points that every entry is worth, which the game scores for a right
/// answer.
constexpr int kPointsPerQuestion = 25;

/// Fills `question` with catalogue entry `number`; a number outside the
/// catalogue leaves it untouched.
void loadQuestion(int number, Question& question);

#endif  // PONDEROO_CATALOGUE_H_
