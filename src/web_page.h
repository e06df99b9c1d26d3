#ifndef PONDEROO_WEB_PAGE_H_
#define PONDEROO_WEB_PAGE_H_

#include "web_console.h"

/// The page in the browser, through the script that hands itself in as
/// Module.page (web/page.js).
class BrowserPage final : public Page {
 public:
  void show(std::string_view text) override;
  std::size_t takeTyped(char* buffer, std::size_t capacity) override;
  void dropTyped() override;
  void offerChoices(std::span<const Choice> choices) override;
  void offerPause(std::string_view prompt) override;

  /// Tells the page that the game has ended, with the program's status, so
  /// that it can offer another.
  static void gameOver(int status);
};

#endif  // PONDEROO_WEB_PAGE_H_
