#include "web_console.h"

#include "console_texts.h"
#include "key.h"

namespace {

/// How much of what the player typed one wait takes in. The page keeps the
/// rest for the next.
constexpr std::size_t kTypedChunk = 256;

}  // namespace

int WebConsole::readChar() {
  if (inputEnded_) return kEndOfInput;
  for (;;) {
    std::string_view key;
    switch (editor_.takeKey(key)) {
      case LineEditor::Next::kKey:
        // One key is one character to the game, however many bytes it sent.
        return static_cast<unsigned char>(key.front());
      case LineEditor::Next::kEndOfInput:
        inputEnded_ = true;
        return kEndOfInput;
      case LineEditor::Next::kNothingYet:
        receive();
        break;
    }
  }
}

void WebConsole::write(const char* text) { page_.show(text); }

void WebConsole::endLine() { write("\n"); }

void WebConsole::offerChoices(std::span<const Choice> choices) {
  page_.offerChoices(choices);
}

bool WebConsole::pause() {
  // Once the player has ended the input, no key can come.
  if (inputEnded_) return false;
  write(kPausePrompt);
  // Keys typed before the prompt was shown were not meant for it.
  editor_.dropTypedAhead();
  page_.dropTyped();
  page_.offerAnyKey();

  char typed[kTypedChunk];
  const std::size_t count = page_.takeTyped(typed, kTypedChunk);
  Key key(static_cast<unsigned char>(typed[0]));
  std::size_t used = 1;
  while (used < count && key.take(static_cast<unsigned char>(typed[used]))) {
    ++used;
  }
  write("\n");
  // Whatever came after the key was typed after the prompt, for the game.
  editor_.type({typed + used, count - used}, *this);
  return true;
}

void WebConsole::echo(std::string_view text) { page_.echo(text); }

void WebConsole::receive() {
  char typed[kTypedChunk];
  const std::size_t count = page_.takeTyped(typed, kTypedChunk);
  editor_.type({typed, count}, *this);
}
