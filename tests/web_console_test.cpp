#include "web_console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console_texts.h"
#include "scripted_page.h"

namespace {

void failWhenScriptRunsOut() {
  ADD_FAILURE() << "the console waited for more than the player handed over";
}

// What the game reads up to a line break or the end, each key as the byte
// that stands for it.
std::string readLine(WebConsole& console) {
  std::string line;
  for (int c = console.readChar(); c != Console::kEndOfInput;
       c = console.readChar()) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return line;
}

TEST(WebConsoleTest, ALineHandedOverIsReadKeyByKey) {
  const struct {
    const char* handed;
    const char* read;
  } cases[] = {
      {"b\n", "b\n"},
      {"ab c\n", "ab c\n"},
      {"\303\251b\n", "\303b\n"},  // a two-byte character is one key
      {"\t\n", "\t\n"},
  };
  for (const auto& testCase : cases) {
    ScriptedPage page(failWhenScriptRunsOut);
    WebConsole console(page);
    page.typeLater(testCase.handed);
    EXPECT_EQ(readLine(console), testCase.read) << testCase.handed;
    EXPECT_EQ(page.waits, 1) << testCase.handed;
    EXPECT_EQ(page.shown, "") << "the player's line is not the game's words";
  }
}

TEST(WebConsoleTest, AKeyEndsWhereThePieceItCameInEnds) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  page.typeLater("x\251\n");
  page.typeLater("\303");  // a lead byte alone, where \251 was before
  page.typeLater("z\n");
  EXPECT_EQ(readLine(console), "x\251\n");
  EXPECT_EQ(readLine(console), "\303z\n");
}

TEST(WebConsoleTest, ALineLongerThanOneWaitTakesIsReadWhole) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  const std::string line = std::string(600, 'x') + "\n";
  page.typeLater(line);
  EXPECT_EQ(readLine(console), line);
}

TEST(WebConsoleTest, WritesLineEndsAndChoicesReachThePage) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  console.write("Which one is it?");
  console.endLine();
  const Choice choices[] = {{'a', "Jaws"}, {'b', "Alien"}};
  console.offerChoices(choices);
  EXPECT_EQ(page.shown, "Which one is it?\n");
  EXPECT_EQ(page.offers, "[aJawsbAlien]");
  EXPECT_FALSE(console.failed());
}

TEST(WebConsoleTest, TheEndOfInputIsKeptWithoutAskingThePageAgain) {
  ScriptedPage page(failWhenScriptRunsOut);
  WebConsole console(page);
  page.typeLater("q\n");
  page.endInput();
  EXPECT_EQ(readLine(console), "q\n");
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
  EXPECT_FALSE(console.pause());
  // One wait for the line, one that found the end, and no more.
  EXPECT_EQ(page.waits, 2);
  EXPECT_EQ(page.offers, "") << "a pause offered after the end";
  EXPECT_EQ(page.shown, "");
}

TEST(WebConsoleTest, TheInputEndingAtAPauseEndsThePause) {
  ScriptedPage page;  // nothing comes after the prompt
  WebConsole console(page);
  EXPECT_FALSE(console.pause());
  EXPECT_EQ(page.shown, kPausePrompt);
  EXPECT_EQ(console.readChar(), Console::kEndOfInput);
}

TEST(WebConsoleTest, APauseTakesOneWholeKeyAndKeepsWhatFollows) {
  const struct {
    const char* handed;
    const char* readAfter;
  } cases[] = {
      {" a\n", "a\n"},         // the rest of what came with the key
      {"\n", "c\n"},           // Enter, or the Continue button
      {"\303\251b\n", "b\n"},  // a two-byte character is one key
      {"\x1b[Ab\n", "b\n"},    // and so is an arrow's sequence
      {"\x1b", "c\n"},         // a key cut short where the piece ends
      {"\303", "c\n"},
  };
  for (const auto& testCase : cases) {
    ScriptedPage page(failWhenScriptRunsOut);
    WebConsole console(page);
    page.typeLater("handed over before the prompt\n");
    page.typeAfterDrop(testCase.handed);
    page.typeAfterDrop("c\n");
    EXPECT_TRUE(console.pause()) << testCase.handed;
    EXPECT_EQ(page.offers, "[drop][pause]") << testCase.handed;
    EXPECT_EQ(page.shown, std::string(kPausePrompt) + "\n");
    EXPECT_EQ(page.waits, 1) << testCase.handed;
    EXPECT_EQ(readLine(console), testCase.readAfter) << testCase.handed;
  }
}

TEST(WebConsoleTest, APauseKeepsTheRestOfTheLineBegunAndDropsTheRest) {
  const struct {
    const char* handed;
    const char* readAfter;
  } cases[] = {
      {"ab\ncd\n", "b\nk"},  // the next line was typed ahead
      {"ab", "k"},           // a line cut short, whose break never came
  };
  for (const auto& testCase : cases) {
    ScriptedPage page(failWhenScriptRunsOut);
    WebConsole console(page);
    page.typeLater(testCase.handed);
    EXPECT_EQ(console.readChar(), 'a');
    page.typeLater("typed ahead\n");
    page.typeAfterDrop("\303\251k");
    EXPECT_TRUE(console.pause());
    std::string read;
    while (read.size() < std::string_view(testCase.readAfter).size()) {
      read += static_cast<char>(console.readChar());
    }
    EXPECT_EQ(read, testCase.readAfter) << testCase.handed;
  }
}

TEST(WebConsoleTest, APauseKeepsALineBegunOnlyIfItFitsTheRoom) {
  const struct {
    std::size_t length;
    bool kept;
  } cases[] = {{253, true}, {254, true}, {255, false}, {2000, false}};
  for (const auto& testCase : cases) {
    ScriptedPage page(failWhenScriptRunsOut);
    WebConsole console(page);
    const std::string rest(testCase.length, 'x');
    page.typeLater("a" + rest + "\n");
    EXPECT_EQ(console.readChar(), 'a');
    // More than one wait takes, after a key: nothing of it is lost.
    const std::string after(300, 'k');
    page.typeAfterDrop(" " + after + "\n");
    EXPECT_TRUE(console.pause());
    EXPECT_EQ(readLine(console), testCase.kept ? rest + "\n" : after + "\n")
        << testCase.length;
    if (testCase.kept) {
      EXPECT_EQ(readLine(console), after + "\n");
    }
  }
}

}  // namespace
