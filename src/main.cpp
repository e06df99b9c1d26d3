#include <cstdio>

#include "clock.h"
#include "game.h"
#include "stdio_console.h"
#include "terminal.h"

int main() {
  StdioConsole console(kStandardInput, stdout, stderr, pauseForKey);
  SystemClock clock;
  return runGame(console, clock);
}
