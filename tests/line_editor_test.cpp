#include "line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

class RecordedEcho final : public Echo {
 public:
  void echo(std::string_view text) override { shown.append(text); }
  std::string shown;
};

// What the reader is given, a key at a time, until nothing is left.
constexpr char kEnd[] = "<end of input>";

std::vector<std::string> readAll(LineEditor& editor) {
  std::vector<std::string> keys;
  std::string_view key;
  for (;;) {
    const LineEditor::Next next = editor.takeKey(key);
    if (next == LineEditor::Next::kNothingYet) return keys;
    keys.emplace_back(next == LineEditor::Next::kKey ? key : kEnd);
  }
}

// Octal escapes, because a hexadecimal one would run on into a following
// letter: \033 is Esc, \177 what Backspace sends, \010 Ctrl-H, \025 Ctrl-U,
// \004 Ctrl-D, \001 Ctrl-A, \303\251 e-acute in UTF-8, \344\275\240 a CJK
// character that terminals show two columns wide.
const std::string kWipe = "\b \b";

std::string wipes(int columns) {
  std::string text;
  for (int i = 0; i < columns; ++i) text += kWipe;
  return text;
}

TEST(LineEditorTest, EchoesEditsAndHandsOverLines) {
  struct Case {
    const char* name;
    std::string typed;
    std::string echo;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Enter hands the line over", "ab\r", "ab\n", {"a", "b", "\n"}},
      {"a line feed does too", "a\n", "a\n", {"a", "\n"}},
      {"nothing reaches the reader before Enter", "ab", "ab", {}},
      {"Backspace takes back the last key",
       "ax\177b\r",
       "ax" + kWipe + "b\n",
       {"a", "b", "\n"}},
      {"so does Ctrl-H", "ax\010\r", "ax" + kWipe + "\n", {"a", "\n"}},
      {"Backspace on an empty line does nothing",
       "\177a\r",
       "a\n",
       {"a", "\n"}},
      {"Backspace goes no further back than the line",
       "a\rb\177\177\r",
       "a\nb" + kWipe + "\n",
       {"a", "\n", "\n"}},
      {"a UTF-8 character is one key, echoed whole",
       "\303\251\r",
       "\303\251\n",
       {"\303\251", "\n"}},
      {"and one Backspace takes all of it",
       "\303\251\177\r",
       "\303\251" + kWipe + "\n",
       {"\n"}},
      {"a wide character takes two columns to wipe",
       "\344\275\240\177\r",
       "\344\275\240" + wipes(2) + "\n",
       {"\n"}},
      {"and Alt with it four",
       "\033\344\275\240\177\r",
       "^[\344\275\240" + wipes(4) + "\n",
       {"\n"}},
      {"an arrow is one key, echoed as ^[[A in four columns",
       "\033[A\177\033[B\r",
       "^[[A" + wipes(4) + "^[[B\n",
       {"\033[B", "\n"}},
      {"Alt-x is one key", "\033x\r", "^[x\n", {"\033x", "\n"}},
      {"Esc then Enter ends the line", "\033\r", "^[\n", {"\033", "\n"}},
      {"Backspace after Esc takes the Esc back",
       "\033\177a\r",
       "^[" + wipes(2) + "a\n",
       {"a", "\n"}},
      {"a control character is echoed in two columns",
       "\001\177\001\r",
       "^A" + wipes(2) + "^A\n",
       {"\001", "\n"}},
      {"a tab is echoed as one blank",
       "\tx\177\177\t\r",
       " x" + wipes(2) + " \n",
       {"\t", "\n"}},
      {"Ctrl-U takes back the whole line",
       "a\303\251\033[A\025b\r",
       "a\303\251^[[A" + wipes(6) + "b\n",
       {"b", "\n"}},
      {"lines typed ahead wait their turn",
       "a\rb\rc",
       "a\nb\nc",
       {"a", "\n", "b", "\n"}},
      {"Ctrl-D on an empty line ends the input", "\004", "", {kEnd}},
      {"after the lines typed before it", "a\r\004", "a\n", {"a", "\n", kEnd}},
      {"Ctrl-D hands over a line as it stands", "ab\004", "ab", {"a", "b"}},
      {"and a second one ends the input", "ab\004\004", "ab", {"a", "b", kEnd}},
      {"a key cut off by Ctrl-D ends there",
       "\033\004\004",
       "^[",
       {"\033", kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor;
    RecordedEcho echo;
    editor.type(c.typed, echo);
    EXPECT_EQ(echo.shown, c.echo);
    EXPECT_EQ(readAll(editor), c.keys);
  }
}

TEST(LineEditorTest, KeysArriveInAnyPieces) {
  // The page may hand over the bytes of one key in several pieces.
  LineEditor editor;
  RecordedEcho echo;
  for (const char* piece : {"\303", "\251", "\033", "[", "1;5", "A", "\r"}) {
    editor.type(piece, echo);
  }
  EXPECT_EQ(echo.shown, "\303\251^[[1;5A\n");
  EXPECT_EQ(readAll(editor),
            (std::vector<std::string>{"\303\251", "\033[1;5A", "\n"}));
}

TEST(LineEditorTest, PauseDropsWhatTheReaderHasNotBegun) {
  struct Case {
    const char* name;
    std::string typed;
    int keysReadBefore;
    std::vector<std::string> keysAfter;
  };
  const Case cases[] = {
      {"lines typed ahead and the line being typed", "a\rb\rc", 0, {}},
      {"the rest of a line begun stays", "ab\rc\rd", 1, {"b", "\n"}},
      {"if only its end is left", "a\rb\r", 1, {"\n"}},
      {"a line read to its end is no longer begun", "a\rb\r", 2, {}},
      {"Ctrl-D that ends the line begun stays with it", "ab\004c\r", 1, {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor;
    RecordedEcho echo;
    editor.type(c.typed, echo);
    std::string_view key;
    for (int i = 0; i < c.keysReadBefore; ++i) {
      ASSERT_EQ(editor.takeKey(key), LineEditor::Next::kKey);
    }
    editor.dropTypedAhead();
    EXPECT_EQ(readAll(editor), c.keysAfter);
    // What is typed after the pause is a line of its own.
    editor.type("z\r", echo);
    EXPECT_EQ(readAll(editor), (std::vector<std::string>{"z", "\n"}));
  }
}

TEST(LineEditorTest, AFullLineCanStillBeEditedAndEnded) {
  LineEditor editor;
  RecordedEcho echo;
  // Three bytes are left: the euro sign (\342\202\254) fits only in part,
  // so none of it stays; y and z fit, w does not, since one byte is kept for
  // the line's end.
  const std::string xs(LineEditor::kCapacity - 3, 'x');
  editor.type(xs + "\342\202\254" + "yzw", echo);
  EXPECT_EQ(echo.shown, xs + "\342\202" + kWipe + "yz");
  echo.shown.clear();
  editor.type("\177\r", echo);
  EXPECT_EQ(echo.shown, kWipe + "\n");

  std::vector<std::string> expected(xs.size(), "x");
  expected.insert(expected.end(), {"y", "\n"});
  EXPECT_EQ(readAll(editor), expected);

  // Once read, the room is there again.
  echo.shown.clear();
  editor.type(xs + "yz\r", echo);
  EXPECT_EQ(echo.shown, xs + "yz\n");
  EXPECT_EQ(readAll(editor).size(), xs.size() + 3);
}

}  // namespace
