#include "key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys that `bytes` make, each key's bytes together, as a reader that
// offers every byte to the key it is in would find them.
std::vector<std::string> splitIntoKeys(const std::string& bytes) {
  std::vector<std::string> keys;
  std::size_t next = 0;
  while (next < bytes.size()) {
    Key key(static_cast<unsigned char>(bytes[next]));
    std::string taken(1, bytes[next++]);
    while (!key.complete() && next < bytes.size() &&
           key.take(static_cast<unsigned char>(bytes[next]))) {
      taken += bytes[next++];
    }
    keys.push_back(taken);
  }
  return keys;
}

// Octal escapes, because a hexadecimal one would run on into a following
// letter: \033 is Esc, \303\251 is e-acute in UTF-8 and \351 in Latin-1.
TEST(KeyTest, SplitsBytesIntoKeyPresses) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"plain ASCII, a key a byte", "ab\n", {"a", "b", "\n"}},
      {"NUL and DEL are keys of their own",
       std::string("\0\177", 2),
       {std::string(1, '\0'), "\177"}},
      {"a two-byte character", "\303\251\n", {"\303\251", "\n"}},
      {"a three-byte character", "\342\202\254a", {"\342\202\254", "a"}},
      {"a four-byte character", "\360\237\216\254b", {"\360\237\216\254", "b"}},
      {"Latin-1 e-acute before a letter", "\351b", {"\351", "b"}},
      {"Latin-1 e-acute before a line break", "\351\n", {"\351", "\n"}},
      {"a character broken after its second byte",
       "\342\202a",
       {"\342\202", "a"}},
      {"a character broken by another's lead",
       "\303\303\251",
       {"\303", "\303\251"}},
      {"lone continuation bytes", "\200\277", {"\200", "\277"}},
      {"bytes that lead nothing",
       "\300\301\365\377",
       {"\300", "\301", "\365", "\377"}},
      {"an arrow", "\033[Aa", {"\033[A", "a"}},
      {"an arrow in application mode", "\033OBa", {"\033OB", "a"}},
      {"F1 in application mode", "\033OP", {"\033OP"}},
      {"F5 with parameters", "\033[15~\n", {"\033[15~", "\n"}},
      {"Shift and an arrow", "\033[1;2C", {"\033[1;2C"}},
      {"an intermediate byte", "\033[2 q", {"\033[2 q"}},
      {"the Linux console's F1", "\033[[Ab", {"\033[[A", "b"}},
      {"the Linux console's F5", "\033[[E", {"\033[[E"}},
      {"Alt and a letter", "\033ab", {"\033a", "b"}},
      {"Alt and Tab", "\033\t", {"\033\t"}},
      {"Alt and Esc", "\033\033a", {"\033\033a"}},
      {"Alt and an arrow", "\033\033[Ab", {"\033\033[A", "b"}},
      {"Alt and a UTF-8 character", "\033\303\251a", {"\033\303\251", "a"}},
      {"Esc before a line feed", "\033\n", {"\033", "\n"}},
      {"Esc before a carriage return", "\033\r", {"\033", "\r"}},
      {"Esc before a lone continuation byte", "\033\200", {"\033", "\200"}},
      {"a sequence broken by a line break", "\033[1\n", {"\033[1", "\n"}},
      {"a sequence broken by a non-ASCII byte",
       "\033[\303\251",
       {"\033[", "\303\251"}},
      {"Esc O broken by a line break", "\033O\n", {"\033O", "\n"}},
      {"the Linux console's sequence broken by a digit",
       "\033[[1",
       {"\033[[", "1"}},
      {"cut off by the end: a character", "a\342\202", {"a", "\342\202"}},
      {"cut off by the end: a sequence", "\033[1;", {"\033[1;"}},
      {"cut off by the end: a lone Esc", "\033", {"\033"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitIntoKeys(c.bytes), c.keys);
  }
}

