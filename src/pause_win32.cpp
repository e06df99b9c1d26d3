#include <cstdlib>

#include "pause.h"

bool pauseForKey() {
  // The command interpreter writes its own prompt and waits for the key. Its
  // status tells nothing the game could act on, and it cannot say whether
  // the input has gone, so the game goes on and finds that out at its next
  // read.
  std::system("PAUSE");
  return true;
}
