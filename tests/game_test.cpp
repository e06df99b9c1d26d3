/*
 * Plays whole games against an in-memory console with scripted input and a clock stopped at a
 * chosen second, then compares the complete output, the exit status and the counts of pauses and
 * clock readings. The expected text comes from script helpers that draw the questions from a seed,
 * so the clock and the helpers must be given the same one. Most tests go through play(). Those
 * that need a failing write or a look at the console during the run call runGame() themselves.
 */
#include "game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "fixed_clock.h"
#include "game_script.h"
#include "game_texts.h"
#include "memory_console.h"
#include "question.h"

namespace {

// Held as std::string so that the tests can build whole expected outputs with +.
const std::string kTitleAndMenuText(kTitleAndMenu);
const std::string kMenuErrorText(kMenuError);
const std::string kInstructionsText(kInstructions);
const std::string kPause = MemoryConsole::kPauseMark;
constexpr std::int64_t kSeed = kTestSeed;

struct GameRun {
  // What runGame() returned: 0 when the player never started or finished the game, 1 when the
  // input ended before that.
  int status;
  std::string output;
  int pauses;
  int clockReadings;
};

// Runs one game from start to end on a console and clock of its own, so no run sees another's
// input or counts. `failingPause` counts from 1, and 0 lets each pause succeed. The output is
// copied into a string because the console ends with this call.
GameRun play(std::string_view input, std::int64_t seed = kSeed,
             int failingPause = 0) {
  MemoryConsole console(input, failingPause);
  FixedClock clock(seed);
  const int status = runGame(console, clock);
  return {status, std::string(console.output()), console.pauses(),
          clock.readings()};
}

TEST(GameTest, RatingFollowsTheScore) {
  struct Case {
    int correct;
    int score;
    int ratingRow;
  };
  // Each right answer is worth 25 points, and each row of kRatings is tried at its highest and
  // lowest score: 18 right make 450 and still get row 0, 17 make 425 and fall to row 1.
  const Case cases[] = {
      {20, 500, 0}, {18, 450, 0}, {17, 425, 1}, {14, 350, 1},
      {13, 325, 2}, {10, 250, 2}, {9, 225, 3},  {6, 150, 3},
      {5, 125, 4},  {2, 50, 4},   {1, 25, 5},   {0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.correct);
    const std::string answers = answersWithRight(kSeed, c.correct);
    const GameRun run = play("p\n" + oneAnswerPerLine(answers));

    int score = -1;
    const std::string turns = expectedTurns(kSeed, answers, score);
    // Checks the script helpers against the table first, so that a mismatch there is not taken for
    // a fault of the game.
    ASSERT_EQ(score, c.score);
    const Rating& rating = kRatings[c.ratingRow];
    EXPECT_EQ(run.output, kTitleAndMenuText + turns +
                              std::string(rating.opening) +
                              std::to_string(c.score) +
                              std::string(rating.closing) + kPause);
    EXPECT_EQ(run.status, 0);
    // One pause after the game start, one at the close.
    EXPECT_EQ(run.pauses, 2);
    EXPECT_EQ(run.clockReadings, 1);
  }
}

// The ending is spelled out here because RatingFollowsTheScore builds its expectation from
// kRatings and would follow any change to that table. Nine right answers give 225, the top of the
// fourth row.
TEST(GameTest, FourthRatingShowsTheScoreWithoutTheWordPoints) {
  const GameRun run = play("p\n" + answersWithRight(kSeed, 9));
  const std::string ending =
      "You scored a total of 225 It is sad that you probably tried";
  EXPECT_NE(run.output.find(ending), std::string::npos);
}

TEST(GameTest, MenuAnswersEachChoice) {
  // What a run writes when its input ends at the first question: the game start, its pause, the
  // question and a closing line end. Such a run has status 1, as a game was begun.
  const std::string firstPrompt =
      gameStart() + kPause + questionShown(1, drawnQuestions(kSeed)[0]) + "\n";
  struct Case {
    const char* name;
    std::string input;
    std::string afterMenu;  // everything written after the menu prompt
    int status;
    int pauses;
  };
  // The NUL row passes a length, since a string built from the bare literal would stop at the NUL
  // and be empty.
  const Case cases[] = {
      {"q quits at once", "q\np\n", "", 0, 0},
      {"Q quits at once", "Q", "", 0, 0},
      {"end of input declines to play", "", "\n", 0, 0},
      {"end of input after blank lines", "\n \t\r\n", "\n", 0, 0},
      {"p plays", "p\n", firstPrompt, 1, 1},
      {"P plays", "P\n", firstPrompt, 1, 1},
      {"blank lines are skipped", "\n\n \t\v\f\r\n  p\n", firstPrompt, 1, 1},
      {"i shows the instructions once", "i\n",
       kInstructionsText + kPause + firstPrompt, 1, 2},
      {"I shows the instructions once", "I\n",
       kInstructionsText + kPause + firstPrompt, 1, 2},
      {"x and p on one line", "xp\n", kMenuErrorText + firstPrompt, 1, 1},
      {"0 asks again", "0\n", kMenuErrorText + "\n", 0, 0},
      {"each bad character is reported", "0 ?\nz\np",
       kMenuErrorText + kMenuErrorText + kMenuErrorText + firstPrompt, 1, 1},
      {"bytes above 0x7f are bad choices", "\x80\xff\xd0p",
       kMenuErrorText + kMenuErrorText + kMenuErrorText + firstPrompt, 1, 1},
      {"a NUL byte is a bad choice", std::string("\0p", 2),
       kMenuErrorText + firstPrompt, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameRun run = play(c.input);
    EXPECT_EQ(run.output, kTitleAndMenuText + c.afterMenu);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.pauses, c.pauses);
  }
}

TEST(GameTest, AnswersAreReadOneCharacterAtATime) {
  const std::string right = answersWithRight(kSeed, kTurnCount);
  std::string upper;
  for (const char letter : right)
    upper += static_cast<char>(letter - 'a' + 'A');
  struct Case {
    const char* name;
    std::string input;    // after the menu choice
    std::string answers;  // what the game should take as the 20 answers
  };
  // The input follows the "p" directly, with no line end between. Blanks and line breaks use up no
  // turn, but any other character does: "xyz0?!-" spends seven turns and leaves 13 for the rest of
  // `right`.
  const Case cases[] = {
      {"typed ahead on one line", "abc\n" + right.substr(3),
       "abc" + right.substr(3)},
      {"upper case counts", oneAnswerPerLine(upper), upper},
      {"blank lines and blanks are skipped",
       "\n\n  " + right.substr(0, 10) + "\n\t\r\n" + right.substr(10), right},
      {"any other character is wrong", "xyz0?!-" + right.substr(7),
       "xyz0?!-" + right.substr(7)},
      {"bytes above 0x7f are wrong", std::string(kTurnCount, '\xe1'),
       std::string(kTurnCount, '\xe1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameRun run = play("p" + c.input);
    int score = -1;
    const std::string turns = expectedTurns(kSeed, c.answers, score);
    // Only the part up to the last turn is compared, because the rating after it varies with the
    // score.
    ASSERT_EQ(run.output.substr(0, kTitleAndMenu.size() + turns.size()),
              kTitleAndMenuText + turns);
    EXPECT_EQ(run.status, 0);
  }
}

TEST(GameTest, EndOfInputMidGameEndsTheRunUnfinished) {
  const std::string answers = answersWithRight(kSeed, kTurnCount);
  // 19 is the edge: one question is still open, while a twentieth answer would finish the game and
  // give status 0.
  for (const std::size_t answered : {0u, 1u, 5u, 19u}) {
    SCOPED_TRACE(answered);
    const GameRun run =
        play("p\n" + oneAnswerPerLine(answers.substr(0, answered)));
    int score = -1;
    EXPECT_EQ(run.output,
              kTitleAndMenuText +
                  expectedTurns(kSeed, answers.substr(0, answered), score));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.pauses, 1);
  }
}

TEST(GameTest, APauseThatFindsTheInputGoneEndsTheRun) {
  const std::string answers =
      oneAnswerPerLine(answersWithRight(kSeed, kTurnCount));
  int score = -1;
  const std::string wholeGame =
      expectedTurns(kSeed, answersWithRight(kSeed, kTurnCount), score);
  struct Case {
    const char* name;
    std::string input;
    int failingPause;
    std::string afterMenu;
    int status;
  };
  // The answers are still waiting in the input, so a game that ignored the failed pause would play
  // on and write more. A line end stands where the pause mark would be. At the closing pause the
  // game is already over, hence status 0.
  const Case cases[] = {
      {"after the instructions", "i\n" + answers, 1, kInstructionsText + "\n",
       1},
      {"after the game start", "p\n" + answers, 1, gameStart() + "\n", 1},
      {"at the closing pause", "p\n" + answers, 2,
       wholeGame + ratingText(500) + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameRun run = play(c.input, kSeed, c.failingPause);
    EXPECT_EQ(run.output, kTitleAndMenuText + c.afterMenu);
    EXPECT_EQ(run.status, c.status);
  }
}

TEST(GameTest, OutputThatFailsStopsTheGameAtOnce) {
  const std::string answers =
      oneAnswerPerLine(answersWithRight(kSeed, kTurnCount));
  // The output fails at each write in turn: before every read and pause of a
  // whole game, and at the line end that closes a run whose input ended.
  for (const std::string& input : {"i\n" + answers, std::string("p\nab")}) {
    MemoryConsole unfailing(input);
    FixedClock clock(kSeed);
    runGame(unfailing, clock);
    // With no writes counted, the loop below would run zero times and pass without testing
    // anything.
    ASSERT_GT(unfailing.writes(), 0);
    for (int failingWrite = 1; failingWrite <= unfailing.writes();
         ++failingWrite) {
      SCOPED_TRACE(input.substr(0, 4) + ", failing write " +
                   std::to_string(failingWrite));
      MemoryConsole console(input, 0, failingWrite);
      // The same seed draws the same questions, so write number n falls at the same place as in
      // the counting run.
      FixedClock sameClock(kSeed);
      EXPECT_EQ(runGame(console, sameClock), kExitConsoleFailed);
      // One call is allowed, as the game may learn of the failure only through it.
      EXPECT_LE(console.callsAfterOutputFailed(), 1)
          << "the game read on after it was told the output had failed";
    }
  }
}

// Reads the clock and notes how many pauses came before.
class WatchingClock final : public Clock {
 public:
  // Keeps a reference, so the console must outlive the clock.
  explicit WatchingClock(const MemoryConsole& console) : console_(console) {}
  std::int64_t now() override {
    ++readings;
    pausesBeforeReading = console_.pauses();
    return kSeed;
  }
  int readings = 0;
  // Stays -1 if the clock is never read.
  int pausesBeforeReading = -1;

 private:
  const MemoryConsole& console_;
};

TEST(GameTest, ClockSeedsOnceWhenTheGameStarts) {
  struct Case {
    const char* input;
    int pausesBeforeReading;
  };
  // The "i" row shows that the clock is read after the instructions' pause; a reading at program
  // start would give 0 in both rows.
  for (const Case& c : {Case{"p\n", 0}, Case{"i\n", 1}}) {
    SCOPED_TRACE(c.input);
    MemoryConsole console(c.input);
    WatchingClock clock(console);
    runGame(console, clock);
    EXPECT_EQ(clock.readings, 1);
    EXPECT_EQ(clock.pausesBeforeReading, c.pausesBeforeReading);
  }
}

// Both games run in one process, so anything the first left behind that changed the second would
// show.
TEST(GameTest, SameSecondGivesTheSameGame) {
  const std::string input = "p\n" + std::string(kTurnCount, 'a');
  const GameRun first = play(input, kSeed);
  const GameRun second = play(input, kSeed);
  EXPECT_EQ(first.output, second.output);
}

TEST(GameTest, GamesAfter2038AreSeededByTheirSecond) {
  // 2040-01-01, midnight UTC: past the end of 32-bit time, where a 32-bit
  // clock reads -1 and every game would ask the same questions.
  constexpr std::int64_t k2040 = 2'208'988'800;
  const std::string input = "p\n" + std::string(kTurnCount, 'a');
  const GameRun first = play(input, k2040);
  const GameRun later = play(input, k2040 + 3);
  const GameRun stuck = play(input, -1);
  EXPECT_NE(first.output, later.output);
  EXPECT_NE(first.output, stuck.output);
}

TEST(GameTest, AQuestionThatComesTwiceIsScoredEachTime) {
  std::int64_t seed = 0;
  int repeated = 0;
  // Looks for the first seed that draws some question twice; 0 in `repeated` means none found yet.
  for (; seed < 1000 && repeated == 0; ++seed) {
    const std::array<int, kTurnCount> numbers = drawnQuestions(seed);
    for (std::size_t i = 0; i < numbers.size() && repeated == 0; ++i) {
      for (std::size_t j = i + 1; j < numbers.size(); ++j) {
        if (numbers[i] == numbers[j]) repeated = numbers[i];
      }
    }
  }
  ASSERT_NE(repeated, 0) << "no seed below 1000 repeats a question";
  // The loop's ++seed still ran after the find: a repeat at seed 4 leaves 5 here, so step back.
  --seed;
  const GameRun run =
      play("p\n" + oneAnswerPerLine(answersWithRight(seed, kTurnCount)), seed);
  Question entry{};
  loadQuestion(repeated, entry);
  const std::string text = entry.text;
  const std::size_t first = run.output.find(text);
  ASSERT_NE(first, std::string::npos);
  // Searching from one past the first match finds the second showing. The full 500 points then
  // need both to have counted.
  EXPECT_NE(run.output.find(text, first + 1), std::string::npos);
  EXPECT_NE(run.output.find("You scored a total of 500 points."),
            std::string::npos);
}

}  // namespace
