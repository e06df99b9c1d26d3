#include "question.h"

#include <cstring>

#include "console.h"

namespace {

// strncpy fills the rest of the field with terminators, so that nothing of a
// longer earlier text survives past the new one.
template <std::size_t N>
void copyText(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

void writeChoice(Console& console, const char* prefix, const char* choice) {
  console.write(prefix);
  console.write(choice);
  console.endLine();
}

}  // namespace

void Question::set(const char* newText, const char* newChoiceA,
                   const char* newChoiceB, const char* newChoiceC,
                   const char* newChoiceD, char newAnswer, int newPoints) {
  copyText(text, newText);
  copyText(choiceA, newChoiceA);
  copyText(choiceB, newChoiceB);
  copyText(choiceC, newChoiceC);
  copyText(choiceD, newChoiceD);
  answer = newAnswer;
  points = newPoints;
}

void Question::display(Console& console) const {
  console.write(text);
  console.write("\n");
  writeChoice(console, "a. ", choiceA);
  writeChoice(console, "b. ", choiceB);
  writeChoice(console, "c. ", choiceC);
  writeChoice(console, "d. ", choiceD);
  console.write("Which one is it?");
  console.endLine();
  console.write(": ");
}
