#ifndef PONDEROO_TESTS_SUPPORT_SCRIPTED_PAGE_H_
#define PONDEROO_TESTS_SUPPORT_SCRIPTED_PAGE_H_

#include <algorithm>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "web_console.h"

/// The page as a test plays it: what the player hands over, piece by piece
/// as the page would (a line and its line break, or a pause's key), and
/// everything the console hands the page. The input ends where the script
/// ends it, or when the console waits for more than the script holds; then
/// `whenScriptRunsOut`, if given, is told.
class ScriptedPage final : public Page {
 public:
  explicit ScriptedPage(void (*whenScriptRunsOut)() = nullptr)
      : whenScriptRunsOut_(whenScriptRunsOut) {}

  void typeLater(std::string_view piece) { typed_.emplace_back(piece); }
  /// Ends the input once what came before is taken.
  void endInput() { typed_.emplace_back(); }
  /// Handed over once the page has dropped what came before, as at a
  /// pause's prompt.
  void typeAfterDrop(std::string_view piece) { afterDrop_.emplace_back(piece); }

  void show(std::string_view text) override { shown += text; }
  std::size_t takeTyped(char* buffer, std::size_t capacity) override {
    ++waits;
    if (typed_.empty()) {
      if (whenScriptRunsOut_ != nullptr) whenScriptRunsOut_();
      return 0;
    }
    std::string& next = typed_.front();
    if (next.empty()) return 0;
    const std::size_t count = std::min(capacity, next.size());
    std::copy_n(next.data(), count, buffer);
    next.erase(0, count);
    if (next.empty()) typed_.pop_front();
    return count;
  }
  void dropTyped() override {
    typed_ = std::move(afterDrop_);
    afterDrop_.clear();
    offers += "[drop]";
  }
  void offerChoices(std::span<const Choice> choices) override {
    offers += "[";
    for (const Choice& choice : choices) {
      offers += choice.key;
      offers += choice.text;
    }
    offers += "]";
  }
  void offerPause(std::string_view prompt) override {
    shown += prompt;
    offers += "[pause]";
  }

  std::string shown;
  std::string offers;
  int waits = 0;

 private:
  void (*whenScriptRunsOut_)();
  std::deque<std::string> typed_;
  std::deque<std::string> afterDrop_;
};

#endif  // PONDEROO_TESTS_SUPPORT_SCRIPTED_PAGE_H_
