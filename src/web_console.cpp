#include "web_console.h"

#include <algorithm>
#include <cstring>

#include "console_texts.h"
#include "key.h"

int WebConsole::readChar() {
  if (next_ == end_ && !receive()) return kEndOfInput;
  // One key is one character to the game, however many bytes it sent.
  return takeKey();
}

void WebConsole::write(const char* text) { page_.show(text); }

void WebConsole::endLine() { write("\n"); }

void WebConsole::offerChoices(std::span<const Choice> choices) {
  page_.offerChoices(choices);
}

bool WebConsole::pause() {
  if (inputEnded_) return false;
  // What was handed over before the prompt was not meant for it.
  dropTypedAhead();
  page_.dropTyped();
  page_.offerPause(kPausePrompt);
  const std::size_t kept = end_ - next_;
  if (!receive()) return false;
  // The key is the first of what came, behind the line that was kept;
  // whatever came with it stays for the game.
  next_ = kept;
  takeKey();
  std::memmove(typed_ + kept, typed_ + next_, end_ - next_);
  end_ -= next_ - kept;
  next_ = 0;
  write("\n");
  return true;
}

bool WebConsole::receive() {
  if (inputEnded_) return false;
  std::memmove(typed_, typed_ + next_, end_ - next_);
  end_ -= next_;
  next_ = 0;
  const std::size_t count = page_.takeTyped(typed_ + end_, kRoom);
  if (count == 0) {
    inputEnded_ = true;
    return false;
  }
  end_ += count;
  return true;
}

void WebConsole::dropTypedAhead() {
  char* const begun = typed_ + next_;
  char* const lineEnd = std::find(begun, typed_ + end_, '\n');
  const auto kept = static_cast<std::size_t>(lineEnd - begun) + 1;
  // What is kept leaves room for a whole piece after it.
  end_ = lineEnd != typed_ + end_ && kept <= kRoom ? next_ + kept : next_;
}

unsigned char WebConsole::takeKey() {
  const auto first = static_cast<unsigned char>(typed_[next_++]);
  // The page never splits a character, so a key ends at the latest where
  // what it handed over ends. A line that a pause kept ends with its line
  // break, which ends any key, so no key runs on into what came after it.
  Key key(first);
  while (next_ < end_ && key.take(static_cast<unsigned char>(typed_[next_]))) {
    ++next_;
  }
  return first;
}
