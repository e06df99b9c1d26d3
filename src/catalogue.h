#ifndef PONDEROO_CATALOGUE_H_
#define PONDEROO_CATALOGUE_H_

struct Question;

constexpr int kFirstQuestionNumber = 1;
constexpr int kLastQuestionNumber = 66;
/// The points that every entry is worth.
constexpr int kPointsPerQuestion = 25;

/// Fills `question` with catalogue entry `number`; a number outside the
/// catalogue leaves it untouched.
void loadQuestion(int number, Question& question);

#endif  // PONDEROO_CATALOGUE_H_
