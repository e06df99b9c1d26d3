#ifndef PONDEROO_WEB_CONSOLE_H_
#define PONDEROO_WEB_CONSOLE_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "console.h"
#include "line_editor.h"

/// What the page (web/) does for its console: the few calls that cross into
/// its script. web_page.cpp makes them in the browser; a test can stand in.
class Page {
 public:
  /// The game's words, for the terminal and the page's transcript.
  virtual void show(std::string_view text) = 0;
  /// The echo of what the player types, for the terminal only.
  virtual void echo(std::string_view text) = 0;
  /// Waits until the player has typed something, then moves up to `capacity`
  /// bytes of it, as typed, into `buffer` and returns how many: at least one.
  /// The page keeps the rest for the next call.
  virtual std::size_t takeTyped(char* buffer, std::size_t capacity) = 0;
  /// Forgets what the player has typed and no call has taken.
  virtual void dropTyped() = 0;
  /// Shows the answers as buttons, until the next offer, each typing its key
  /// and Enter.
  virtual void offerChoices(std::span<const Choice> choices) = 0;
  /// Shows one button, until the next offer, that types one key.
  virtual void offerAnyKey() = 0;

 protected:
  ~Page() = default;
};

/// The console of the page: a terminal on a web page. The terminal sends the
/// keys as they are pressed, so the console edits the lines itself, as a
/// terminal's line mode would. Its pause is a POSIX terminal's: a prompt,
/// then one key, not echoed. Neither side can fail: the page takes all the
/// output, and the input is what the page hands over.
class WebConsole final : public Console, private Echo {
 public:
  explicit WebConsole(Page& page) : page_(page) {}

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  void offerChoices(std::span<const Choice> choices) override;
  bool pause() override;
  bool failed() const override { return false; }

 private:
  void echo(std::string_view text) override;
  /// Waits until the player types, then gives the keys to the line editor.
  void receive();

  Page& page_;
  LineEditor editor_;
  bool inputEnded_ = false;
};

#endif  // PONDEROO_WEB_CONSOLE_H_
