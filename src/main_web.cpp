#include "game.h"
#include "web_clock.h"
#include "web_console.h"

int main() {
  WebConsole console;
  WebClock clock;
  const int status = runGame(console, clock);
  showGameOverOnPage(status);
  return status;
}
