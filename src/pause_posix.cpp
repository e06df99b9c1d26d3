#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pause.h"

bool pauseForKey() {
  std::fputs("Press any key to continue . . . ", stdout);
  std::fflush(stdout);

  // With no terminal there is no key to press: piped or redirected input is
  // left whole for the game's own reads.
  bool keyArrived = true;
  termios saved;
  if (isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios keyMode = saved;
    keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keyMode);
    unsigned char key;
    ssize_t count;
    do {
      count = read(STDIN_FILENO, &key, 1);
    } while (count < 0 && errno == EINTR);
    keyArrived = count == 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }

  std::fputs("\n", stdout);
  std::fflush(stdout);
  return keyArrived;
}
