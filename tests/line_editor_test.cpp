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

// A character's echo is wiped by as many "\b \b" as the columns it takes:
// two for the East Asian wide and full-width characters and the emoji, one
// for the rest. The rows go along the edges of the wide ranges.
TEST(LineEditorTest, BackspaceWipesTheColumnsACharacterTook) {
  struct Case {
    const char* name;
    std::string character;
    int columns;
  };
  const Case cases[] = {
      {"a blank", " ", 1},
      {"a letter", "a", 1},
      // No character of two bytes is wide, whatever bits of its lead are
      // taken: one row stands for them all.
      {"the pound sign, U+00A3", "\302\243", 1},
      {"the euro sign, U+20AC", "\342\202\254", 1},
      {"U+10FF, before the Hangul jamo", "\341\203\277", 1},
      {"U+1100, the first Hangul jamo", "\341\204\200", 2},
      {"U+115F, the last wide jamo", "\341\205\237", 2},
      {"U+4DBF, the last of CJK extension A", "\344\266\277", 2},
      {"U+4DC0, a hexagram after it", "\344\267\200", 1},
      {"U+4E00, the first CJK ideograph", "\344\270\200", 2},
      {"U+AC00, the first Hangul syllable", "\352\260\200", 2},
      {"U+FF21, a full-width A", "\357\274\241", 2},
      {"U+FF61, a half-width full stop", "\357\275\241", 1},
      {"U+FFE6, the full-width won sign", "\357\277\246", 2},
      {"U+FFE7, a half-width form after it", "\357\277\247", 1},
      {"U+1F3AC, the clapper board", "\360\237\216\254", 2},
      {"U+1F600, a grinning face", "\360\237\230\200", 2},
      {"U+1F64F, the last of the emoticons", "\360\237\231\217", 2},
      {"U+1F650, an ornament after them", "\360\237\231\220", 1},
      {"U+1F914, a thinking face", "\360\237\244\224", 2},
      {"U+20000, the first of CJK extension B", "\360\240\200\200", 2},
      {"U+10AC00, private use in plane 16", "\364\212\260\200", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor;
    RecordedEcho echo;
    editor.type(c.character + "\177\r", echo);
    EXPECT_EQ(echo.shown, c.character + wipes(c.columns) + "\n");
    EXPECT_EQ(readAll(editor), (std::vector<std::string>{"\n"}));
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

// At the edge of the room: what is typed first (`before`, mostly a run of
// x that leaves `kCapacity - fill` bytes free), how many keys the reader
// takes, what is typed then, its echo, and all that the reader is given
// after, bytes and keys.
TEST(LineEditorTest, KeysKeptAndDroppedAtTheEdgeOfTheRoom) {
  constexpr std::size_t kRoom = LineEditor::kCapacity;
  const auto xs = [](std::size_t count) { return std::string(count, 'x'); };
  struct Case {
    const char* name;
    std::string before;
    int keysReadBefore;
    std::string typed;
    std::string echo;
    std::string read;
    std::size_t keyCount;
  };
  const Case cases[] = {
      {"the last byte that a key may take", xs(kRoom - 2), 0, "y\r", "y\n",
       xs(kRoom - 2) + "y\n", kRoom},
      {"a key past it is dropped, and Enter fills the room", xs(kRoom - 1), 0,
       "y\r", "\n", xs(kRoom - 1) + "\n", kRoom},
      {"Esc that fits, then Backspace", xs(kRoom - 2), 0, "\033\177\r",
       "^[" + wipes(2) + "\n", xs(kRoom - 2) + "\n", kRoom - 1},
      {"Esc dropped, then Backspace takes the last key shown", xs(kRoom - 1), 0,
       "\033\177\r", wipes(1) + "\n", xs(kRoom - 2) + "\n", kRoom - 1},
      {"Alt-x that fits", xs(kRoom - 3), 0, "\033x\r", "^[x\n",
       xs(kRoom - 3) + "\033x\n", kRoom - 1},
      {"Alt-x whose x does not fit: none of it stays", xs(kRoom - 2), 0,
       "\033x\r", "^[" + wipes(2) + "\n", xs(kRoom - 2) + "\n", kRoom - 1},
      {"and the key after it is a key of its own", xs(kRoom - 2), 0, "\033xy\r",
       "^[" + wipes(2) + "y\n", xs(kRoom - 2) + "y\n", kRoom},
      {"Alt-x whose Esc does not fit: nor its x", xs(kRoom - 1), 0, "\033x\r",
       "\n", xs(kRoom - 1) + "\n", kRoom},
      {"an arrow cut after its Esc: none of the rest stays", xs(kRoom - 2), 0,
       "\033[A\r", "^[" + wipes(2) + "\n", xs(kRoom - 2) + "\n", kRoom - 1},
      {"a character cut after its lead: nor its last byte", xs(kRoom - 2), 0,
       "\342\202\254\r", "\342" + wipes(1) + "\n", xs(kRoom - 2) + "\n",
       kRoom - 1},
      {"Backspace ends the key it takes back", xs(kRoom - 2), 0,
       "\342\177\202\254\r", "\342" + wipes(1) + "\202\n",
       xs(kRoom - 2) + "\202\n", kRoom},
      {"a lone continuation byte after Esc and Enter", xs(kRoom - 4), 0,
       "\033\r\200\r", "^[\n\200\n", xs(kRoom - 4) + "\033\n\200\n", kRoom},
      {"and when it does not fit", xs(kRoom - 3), 0, "\033\r\200\r", "^[\n\n",
       xs(kRoom - 3) + "\033\n\n", kRoom},
      {"Enter ends a character cut short", xs(kRoom - 4), 0, "\342\r\202\254\r",
       "\342\n\202\n", xs(kRoom - 4) + "\342\n\202\n", kRoom},
      // Keys the reader has taken make room: what is left unread moves to
      // the front, the rest of a line begun and the line being typed.
      {"room made by the reader", "ab\rc", 1, xs(kRoom - 4) + "\r",
       xs(kRoom - 4) + "\n", "b\nc" + xs(kRoom - 4) + "\n", kRoom},
      {"and the line it moved is not handed over before Enter", "ab\rc", 1,
       xs(kRoom - 4), xs(kRoom - 4), "b\n", 2},
      {"and no more than that", "ab\rc", 1, xs(kRoom - 3) + "\r",
       xs(kRoom - 4) + "\n", "b\nc" + xs(kRoom - 4) + "\n", kRoom},
      {"room made in the middle of a key", "ab\r" + xs(kRoom - 5) + "\303", 1,
       "\251\r", "\251\n", "b\n" + xs(kRoom - 5) + "\303\251\n", kRoom - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor editor;
    RecordedEcho echo;
    editor.type(c.before, echo);
    std::string_view key;
    for (int i = 0; i < c.keysReadBefore; ++i) {
      ASSERT_EQ(editor.takeKey(key), LineEditor::Next::kKey);
    }
    echo.shown.clear();
    editor.type(c.typed, echo);
    EXPECT_EQ(echo.shown, c.echo);
    std::string read;
    const std::vector<std::string> keys = readAll(editor);
    for (const std::string& each : keys) read += each;
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(keys.size(), c.keyCount);
  }
}

}  // namespace
