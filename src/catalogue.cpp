/*
 * Holds the quiz's questions as a constant table and hands them out by number. The table is
 * checked while compiling: its length must match the count in the header, and each text and answer
 * letter must pass isValid, so a bad entry stops the build rather than a game. At run time
 * loadQuestion turns a number into a table position and passes that entry's texts, its answer
 * letter and the common point value to the caller's Question. Nothing here changes after
 * compilation, so calls share no state and can come in any order.
 */
#include "catalogue.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "question.h"

namespace {

// One row of the table, kept as pointers to string literals so that the whole table can be a
// compile-time constant. The rows are filled by position, not by field name, so reordering these
// fields would silently move texts between them. Points are not stored here because every entry is
// worth the same.
struct Entry {
  // Must be shorter than Question::kTextSize, which isValid checks through fits.
  const char* text;
  // The four choices stand in the order of their letters, so an entry whose answer is 'b' has its
  // right text in choiceB. None may be null, since fits measures all four; an entry with only two
  // choices puts kDash in the last two.
  const char* choiceA;
  const char* choiceB;
  const char* choiceC;
  const char* choiceD;
  // Lower case, because runGame turns the player's key into lower case before comparing it: a
  // typed 'B' becomes 'b' and matches. An upper-case letter here would fail isValid and stop the
  // build.
  char answer;
};

// Texts that several entries share.
constexpr char kDash[] = "-";  // the missing choices of a two-choice entry
// Offered by three entries, as choice b for rainfall, choice c for the Indian Ocean and choice b
// for state boundaries, so a change of this text shows in all of them.
constexpr char kHawaii[] = "Hawaii";

// Entry n of the catalogue is kEntries[n - 1].
constexpr Entry kEntries[] = {
    {"Who is Lukes real father?", "Jarjar Binks", "Princess Leia", "Obiwan",
     "Darth Vadar", 'd'},
    {"In the film Back to the Future, what kind of flux device makes time "
     "travel possible?",
     "Generator", "Transformer", "Capacitor", "Compressor", 'c'},
    {"In Edward Lear's poem The Owl and the Pussy-cat, what color was their "
     "boat?",
     "Bright red", "Sky blue", "Golden yellow", "Pea-green", 'd'},
    {"In which country did men long make most grocery store decisions, as "
     "women were barred from driving until 2018?",
     "Saudi Arabia", "Sweden", "Canada", "New Zealand", 'a'},
    {"In the American comic strip Dennis the Menace, what is the name of "
     "Dennis's dog?",
     "Ruff", "Snoopy", "Odie", "Lassie", 'a'},
    {"Which gas is the most abundant element in the sun?", "Helium", "Hydrogen",
     "Oxygen", "Nitrogen", 'b'},
    {"Which uses more water (on average)? Washing dishes ... ?", "By hand",
     "In dishwasher", kDash, kDash, 'a'},
    {"To which vegetable family does the leek belong?", "Onion family",
     "Cabbage family", "Carrot family", "Potato family", 'a'},
    {"Which of these is most useful aboard a boat caught in fog?", "A sunshade",
     "A foghorn", "A fishing rod", "A water ski", 'b'},
    {"Which of these balls bounces highest when dropped on a hard stone floor?",
     "A clay ball", "A glass ball", "A lead ball", "A ball of wool", 'b'},
    {"What is the first word of the text of the US Declaration of "
     "Independence?",
     "We", "Whereas", "When", "Liberty", 'c'},
    {"For which 1975 film did George Burns win an Academy Award?", "Oh, God!",
     "The Sunshine Boys", "Going in Style", "18 Again!", 'b'},
    {"In the comic strip \"Cathy\", who does she have an on-again off-again "
     "relationship with?",
     "John", "Irving ", "Cutter", "Jeff", 'b'},
    {"What was the first name of the explorer Captain Cook?", "John", "William",
     "James", "Thomas", 'c'},
    {"Which ocean contains the Mariana Trench?", "Atlantic", "Pacific",
     "Indian", "Arctic", 'b'},
    {"Which villain did both Frank Gorshin and John Astin play in the Batman "
     "TV series?",
     "The Riddler", "The Joker", "The Penguin", "Mr. Freeze", 'a'},
    {"Which die-cast toy cars, among the best-selling toys of the 20th "
     "century, did Mattel launch in 1968?",
     "Matchbox", "Tonka", "Hot Wheels", "Dinky Toys", 'c'},
    {"Which high school do Archie and his friends attend in the comics?",
     "Rydell High", "Sunnydale High", "Riverdale High", "Bayside High", 'c'},
    {"Which fruit did the author Harriet Beecher Stowe grow and promote in "
     "Florida?",
     "Oranges", "Apples", "Bananas", "Grapes", 'a'},
    {"At which university did Ted Kaczynski teach mathematics?", "MIT",
     "Stanford", "Yale", "UC Berkeley", 'd'},
    {"What makes a life vest useful?", "It looks smart", "It is heavy",
     "It keeps you afloat", "It holds snacks", 'c'},
    {"Going by the color of its skin, is a zebra a black or a white animal?",
     "Black, white stripes", "White, black stripes", "Brown, grey stripes",
     "Grey, no stripes", 'a'},
    {"In which year was the Trans-Alaska Pipeline completed?", "1957", "1967",
     "1977", "1987", 'c'},
    {"What is albumen?", "A bone in the ear", "Egg white", "A tree resin",
     "A type of rock", 'b'},
    {"Which drink did Coca-Cola introduce in May 1963 as its fourth product?",
     "TaB", "Fresca", "Diet Coke", "Mello Yello", 'a'},
    {"Who was the first animated character to get a star on the Hollywood Walk "
     "of Fame?",
     "Bugs Bunny", "Woody Woodpecker", "Mickey Mouse", "Snow White", 'c'},
    {"Which of these is not a herb or spice?", "Basil", "Baking soda", "Cumin",
     "Oregano", 'b'},
    {"What is a baby whale called?", "A kid", "A calf", "A foal", "A kitten",
     'b'},
    {"In which city is the headquarters of NATO?", "Brussels", "Geneva",
     "Vienna", "Rome", 'a'},
    {"Which household remedy can soothe sunburn when no aloe is at hand?",
     "Diluted vinegar", "Butter", "Rubbing salt", "A hot bath", 'a'},
    {"By what stage name was Archibald Alexander Leach better known?",
     "Rock Hudson", "John Wayne", "Cary Grant", "Fred Astaire", 'c'},
    {"Which Native American people hold the Black Hills of South Dakota "
     "sacred?",
     "Apache", "Navajo", "Lakota Sioux", "Seminole", 'c'},
    {"Charles Darwin is famous for his theory of what?", "Gravity",
     "Relativity", "Evolution", "Plate tectonics", 'c'},
    {"What name did Notre Dame's Crowley, Layden, Miller and Stuhldreher go "
     "by?",
     "The Steel Curtain", "The Four Horsemen", "The Gashouse Gang",
     "The Four Tops", 'b'},
    {"Which president is said to have wanted interstate highways with straight "
     "stretches usable as airstrips?",
     "Eisenhower", "Lincoln", "Carter", "Reagan", 'a'},
    {"In which country is the port of Latakia?", "Lebanon", "Egypt", "Jordan",
     "Syria", 'd'},
    {"Which two meats usually go into pepperoni?", "Lamb and goat",
     "Chicken and duck", "Pork and beef", "Venison and veal", 'c'},
    {"Who said that a man in the house is worth two in the street?", "Mae West",
     "Greta Garbo", "Groucho Marx", "Oscar Wilde", 'a'},
    {"How many milliliters are in a liter?", "1", "10", "100", "1000", 'd'},
    {"What was the name of the Cisco Kid's sidekick?", "Pancho", "Tonto",
     "Gabby", "Festus", 'a'},
    {"Which 1960s TV series opened by telling viewers there was nothing wrong "
     "with their set?",
     "The Twilight Zone", "Star Trek", "The Outer Limits", "Lost in Space",
     'c'},
    {"What was Kirby Grant's best-known TV role?", "Zorro", "The Lone Ranger",
     "Sky King", "Superman", 'c'},
    {"Which US state has the highest average rainfall?", "Nevada", kHawaii,
     "Washington", "Arizona", 'b'},
    {"Which island group lies in the Indian Ocean?", "Canary Islands",
     "Maldives", kHawaii, "Galapagos", 'b'},
    {"Which planet rotates clockwise, the opposite way to Earth?", "Mars",
     "Jupiter", "Saturn", "Venus", 'd'},
    {"About how long is the average wait at a US doctor's office?",
     "About 2 minutes", "About 2 hours", "About 20 minutes", "About 4 hours",
     'c'},
    {"Which US state has basically no straight-line boundaries?", "Alaska",
     kHawaii, "Colorado", "Wyoming", 'b'},
    {"According to folklore, what should you kiss to get the gift of the gab?",
     "Gibraltar", "The Stone of Scone", "The Blarney Stone", "Plymouth Rock",
     'c'},
    {"Of these which is the largest considering square mileage?",
     "Indian Ocean", "Arctic Ocean", "South China Sea ", "Lake Superior", 'a'},
    {"Which country is known as the Land of the White Eagle?", "Germany",
     "Austria", "Poland", "Portugal", 'c'},
    {"What nationality was the silent film star Mary Pickford by birth?",
     "French", "Canadian", "Australian", "German", 'b'},
    {"What was the name of Hopalong Cassidy's horse?", "Trigger", "Silver",
     "Champion", "Topper", 'd'},
    {"In which year did D. B. Cooper hijack a plane and vanish with the "
     "ransom?",
     "1971", "1959", "1983", "1995", 'a'},
    {"Of these two which burns more calories?", "Sleeping", "Watching TV",
     kDash, kDash, 'a'},
    {"Roughly how many feathers does an average canary have?", "About 200",
     "About 20,000", "About 200,000", "About 2,000", 'd'},
    {"Which is the only New England state named after a place in England?",
     "New Hampshire", "Vermont", "Connecticut", "Massachusetts", 'a'},
    {"On a 1994 trip to what country was Prince Charles sprayed with air "
     "freshener by someone wanting to remove the stink of royalty?",
     "Australia", "New Zealand", "France", "Iceland", 'b'},
    {"How many words are in the best-known version of Lincoln's Gettysburg "
     "Address?",
     "272", "150", "1,500", "4,000", 'a'},
    {"About how many miles of continuous line can an average pencil draw?",
     "Half a mile", "3 miles", "350 miles", "35 miles", 'd'},
    {"Which disaster film starred both Steve McQueen and Paul Newman?",
     "Airport", "The Poseidon Adventure", "The Towering Inferno", "Earthquake",
     'c'},
    {"Cathy Gale, Emma Peel and Linda Thorson's Tara King were sidekicks in "
     "which TV series?",
     "The Saint", "The Prisoner", "The Avengers", "Danger Man", 'c'},
    {"In which century did Casanova live?", "16th century", "18th century",
     "13th century", "20th century", 'b'},
    {"In which year did the violin maker Antonio Stradivari die?", "1537",
     "1637", "1737", "1837", 'c'},
    {"In the popular World War II story, what does \"the whole nine yards\" "
     "refer to?",
     "Fighter ammo belts", "Cement mixer loads", "Kilt fabric", "Ship sails",
     'a'},
    {"In which city is Ghirardelli Square?", "Chicago", "Boston", "Seattle",
     "San Francisco", 'd'},
    {"Which of these birds can fly?", "Penguin", "Puffin", "Ostrich", "Kiwi",
     'b'},
};

// The table's size comes from its rows, so adding or removing one must go together with a change
// of kQuestionCount. The game draws numbers up to that count: with 65 rows and a count of 66,
// number 66 would read kEntries[65], past the end.
static_assert(std::size(kEntries) == kQuestionCount,
              "every question number needs exactly one entry");

// Uses char_traits because its length, unlike strlen, is usable in a constant expression by the
// standard.
constexpr bool fits(const char* text, std::size_t fieldSize) {
  // Strictly less, since the length leaves out the terminating null, which needs a place too: a
  // field of 10 chars takes a text of 9 but not one of 10. The length counts bytes, so a character
  // outside ASCII takes more than one in UTF-8.
  return std::char_traits<char>::length(text) < fieldSize;
}

// The test that the assertion below applies to each row; it has to be constexpr to run there.
constexpr bool isValid(const Entry& entry) {
  // Only form is tested here: the lengths, and a letter from a to d. Whether the letter marks the
  // right choice is up to whoever edits the table.
  return fits(entry.text, Question::kTextSize) &&
         fits(entry.choiceA, Question::kChoiceSize) &&
         fits(entry.choiceB, Question::kChoiceSize) &&
         fits(entry.choiceC, Question::kChoiceSize) &&
         fits(entry.choiceD, Question::kChoiceSize) && entry.answer >= 'a' &&
         entry.answer <= 'd';
}

// The message does not say which row failed, so after an edit look first at the rows just changed.
static_assert(std::all_of(std::begin(kEntries), std::end(kEntries), isValid),
              "every text must fit its field and every answer be a to d");

}  // namespace

// runGame calls this once a turn with the same Question, and the fuzzer calls it with the number
// it expects to have been drawn, to compare the output with the entry. An entry's position is its
// number, so inserting or moving rows changes which question a given seed brings up.
void loadQuestion(int number, Question& question) {
  // Must come before the indexing: number 0 would give index -1, and 67 would give 66, one past
  // the last row. The game's own draw, a remainder by 66 plus 1, stays within 1 to 66.
  if (number < kFirstQuestionNumber || number > kLastQuestionNumber) return;
  // Numbers start at 1 and the array at 0, so number 1 reads kEntries[0] and number 66 reads
  // kEntries[65].
  const Entry& entry = kEntries[number - kFirstQuestionNumber];
  // The five texts are all of one type, so the compiler would not notice two of them swapped; keep
  // the choices in the order a to d, or the answer letter would point at the wrong one.
  question.set(entry.text, entry.choiceA, entry.choiceB, entry.choiceC,
               entry.choiceD, entry.answer, kPointsPerQuestion);
}
