#ifndef PONDEROO_GAME_H_
#define PONDEROO_GAME_H_

class Clock;
class Console;

/// The questions one game asks.
constexpr int kTurnCount = 20;

constexpr int kExitSuccess = 0;
/// The input ended before the game did.
constexpr int kExitUnfinished = 1;
/// The output could not be written or the input could not be read (EX_IOERR
/// in BSD's sysexits).
constexpr int kExitConsoleFailed = 74;

/// Plays one run of Ponderoo on `console`, from the title to the closing
/// pause, and returns the program's exit status. The clock seeds the question
/// draw once, when the game starts.
int runGame(Console& console, Clock& clock);

#endif  // PONDEROO_GAME_H_
