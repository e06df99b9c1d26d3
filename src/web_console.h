#ifndef PONDEROO_WEB_CONSOLE_H_
#define PONDEROO_WEB_CONSOLE_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "console.h"

/// What the page (web/) does for its console: the few calls that cross into
/// its script. web_page.cpp makes them in the browser; a test can stand in.
class Page {
 public:
  /// The game's words, as written, for the page's text.
  virtual void show(std::string_view text) = 0;
  /// Waits until the player hands something over: a line of the answer
  /// field with its line break, or the key that ended a pause. Moves up to
  /// `capacity` bytes of it into `buffer` and returns how many, never
  /// splitting a character; the page keeps the rest for the next call.
  /// Returns 0 once nothing more can come.
  virtual std::size_t takeTyped(char* buffer, std::size_t capacity) = 0;
  /// Forgets what the player has handed over and no call has taken.
  virtual void dropTyped() = 0;
  /// Shows the answers as buttons, until the next offer, each handing over
  /// its key and a line break.
  virtual void offerChoices(std::span<const Choice> choices) = 0;
  /// Shows the pause's prompt, as words of its own after what the game
  /// said, and one button, until the next offer, that goes on as a key
  /// would.
  virtual void offerPause(std::string_view prompt) = 0;

 protected:
  ~Page() = default;
};

/// The console of the page. The browser's text field edits the line and
/// hands it over whole with its line break, as a terminal's line mode
/// would; the console splits what it is handed into keys. Its pause is a
/// POSIX terminal's: a prompt, then one key, not echoed. Neither side can
/// fail: the page takes all the output, and the input is what the page hands
/// over.
class WebConsole final : public Console {
 public:
  explicit WebConsole(Page& page) : page_(page) {}

  int readChar() override;
  void write(const char* text) override;
  void endLine() override;
  void offerChoices(std::span<const Choice> choices) override;
  bool pause() override;
  bool failed() const override { return false; }

 private:
  /// How much of what the player handed over one wait takes in. The page
  /// keeps the rest for the next.
  static constexpr std::size_t kRoom = 256;

  /// Waits until the page hands something over, and keeps it after what is
  /// left. False once the input has ended.
  bool receive();
  /// Drops all but the rest of the line begun, as a terminal's pause drops
  /// what was typed after the line that the game is reading. A line whose
  /// break has not come, or that goes on past the room, goes too: the page
  /// hands lines over whole, so only one cut short can be unfinished.
  void dropTypedAhead();
  /// Takes the whole key at the start of what is left, and returns its first
  /// byte.
  unsigned char takeKey();

  Page& page_;
  // Room for the line a pause keeps, and what came with its key.
  char typed_[2 * kRoom] = {};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool inputEnded_ = false;
};

#endif  // PONDEROO_WEB_CONSOLE_H_
