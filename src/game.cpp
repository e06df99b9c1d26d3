#include "game.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "catalogue.h"
#include "clock.h"
#include "console.h"
#include "question.h"

namespace {

constexpr char kTitle[] =
    "\t\t\t*** PONDEROO ***\n\n\n\tWelcome to \"Ponderoo\" where you must test "
    "your \nknowledge of all those movies you love oh so much.\n How well "
    "will you do?\n\n";
constexpr char kMenuPrompt[] =
    "Would you like to play the game, read the instructions, or quit? \nP - "
    "play\t I - instructions\t Q - quit\n:";
constexpr char kMenuError[] =
    "Error: Incorrect input, please re-enter your selection\n:";
constexpr char kInstructions[] =
    "\n\nThe objective of this game is to score as many points as possible.  "
    "In order \nto get the points you must answer as many questions right as "
    "possible.  \nAnd now that you have read the instructions lets get "
    "going!!!\n\n\n\n\n";
// The number of questions goes between these two.
constexpr char kGameStartOpening[] =
    "\n\n\n\n\nYou will now have to answer a total of ";
constexpr char kGameStartClosing[] = " questions. Lets see how well you do!\n";
constexpr char kBannerOpening[] = "\n\n*****************QUESTION #";
constexpr char kBannerClosing[] = "*****************";
constexpr char kCorrect[] = "You are correct!\n\nYou now have ";
constexpr char kWrong[] = "How could you get that wrong?!\n\nYou have ";
constexpr char kScoreClosing[] = " points!!! \n\n";

struct Rating {
  int lowestScore;
  const char* opening;
  const char* closing;
};

// Tried from the top; the last row takes every score that is left.
constexpr Rating kRatings[] = {
    {450, "Holy Crap Your Amazing!!! You scored a total of ",
     " points. What more can I say, you truely have devoted your brain to "
     "usless information that should not be known"},
    {350, "You scored a total of ",
     " points. Well i must congradulate you on that wicked ass score. You "
     "truly are amazing, although with this much knowledge im not sure why "
     "you are spending your time playing a game like this when you could be "
     "making millions on \"who wants to be a millionaire\""},
    {250, "You scored a total of ",
     " points. Not bad.  On a flow chart you would be right in the middle.  "
     "Don't have to worry you average.  No better then the next guy. Way to "
     "go!!!"},
    {150, "You scored a total of ",
     " It is sad that you probably tried to get a good score and ended up "
     "with this lame score.  Well maybe you'll get some easy questions next "
     "time."},
    {50, "You scored a total of ",
     " points. Umm.. I dont know if i should bother typing this, with a score "
     "like that you must not even be reading the questions. Or else you "
     "really need to lay off the drugs, cause they aint helping you remember "
     "usless knowledge!!"},
    {0, "Well what can I say, You scored a total of ",
     " points. Im very disappointed in you, seening as you had atleast a 1 in "
     "4 chance when guessing. Well I think you should go have a hard drink to "
     "ease the pain of your unknowledgeable life"},
};

const Rating& ratingFor(int score) {
  for (const Rating& rating : kRatings) {
    if (score >= rating.lowestScore) return rating;
  }
  return kRatings[std::size(kRatings) - 1];
}

bool isWhiteSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// Stores the next character that is not white space in `target`. At end of
/// input it returns false and leaves `target` as it was.
bool readChoice(Console& console, char& target) {
  int c;
  do {
    c = console.readChar();
    if (c == Console::kEndOfInput) return false;
  } while (isWhiteSpace(c));
  target = static_cast<char>(c);
  return true;
}

bool showInstructions(Console& console) {
  console.write(kInstructions);
  return console.pause();
}

/// Writes a turn number or a score, which are never negative. The digits are
/// worked out here rather than by std::to_chars: libc++ 14 keeps that in its
/// library, in one object with the floating-point conversions and the
/// exception support they bring along, all of which a statically linked
/// program would carry.
void writeNumber(Console& console, int number) {
  // Room for every digit of an int and the terminator.
  char digits[std::numeric_limits<int>::digits10 + 2];
  constexpr int kBase = 10;
  char* first = std::end(digits) - 1;
  *first = '\0';
  do {
    *--first = static_cast<char>('0' + number % kBase);
    number /= kBase;
  } while (number != 0);
  console.write(first);
}

/// Ends the run early because the input has ended or the console has failed.
/// At the end of the input, it leaves the shell's prompt on a line of its own
/// and ends with `statusAtEndOfInput`; once the console has failed, it writes
/// nothing more.
int stopEarly(Console& console, int statusAtEndOfInput) {
  if (!console.failed()) console.endLine();
  return console.failed() ? kExitConsoleFailed : statusAtEndOfInput;
}

}  // namespace

int runGame(Console& console, Clock& clock) {
  console.write(kTitle);
  console.write(kMenuPrompt);

  char menuChoice = '\0';
  for (;;) {
    // The player who leaves at the menu has declined to play, as with Q.
    if (!readChoice(console, menuChoice)) {
      return stopEarly(console, kExitSuccess);
    }
    if (menuChoice == 'p' || menuChoice == 'P') break;
    if (menuChoice == 'i' || menuChoice == 'I') {
      if (!showInstructions(console)) {
        return stopEarly(console, kExitUnfinished);
      }
      break;
    }
    if (menuChoice == 'q' || menuChoice == 'Q') return kExitSuccess;
    console.write(kMenuError);
  }

  std::srand(static_cast<unsigned>(clock.now()));
  console.write(kGameStartOpening);
  writeNumber(console, kTurnCount);
  console.write(kGameStartClosing);
  if (!console.pause()) return stopEarly(console, kExitUnfinished);

  int score = 0;
  Question question{};
  for (int turnNumber = 1; turnNumber <= kTurnCount; ++turnNumber) {
    console.write(kBannerOpening);
    writeNumber(console, turnNumber);
    console.write(kBannerClosing);

    const int questionNumber =
        (std::rand() / 100) % kQuestionCount + kFirstQuestionNumber;
    loadQuestion(questionNumber, question);
    console.write("\n");
    question.display(console);

    char answer = '\0';
    if (!readChoice(console, answer)) {
      return stopEarly(console, kExitUnfinished);
    }
    answer =
        static_cast<char>(std::tolower(static_cast<unsigned char>(answer)));
    if (answer == question.answerLetter()) {
      score += question.points;
      console.write(kCorrect);
    } else {
      console.write(kWrong);
    }
    writeNumber(console, score);
    console.write(kScoreClosing);
    console.endLine();
  }

  const Rating& rating = ratingFor(score);
  console.write(rating.opening);
  writeNumber(console, score);
  console.write(rating.closing);
  // The game is over, so a closing pause that finds no key still ends well.
  if (!console.pause()) return stopEarly(console, kExitSuccess);
  return kExitSuccess;
}
