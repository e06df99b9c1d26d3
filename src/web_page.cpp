// The bridge between the game and its page: the functions that call the
// page's script (web/page.js), which hands them in as Module.page.

#include "web_page.h"

#include <emscripten.h>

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

EM_JS(void, addChoiceOnPage, (int key, const char* text),
      { Module.page.addChoice(String.fromCharCode(key), UTF8ToString(text)); });

EM_JS(void, offerOnPage, (), { Module.page.offer(); });

EM_JS(void, pauseOnPage, (const char* prompt, int length),
      { Module.page.pause(HEAPU8.slice(prompt, prompt + length)); });

EM_JS(void, endOnPage, (int status), { Module.page.gameOver(status); });

int lengthOf(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

void BrowserPage::show(std::string_view text) {
  showOnPage(text.data(), lengthOf(text));
}

std::size_t BrowserPage::takeTyped(char* buffer, std::size_t capacity) {
  return static_cast<std::size_t>(
      waitForTyping(buffer, static_cast<int>(capacity)));
}

void BrowserPage::dropTyped() { dropTypedOnPage(); }

void BrowserPage::offerChoices(std::span<const Choice> choices) {
  for (const Choice& choice : choices) {
    addChoiceOnPage(static_cast<unsigned char>(choice.key), choice.text);
  }
  offerOnPage();
}

void BrowserPage::offerPause(std::string_view prompt) {
  pauseOnPage(prompt.data(), lengthOf(prompt));
}

void BrowserPage::gameOver(int status) { endOnPage(status); }
