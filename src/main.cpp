#include <cstdio>

#include "game.h"
#include "pause.h"
#include "stdio_console.h"
#include "system_clock.h"

int main() {
  StdioConsole console(stdin, stdout, stderr, pauseForKey);
  SystemClock clock;
  return runGame(console, clock);
}
