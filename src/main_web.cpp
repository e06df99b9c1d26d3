#include "game.h"
#include "web_clock.h"
#include "web_console.h"
#include "web_page.h"

int main() {
  BrowserPage page;
  WebConsole console(page);
  WebClock clock;
  const int status = runGame(console, clock);
  BrowserPage::gameOver(status);
  return status;
}