// Each edge of the grammar's byte ranges, from both sides: the last byte in
// a range belongs to the key, the first byte past it begins another.
TEST(KeyTest, TheEdgesOfEachByteRange) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      // UTF-8 lead bytes: c0 and c1 would lead only overlong forms of
      // ASCII, f5 and above characters past U+10FFFF.
      {"c0 leads nothing", "\300\200", {"\300", "\200"}},
      {"nor does c1", "\301\243", {"\301", "\243"}},
      {"c2 leads two bytes", "\302\243", {"\302\243"}},
      {"and so does df", "\337\277a", {"\337\277", "a"}},
      {"e0 leads three", "\340\240\200a", {"\340\240\200", "a"}},
      {"and so does ef", "\357\277\275a", {"\357\277\275", "a"}},
      {"f0 leads four", "\360\220\200\200a", {"\360\220\200\200", "a"}},
      {"and so does f4, up to plane 16",
       "\364\217\277\275a",
       {"\364\217\277\275", "a"}},
      {"f5 leads nothing",
       "\365\200\200\200",
       {"\365", "\200", "\200", "\200"}},
      // Continuation bytes run from 80 to bf.
      {"80 goes on a character", "\303\200", {"\303\200"}},
      {"and so does bf", "\303\277", {"\303\277"}},
      {"DEL breaks a character", "\303\177", {"\303", "\177"}},
      {"and so does c0", "\303\300\200", {"\303", "\300", "\200"}},
      // Alt goes with any ASCII key, Backspace's DEL the last of them.
      {"Alt-Backspace is one key", "\033\177a", {"\033\177", "a"}},
      {"Alt with a character led by f4",
       "\033\364\217\277\275",
       {"\033\364\217\277\275"}},
      {"Esc before c1", "\033\301\243", {"\033", "\301", "\243"}},
      {"Esc before f5", "\033\365", {"\033", "\365"}},
      // After Esc [, parameter and intermediate bytes run from 20 to 3f and
      // final bytes from 40 to 7e.
      {"a control character ends Esc [", "\033[\037", {"\033[", "\037"}},
      {"a blank is an intermediate byte", "\033[ @", {"\033[ @"}},
      {"? is a parameter byte", "\033[?25h", {"\033[?25h"}},
      {"@ is a final byte", "\033[@a", {"\033[@", "a"}},
      {"and so is ~", "\033[~a", {"\033[~", "a"}},
      {"and after parameters", "\033[1;5~a", {"\033[1;5~", "a"}},
      {"DEL is neither", "\033[\177", {"\033[", "\177"}},
      {"nor after parameters", "\033[1\177", {"\033[1", "\177"}},
      // Esc O takes a final byte and nothing before it.
      {"Esc O @", "\033O@a", {"\033O@", "a"}},
      {"Esc O ~", "\033O~a", {"\033O~", "a"}},
      {"Esc O before ?", "\033O?", {"\033O", "?"}},
      {"Esc O before DEL", "\033O\177", {"\033O", "\177"}},
      {"Esc O before a digit", "\033O1", {"\033O", "1"}},
      {"Esc O before a digit and a letter", "\033O2S", {"\033O", "2", "S"}},
      // The Linux console's Esc [ [ takes one letter, of either case.
      {"Esc [ [ Z", "\033[[Za", {"\033[[Z", "a"}},
      {"Esc [ [ a", "\033[[aa", {"\033[[a", "a"}},
      {"Esc [ [ z", "\033[[za", {"\033[[z", "a"}},
      {"Esc [ [ before @", "\033[[@", {"\033[[", "@"}},
      {"Esc [ [ before [", "\033[[[", {"\033[[", "["}},
      {"Esc [ [ before `", "\033[[`", {"\033[[", "`"}},
      {"Esc [ [ before {", "\033[[{", {"\033[[", "{"}},
      {"Esc [ [ before ~", "\033[[~", {"\033[[", "~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitIntoKeys(c.bytes), c.keys);
  }
}

TEST(KeyTest, AKeyThatIsCompleteTakesNothingMore) {
  for (const std::string key :
       {"a", "\200", "\303\251", "\033[A", "\033OP", "\033[[A", "\033a"}) {
    SCOPED_TRACE(key);
    Key taking(static_cast<unsigned char>(key[0]));
    for (std::size_t i = 1; i < key.size(); ++i) {
      ASSERT_FALSE(taking.complete());
      ASSERT_TRUE(taking.take(static_cast<unsigned char>(key[i])));
    }
    EXPECT_TRUE(taking.complete());
    EXPECT_FALSE(taking.take('b'));
    EXPECT_FALSE(taking.take('\200'));
  }
}

// The character at the start of some bytes: how far it goes, whether it is
// whole, and what it is.
TEST(KeyTest, FirstUtf8Character) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
    bool whole;
    char32_t value;
  };
  const Case cases[] = {
      {"an ASCII byte", "ab", 1, true, U'a'},
      {"a two-byte character", "\303\251a", 2, true, U'\u00e9'},
      {"a three-byte character", "\342\202\254", 3, true, U'\u20ac'},
      {"a four-byte character", "\360\237\216\254", 4, true, U'\U0001f3ac'},
      {"cut off by the end", "\342\202", 2, false, 0},
      {"broken by an ASCII byte", "\303a", 1, false, 0},
      {"a lone continuation byte", "\200a", 1, false, 0},
      {"c0, which leads nothing", "\300\200", 1, false, 0},
      {"ff, which leads nothing", "\377", 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Character character = firstUtf8Character(c.bytes);
    EXPECT_EQ(character.length, c.length);
    EXPECT_EQ(character.whole, c.whole);
    if (c.whole) {
      EXPECT_EQ(character.value, c.value);
    }
  }
}

}  // namespace
