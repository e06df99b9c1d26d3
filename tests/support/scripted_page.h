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

/// The page as a test plays it: what the player types, chunk by chunk as the
/// terminal would send it, and everything the console hands the page. When
/// the console waits for more than the script typed, the player ends the
/// input with Ctrl-D, and `whenScriptRunsOut`, if given, is told.
class ScriptedPage final : public Page {
 public:
  explicit ScriptedPage(void (*whenScriptRunsOut)() = nullptr)
      : whenScriptRunsOut_(whenScriptRunsOut) {}

  void typeLater(std::string_view chunk) { typed_.emplace_back(chunk); }
  /// Typed once the page has dropped what came before, as at a pause's
  /// prompt.
  void typeAfterDrop(std::string_view chunk) { afterDrop_.emplace_back(chunk); }

  void show(std::string_view text) override { shown += text; }
  void echo(std::string_view text) override { echoed += text; }
  std::size_t takeTyped(char* buffer, std::size_t capacity) override {
    ++waits;
    if (typed_.empty()) {
      if (whenScriptRunsOut_ != nullptr) whenScriptRunsOut_();
      typed_.emplace_back("\x04");
    }
    std::string& next = typed_.front();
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
  void offerAnyKey() override { offers += "[any key]"; }

  std::string shown;
  std::string echoed;
  std::string offers;
  int waits = 0;

 private:
  void (*whenScriptRunsOut_)();
  std::deque<std::string> typed_;
  std::deque<std::string> afterDrop_;
};

#endif  // PONDEROO_TESTS_SUPPORT_SCRIPTED_PAGE_H_
