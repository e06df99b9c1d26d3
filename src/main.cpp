#include <cstdio>

#include "game.h"
#include "stdio_console.h"
#include "system_clock.h"
#include "terminal.h"

int main() {
  StdioConsole console(kStandardInput, stdout, stderr, [] {
    return pauseForKey(kStandardInput, kStandardOutput);
  });
  SystemClock clock;
  return runGame(console, clock);
}
