#include "catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>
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

// FNV-1a over the entry's question and four choices, each with its
// terminator, so that no text can lend a byte to the next.
std::uint64_t textsDigest(const Question& question) {
  std::uint64_t digest = 0xcbf29ce484222325u;
  for (const char* text : {question.text, question.choiceA, question.choiceB,
                           question.choiceC, question.choiceD}) {
    for (std::size_t i = 0; i <= std::strlen(text); ++i) {
      digest = (digest ^ static_cast<unsigned char>(text[i])) * 0x100000001b3u;
    }
  }
  return digest;
}

// The texts of every entry, held to a digest of each: a copy of the table
// here would be a second table to keep in step, into which an edit to the
// first is readily copied too. A digest fails on any byte of an entry's
// texts, a letter cut off or a trailing blank lost, names the entry, and
// shows what it now reads; a text changed on purpose means updating its
// entry's digest below.
TEST(CatalogueTest, EveryEntrysTextsAreAsRecorded) {
  // Three to a line, as the comments count them.
  // clang-format off
  constexpr std::uint64_t kDigests[] = {
      0x2ed69391f6595e1eu, 0x1f1d84f0512ea0ceu, 0xe3c5cdc9a98491b8u,  // 1 to 3
      0x1670ffa25cf3b237u, 0x7434ad779a567c23u, 0xb14e30abc0c7033fu,  // 4 to 6
      0x5c9dc8a4f72be90bu, 0x6ea451cbf37f1ac1u, 0xbd1c31f241387ca6u,  // 7 to 9
      0x8d416fc1d2528231u, 0xa874f830be520b7fu, 0x4a2089671e7b3cd5u,  // 10 to 12
      0xb29d719b980ba7fcu, 0xe0c0900be8416156u, 0xc8a5dde9139fedf4u,  // 13 to 15
      0xb4d61421d58c3d7fu, 0xb555e6f6b3b383c9u, 0x596a00c70620bf20u,  // 16 to 18
      0x4e2dd9896ab23cdbu, 0xb610e12058ebfe57u, 0x09d7be1a71df6173u,  // 19 to 21
      0xb5628495eaed3af6u, 0x74f7e52285fb776au, 0xe65620c91eb5c8b0u,  // 22 to 24
      0x10e3c7669d094204u, 0x3913e9f95948b9afu, 0x257a4134f26e8a4eu,  // 25 to 27
      0xfd3db2b9b1b69ceau, 0xfdf68bb9e40f6291u, 0x086f917546cbed30u,  // 28 to 30
      0xa6326c6e74a6fa45u, 0x0ed8eae2d8e92199u, 0x53cf14c80ec4dcafu,  // 31 to 33
      0x1ecc7b1c3073105au, 0xe01788bde906012cu, 0x292ae85b85e12960u,  // 34 to 36
      0x1bb50553e1492793u, 0x4bb9f901b5518f88u, 0x6e4ade2fc2ca10e9u,  // 37 to 39
      0x972d7fc3c0533e5fu, 0x6c1eb60dee06b060u, 0x2d37c85784f12607u,  // 40 to 42
      0xd829cfe5073a7fc5u, 0xe0e2b4ba5cd081a2u, 0x449202a7885809d7u,  // 43 to 45
      0x8ee2fcbc0e7f52efu, 0x8b200ee0e47bfbe5u, 0x63347c7e02020312u,  // 46 to 48
      0xa04ee0bd2d17a1dau, 0xb1c696dfff6b4469u, 0x7156ca3e47f44497u,  // 49 to 51
      0xa220c9780bc6d63du, 0x02d5c566ed11a6d5u, 0x900ecb31a6c82deeu,  // 52 to 54
      0x8d6e68f868f53dd0u, 0x463fd3933aeabbb0u, 0xf2edf759bb59850au,  // 55 to 57
      0x5fff1cd848e26a8du, 0x1faf2a9cd7453e25u, 0x567ea1f2ca0e82a3u,  // 58 to 60
      0xdbd10dcb926a0225u, 0xae5941571e3b91cbu, 0x08322f57f3f30cedu,  // 61 to 63
      0x182b4ec8a79ec7f7u, 0x9f14460ce8d1581au, 0xc5888cc63f7f4650u,  // 64 to 66
  };
  // clang-format on
  static_assert(std::size(kDigests) ==
                kLastQuestionNumber - kFirstQuestionNumber + 1);
  for (int number = kFirstQuestionNumber; number <= kLastQuestionNumber;
       ++number) {
    const Question question = loaded(number);
    const std::uint64_t digest = textsDigest(question);
    EXPECT_EQ(digest, kDigests[number - kFirstQuestionNumber])
        << "entry " << number << " now reads \"" << question.text << "\" \""
        << question.choiceA << "\" \"" << question.choiceB << "\" \""
        << question.choiceC << "\" \"" << question.choiceD
        << "\", whose digest is 0x" << std::hex << std::setw(16)
        << std::setfill('0') << digest;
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
