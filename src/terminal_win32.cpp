#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "terminal.h"

// Standard input is in text mode, so the C run-time turns the console's and
// a file's line breaks into one line feed, as its streams would.
int readInput(int descriptor, unsigned char* buffer, int size) {
  return _read(descriptor, buffer, static_cast<unsigned>(size));
}

// The command interpreter's PAUSE inherits the game's standard streams and
// takes its key from the console they are on, so this pause is only ever the
// one of standard input and standard output, whatever it is given.
PauseResult pauseForKey(int /*input*/, int /*output*/) {
  // Keys typed before the prompt was shown were not meant for it: in a
  // console, what the game has not read yet is dropped, so that PAUSE waits
  // for a key pressed after its prompt. A line that the game has already read
  // is in the console's buffer, not the system's, and stays for the game.
  // Piped or redirected input is left whole.
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) != 0) FlushConsoleInputBuffer(input);

  // The command interpreter writes its own prompt and waits for the key. Its
  // status tells nothing the game could act on, and it cannot say whether
  // the input has gone, so the game goes on and finds that out at its next
  // read. The command interpreter is the point here, so its check is off.
  std::system("PAUSE");  // NOLINT(cert-env33-c)
  return PauseResult::keyPressed();
}
