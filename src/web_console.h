#ifndef PONDEROO_WEB_CONSOLE_H_
#define PONDEROO_WEB_CONSOLE_H_

#include <string_view>

#include "console.h"
#include "line_editor.h"

/// The console of the page (web/): a terminal on a web page, reached through
/// the page's script. The terminal sends the keys as they are pressed, so
/// the console edits the lines itself, as a terminal's line mode would. Its
/// pause is a POSIX terminal's: a prompt, then one key, not echoed. Neither
/// side can fail: the page takes all the output, and the input is what the
/// page hands over.
class WebConsole final : public Console, private Echo {
 public:
  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  bool pause() override;
  bool failed() const override { return false; }

 private:
  void echo(std::string_view text) override;
  /// Waits until the player types, then gives the keys to the line editor.
  void receive();

  LineEditor editor_;
};

/// Tells the page that the game has ended, with the program's status, so
/// that it can offer another.
void showGameOverOnPage(int status);

#endif  // PONDEROO_WEB_CONSOLE_H_
