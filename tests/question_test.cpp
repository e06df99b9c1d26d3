#include "question.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memory_console.h"

namespace {

std::string displayed(const Question& question) {
  MemoryConsole console("");
  question.display(console);
  return std::string(console.output());
}

TEST(QuestionTest, DisplayLaysOutQuestionChoicesAndPrompt) {
  struct Case {
    const char* name;
    const char* texts[5];
    const char* expected;
  };
  const Case cases[] = {
      {"four choices",
       {"Who is Lukes real father?", "Jarjar Binks", "Princess Leia", "Obiwan",
        "Darth Vadar"},
       "Who is Lukes real father?\n"
       "a. Jarjar Binks\n"
       "b. Princess Leia\n"
       "c. Obiwan\n"
       "d. Darth Vadar\n"
       "Which one is it?\n"
       ": "},
      {"two choices show the dash",
       {"Of these two which burns more calories?", "Sleeping", "Watching TV",
        "-", "-"},
       "Of these two which burns more calories?\n"
       "a. Sleeping\n"
       "b. Watching TV\n"
       "c. -\n"
       "d. -\n"
       "Which one is it?\n"
       ": "},
      {"a trailing blank is kept",
       {"Who?", "John", "Irving ", "Cutter", "Jeff"},
       "Who?\na. John\nb. Irving \nc. Cutter\nd. Jeff\nWhich one is it?\n: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Question question;
    question.set(c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4],
                 'a', 25);
    EXPECT_EQ(displayed(question), c.expected);
  }
}

TEST(QuestionTest, DisplayEndsEveryLineButThePromptWithAFlush) {
  Question question;
  question.set("Q?", "1", "2", "3", "4", 'a', 25);
  MemoryConsole console("");
  question.display(console);
  // Everything up to the prompt has been pushed out; the prompt waits for the
  // read that follows, which flushes it.
  EXPECT_EQ(console.flushedOutput(),
            "Q?\na. 1\nb. 2\nc. 3\nd. 4\nWhich one is it?\n");
}

TEST(QuestionTest, SetStoresLetterAndPoints) {
  Question question;
  question.set("Q?", "1", "2", "3", "4", 'd', 25);
  EXPECT_EQ(question.answerLetter(), 100);
  EXPECT_EQ(question.points, 25);
}

TEST(QuestionTest, SecondSetLeavesNoTraceOfTheFirst) {
  Question question;
  question.set("A much longer first question?", "Longer choice A",
               "Longer choice B", "Longer choice C", "Longer choice D", 'c',
               25);
  question.set("Short?", "A", "B", "C", "D", 'a', 25);
  EXPECT_EQ(displayed(question),
            "Short?\na. A\nb. B\nc. C\nd. D\nWhich one is it?\n: ");
  EXPECT_EQ(question.answerLetter(), 'a');
  // Not only the shown text: no byte of the old one is left in the fields.
  for (std::size_t i = std::strlen(question.text); i < Question::kTextSize;
       ++i) {
    ASSERT_EQ(question.text[i], '\0') << "at " << i;
  }
}

// The record's fields hold 199 characters of question and 49 of each
// choice; a text longer than that is cut to it, one of that length is kept
// whole.
TEST(QuestionTest, SetCutsTextsThatDoNotFitTheirFields) {
  struct Case {
    const char* name;
    std::size_t textLength;
    std::size_t choiceLength;
    std::size_t keptText;
    std::size_t keptChoice;
  };
  const Case cases[] = {
      {"texts that fill their fields", 199, 49, 199, 49},
      {"one character over", 200, 50, 199, 49},
      {"far over", 230, 80, 199, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text(c.textLength, 'q');
    const std::string a(c.choiceLength, 'a');
    const std::string b(c.choiceLength, 'b');
    const std::string cc(c.choiceLength, 'c');
    const std::string d(c.choiceLength, 'd');
    Question question;
    question.set(text.c_str(), a.c_str(), b.c_str(), cc.c_str(), d.c_str(), 'b',
                 25);
    EXPECT_EQ(std::string(question.text), std::string(c.keptText, 'q'));
    EXPECT_EQ(std::string(question.choiceA), std::string(c.keptChoice, 'a'));
    EXPECT_EQ(std::string(question.choiceB), std::string(c.keptChoice, 'b'));
    EXPECT_EQ(std::string(question.choiceC), std::string(c.keptChoice, 'c'));
    EXPECT_EQ(std::string(question.choiceD), std::string(c.keptChoice, 'd'));
    EXPECT_EQ(question.answer, 'b');
    EXPECT_EQ(question.points, 25);
  }
}

}  // namespace
