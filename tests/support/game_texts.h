#ifndef PONDEROO_TESTS_SUPPORT_GAME_TEXTS_H_
#define PONDEROO_TESTS_SUPPORT_GAME_TEXTS_H_

#include <string_view>

// What the game writes, byte for byte, as the tests expect it. The tests
// compare the game's output with these rather than with the game's own
// constants, so that a text changed by mistake fails them. The texts that
// depend on the game's numbers or its draw are put together in
// game_script.h.

constexpr std::string_view kTitleAndMenu =
    "\t\t\t*** PONDEROO ***\n\n\n"
    "\tWelcome to \"Ponderoo\" where you must test your \n"
    "knowledge of all those movies you love oh so much.\n"
    " How well will you do?\n\n"
    "Would you like to play the game, read the instructions, or quit? \n"
    "P - play\t I - instructions\t Q - quit\n"
    ":";
constexpr std::string_view kMenuError =
    "Error: Incorrect input, please re-enter your selection\n:";
constexpr std::string_view kInstructions =
    "\n\nThe objective of this game is to score as many points as possible.  "
    "In order \n"
    "to get the points you must answer as many questions right as possible.  "
    "\n"
    "And now that you have read the instructions lets get going!!!\n\n\n\n\n";
/// The game start names the number of questions between these two.
constexpr std::string_view kGameStartOpening =
    "\n\n\n\n\nYou will now have to answer a total of ";
constexpr std::string_view kGameStartClosing =
    " questions. Lets see how well you do!\n";

/// A turn's banner, with the turn's number between these two.
constexpr std::string_view kBannerOpening = "\n\n*****************QUESTION #";
constexpr std::string_view kBannerClosing = "*****************\n";
constexpr std::string_view kAnswerPrompt = "Which one is it?\n: ";

/// The verdict on an answer, followed by the score and kScoreClosing.
constexpr std::string_view kCorrect = "You are correct!\n\nYou now have ";
constexpr std::string_view kWrong =
    "How could you get that wrong?!\n\nYou have ";
constexpr std::string_view kScoreClosing = " points!!! \n\n\n";

/// What every rating says just before the final score.
constexpr std::string_view kFinalScoreOpening = "scored a total of ";

/// The closing words, for the scores from `lowestScore` up to the row above;
/// the final score goes between `opening` and `closing`.
// cppcheck reads this header alone, where nothing reads the members.
struct Rating {
  // cppcheck-suppress unusedStructMember
  int lowestScore;
  // cppcheck-suppress unusedStructMember
  std::string_view opening;
  // cppcheck-suppress unusedStructMember
  std::string_view closing;
};

constexpr Rating kRatings[] = {
    {450, "Holy Crap Your Amazing!!! You scored a total of ",
     " points. What more can I say, you truely have devoted your brain to "
     "usless information that should not be known"},
    {350, "You scored a total of ",
     " points. Well i must congradulate you on that wicked ass score. You "
     "truly are amazing, although with this much knowledge im not sure why you "
     "are spending your time playing a game like this when you could be making "
     "millions on \"who wants to be a millionaire\""},
    {250, "You scored a total of ",
     " points. Not bad.  On a flow chart you would be right in the middle.  "
     "Don't have to worry you average.  No better then the next guy. Way to "
     "go!!!"},
    {150, "You scored a total of ",
     " It is sad that you probably tried to get a good score and ended up with "
     "this lame score.  Well maybe you'll get some easy questions next time."},
    {50, "You scored a total of ",
     " points. Umm.. I dont know if i should bother typing this, with a score "
     "like that you must not even be reading the questions. Or else you really "
     "need to lay off the drugs, cause they aint helping you remember usless "
     "knowledge!!"},
    {0, "Well what can I say, You scored a total of ",
     " points. Im very disappointed in you, seening as you had atleast a 1 in "
     "4 chance when guessing. Well I think you should go have a hard drink to "
     "ease the pain of your unknowledgeable life"},
};

/// The consoles' own texts (src/console_texts.h), which every console and
/// test takes from there, as the README and the manual page quote them.
constexpr std::string_view kExpectedPausePrompt =
    "Press any key to continue . . . ";
constexpr std::string_view kExpectedOutputFailedMessage =
    "ponderoo: cannot write to standard output: ";
constexpr std::string_view kExpectedInputFailedMessage =
    "ponderoo: cannot read standard input: ";

#endif  // PONDEROO_TESTS_SUPPORT_GAME_TEXTS_H_
