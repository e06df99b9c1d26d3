// The bridge between the game and its page: the few functions that call the
// page's script (web/page.js), which hands them in as Module.page.

#include "web_console.h"

#include <emscripten.h>

#include <cstring>

#include "console_texts.h"
#include "key.h"

namespace {

// The bodies below are JavaScript, which Emscripten puts in the module's own
// scope, where HEAPU8 is the program's memory. While one awaits, the page
// runs: Asyncify unwinds the game's stack and winds it back once the wait is
// over, so that to the game the read simply blocks.

EM_JS(void, showOnPage, (const char* text, int length),
      { Module.page.show(HEAPU8.slice(text, text + length)); });

EM_ASYNC_JS(int, waitForTyping, (char* buffer, int capacity), {
  const typed = await Module.page.takeTyped(capacity);
  HEAPU8.set(typed, buffer);
  return typed.length;
});

EM_JS(void, dropTypedOnPage, (), { Module.page.dropTyped(); });

EM_JS(void, endOnPage, (int status), { Module.page.gameOver(status); });

/// How much of what the player typed one wait takes in. The page keeps the
/// rest for the next.
constexpr int kTypedChunk = 256;

}  // namespace

int WebConsole::readChar() {
  for (;;) {
    std::string_view key;
    switch (editor_.takeKey(key)) {
      case LineEditor::Next::kKey:
        // One key is one character to the game, however many bytes it sent.
        return static_cast<unsigned char>(key.front());
      case LineEditor::Next::kEndOfInput:
        return kEndOfInput;
      case LineEditor::Next::kNothingYet:
        receive();
        break;
    }
  }
}

void WebConsole::write(const char* text) {
  showOnPage(text, static_cast<int>(std::strlen(text)));
}

void WebConsole::endLine() { write("\n"); }

bool WebConsole::pause() {
  write(kPausePrompt);
  // Keys typed before the prompt was shown were not meant for it.
  editor_.dropTypedAhead();
  dropTypedOnPage();

  char typed[kTypedChunk];
  const int count = waitForTyping(typed, kTypedChunk);
  Key key(static_cast<unsigned char>(typed[0]));
  int used = 1;
  while (used < count && key.take(static_cast<unsigned char>(typed[used]))) {
    ++used;
  }
  write("\n");
  // Whatever came after the key was typed after the prompt, for the game.
  editor_.type({typed + used, static_cast<std::size_t>(count - used)}, *this);
  return true;
}

void WebConsole::echo(std::string_view text) {
  showOnPage(text.data(), static_cast<int>(text.size()));
}

void WebConsole::receive() {
  char typed[kTypedChunk];
  const int count = waitForTyping(typed, kTypedChunk);
  editor_.type({typed, static_cast<std::size_t>(count)}, *this);
}

void showGameOverOnPage(int status) { endOnPage(status); }
