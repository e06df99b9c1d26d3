#include "web_console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console_texts.h"
#include "scripted_page.h"

namespace {

void failWhenScriptRunsOut() {
  ADD_FAILURE() << "the console waited for more than the player typed";
}

std::string readLine(WebConsole& console) {
  std::string line;
  for (int c = console.readChar(); c != Console::kEndOfInput;
       c = console.readChar()) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return line;
}

TEST(WebConsoleTest, ALineIsReadOnceEnterEndsIt) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  page.typeLater("b");
  page.typeLater("x\x7f");  // Backspace takes the x back
  page.typeLater("\r");
  EXPECT_EQ(readLine(console), "b\n");
  EXPECT_EQ(page.waits, 3);
  // The echo is the terminal's, not the game's words.
  EXPECT_EQ(page.shown, "");
  EXPECT_NE(page.echoed.find('b'), std::string::npos);
}

TEST(WebConsoleTest, WritesAndLineEndsAreShown) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  console.write("Which one is it?");
  console.endLine();
  EXPECT_EQ(page.shown, "Which one is it?\n");
  EXPECT_EQ(page.echoed, "");
}

TEST(WebConsoleTest, ChoicesReachThePageAsOffered) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  const Choice choices[] = {{'a', "Jaws"}, {'b', "Alien"}};
  console.offerChoices(choices);
  EXPECT_EQ(page.offers, "[aJawsbAlien]");
}

TEST(WebConsoleTest, CtrlDOnAnEmptyLineEndsTheInput) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  page.typeLater("\x04");
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
}

TEST(WebConsoleTest, APauseTakesOneWholeKeyAndKeepsWhatFollows) {
  const struct {
    const char* typed;
    const char* readAfter;
  } cases[] = {
      {" a\r", "a\n"},
      {"\303\251b\r", "b\n"},  // a two-byte character is one key
      {"\x1b[Ac\r", "c\n"},    // and so is an arrow's sequence
  };
  for (const auto& testCase : cases) {
    ScriptedPage page(failWhenScriptRunsOut);
    WebConsole console(page);
    page.typeLater("typed before the prompt\r");
    page.typeAfterDrop(testCase.typed);
    EXPECT_TRUE(console.pause());
    EXPECT_EQ(page.offers, "[drop][any key]") << testCase.typed;
    EXPECT_EQ(page.shown, std::string(kPausePrompt) + "\n");
    EXPECT_EQ(page.waits, 1);
    EXPECT_EQ(readLine(console), testCase.readAfter) << testCase.typed;
  }
}

TEST(WebConsoleTest, APauseDropsALineTypedAheadInTheEditor) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  page.typeLater("a\rb\r");
  EXPECT_EQ(console.readChar(), 'a');
  page.typeAfterDrop("\r");
  EXPECT_TRUE(console.pause());
  // The rest of the line begun stays; the line typed ahead is gone.
  EXPECT_EQ(console.readChar(), '\n');
  page.typeLater("c\r");
  EXPECT_EQ(readLine(console), "c\n");
}

}  // namespace
