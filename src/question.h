#ifndef PONDEROO_QUESTION_H_
#define PONDEROO_QUESTION_H_

#include <cstddef>
#include <cstdint>

class Console;

/// One multiple-choice question as the game holds it while it is asked.
/// A plain record of fixed buffers: copying or refilling it never allocates.
struct Question {
  static constexpr std::size_t kTextSize = 200;
  static constexpr std::size_t kChoiceSize = 50;

  /// Copies every text into its field, cutting one that does not fit so that
  /// the terminator always stays inside the field.
  void set(const char* newText, const char* newChoiceA, const char* newChoiceB,
           const char* newChoiceC, const char* newChoiceD, char newAnswer,
           int newPoints);

  /// Writes the question, its four choices and the answer prompt.
  void display(Console& console) const;

  int answerLetter() const { return answer; }

  char text[kTextSize];
  char choiceA[kChoiceSize];
  char choiceB[kChoiceSize];
  char choiceC[kChoiceSize];
  char choiceD[kChoiceSize];
  char answer;
  std::int32_t points;
};

#endif  // PONDEROO_QUESTION_H_
