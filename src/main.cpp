#include <cstdio>

#include "clock.h"
#include "game.h"
#include "pause.h"
#include "stdio_console.h"

int main() {
  StdioConsole console(stdin, stdout, stderr, pauseForKey);
  SystemClock clock;
  return runGame(console, clock);
}
