#include "catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "question.h"

namespace {

Question loaded(int number) {
  Question question;
  question.set("unset", "unset", "unset", "unset", "unset", 'x', 0);
  loadQuestion(number, question);
  return question;
}

// Field by field, whole buffers included, so that bytes behind a terminator
// count too.
bool sameContent(const Question& a, const Question& b) {
  return std::memcmp(a.text, b.text, sizeof a.text) == 0 &&
         std::memcmp(a.choiceA, b.choiceA, sizeof a.choiceA) == 0 &&
         std::memcmp(a.choiceB, b.choiceB, sizeof a.choiceB) == 0 &&
         std::memcmp(a.choiceC, b.choiceC, sizeof a.choiceC) == 0 &&
         std::memcmp(a.choiceD, b.choiceD, sizeof a.choiceD) == 0 &&
         a.answer == b.answer && a.points == b.points;
}

TEST(CatalogueTest, EveryNumberLoadsACompleteEntry) {
  // The answer letters of entries 1 to 66, ten to a line.
  constexpr char kAnswers[] =
      "dcdaabaabb"  // 1 to 10
      "cbbcbaccad"  // 11 to 20
      "cacbacbbaa"  // 21 to 30
      "cccbadcada"  // 31 to 40
      "ccbbdcbcac"  // 41 to 50
      "bdaadabadc"  // 51 to 60
      "cbcadb";     // 61 to 66
  static_assert(sizeof kAnswers - 1 ==
                kLastQuestionNumber - kFirstQuestionNumber + 1);
  std::map<char, int> letters;
  for (int number = kFirstQuestionNumber; number <= kLastQuestionNumber;
       ++number) {
    SCOPED_TRACE(number);
    const Question question = loaded(number);
    EXPECT_STRNE(question.text, "unset");
    for (const char* choice : {question.choiceA, question.choiceB,
                               question.choiceC, question.choiceD}) {
      EXPECT_STRNE(choice, "unset");
      EXPECT_GT(std::strlen(choice), 0u);
    }
    EXPECT_EQ(question.points, kPointsPerQuestion);
    EXPECT_EQ(question.answer, kAnswers[number - kFirstQuestionNumber]);
    ++letters[question.answer];
  }
  const std::map<char, int> expected = {
      {'a', 19}, {'b', 17}, {'c', 20}, {'d', 10}};
  EXPECT_EQ(letters, expected);
}

TEST(CatalogueTest, TellingEntriesAreWordForWord) {
  struct Entry {
    int number;
    const char* texts[5];
    char answer;
  };
  const Entry entries[] = {
      {1,
       {"Who is Lukes real father?", "Jarjar Binks", "Princess Leia", "Obiwan",
        "Darth Vadar"},
       'd'},
      {7,
       {"Which uses more water (on average)? Washing dishes ... ?", "By hand",
        "In dishwasher", "-", "-"},
       'a'},
      {13,
       {"In the comic strip \"Cathy\", who does she have an on-again "
        "off-again relationship with?",
        "John", "Irving ", "Cutter", "Jeff"},
       'b'},
      {39,
       {"How many milliliters are in a liter?", "1", "10", "100", "1000"},
       'd'},
      {49,
       {"Of these which is the largest considering square mileage?",
        "Indian Ocean", "Arctic Ocean", "South China Sea ", "Lake Superior"},
       'a'},
      {54,
       {"Of these two which burns more calories?", "Sleeping", "Watching TV",
        "-", "-"},
       'a'},
      {57,
       {"On a 1994 trip to what country was Prince Charles sprayed with air "
        "freshener by someone wanting to remove the stink of royalty?",
        "Australia", "New Zealand", "France", "Iceland"},
       'b'},
      {66,
       {"Which of these birds can fly?", "Penguin", "Puffin", "Ostrich",
        "Kiwi"},
       'b'},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.number);
    const Question question = loaded(entry.number);
    EXPECT_STREQ(question.text, entry.texts[0]);
    EXPECT_STREQ(question.choiceA, entry.texts[1]);
    EXPECT_STREQ(question.choiceB, entry.texts[2]);
    EXPECT_STREQ(question.choiceC, entry.texts[3]);
    EXPECT_STREQ(question.choiceD, entry.texts[4]);
    EXPECT_EQ(question.answer, entry.answer);
    EXPECT_EQ(question.points, kPointsPerQuestion);
  }
}

TEST(CatalogueTest, OnlyEntriesSevenAndFiftyFourHaveTwoChoices) {
  for (int number = kFirstQuestionNumber; number <= kLastQuestionNumber;
       ++number) {
    SCOPED_TRACE(number);
    const Question question = loaded(number);
    const bool twoChoices = number == 7 || number == 54;
    EXPECT_EQ(std::strcmp(question.choiceC, "-") == 0, twoChoices);
    EXPECT_EQ(std::strcmp(question.choiceD, "-") == 0, twoChoices);
    EXPECT_STRNE(question.choiceA, "-");
    EXPECT_STRNE(question.choiceB, "-");
  }
}

TEST(CatalogueTest, HawaiiIsAChoiceOfItsThreeEntries) {
  for (const int number : {43, 44, 47}) {
    SCOPED_TRACE(number);
    const Question question = loaded(number);
    const std::string choices[] = {question.choiceA, question.choiceB,
                                   question.choiceC, question.choiceD};
    EXPECT_NE(std::find(std::begin(choices), std::end(choices), "Hawaii"),
              std::end(choices));
  }
}

TEST(CatalogueTest, NumbersOutsideTheCatalogueLeaveTheRecordUntouched) {
  const Question before = loaded(13);
  for (const int number : {0, 67, -1, 1000}) {
    SCOPED_TRACE(number);
    Question question = before;
    loadQuestion(number, question);
    EXPECT_TRUE(sameContent(question, before));
  }
}

TEST(CatalogueTest, LoadingOverAnEntryLeavesOnlyTheNewOne) {
  Question question;
  loadQuestion(1, question);
  loadQuestion(66, question);
  Question fresh;
  std::memset(&fresh, 0x55, sizeof fresh);
  loadQuestion(66, fresh);
  EXPECT_STREQ(question.text, "Which of these birds can fly?");
  EXPECT_STREQ(question.choiceD, "Kiwi");
  EXPECT_EQ(question.answerLetter(), 'b');
  // Byte for byte the same as loading 66 into any record: nothing of entry 1
  // is left, not even behind the terminators.
  EXPECT_EQ(std::memcmp(question.text, fresh.text, sizeof question.text), 0);
  EXPECT_EQ(
      std::memcmp(question.choiceD, fresh.choiceD, sizeof question.choiceD), 0);
}

}  // namespace
