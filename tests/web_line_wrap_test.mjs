// The page's line wrapper (web/line_wrap.js), which needs no browser.
//
//   node tests/web_line_wrap_test.mjs

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LineWrapper } from '../web/line_wrap.js';

// What the terminal is given for `writes` made in turn, then a flush, as
// the page does before the game waits for the player.
function shown(columns, writes) {
  const wrapper = new LineWrapper(columns);
  return writes.map((text) => wrapper.write(text)).join('') + wrapper.flush();
}

const cases = [
  { name: 'a line breaks at the blank before the word that does not fit',
    columns: 10, writes: ['hello world again\n'],
    shown: 'hello \nworld \nagain\n' },
  { name: 'a word written in two pieces is placed whole',
    columns: 8, writes: ['abcde ', 'fgh', 'ij'], shown: 'abcde \nfghij' },
  { name: 'a blank at the edge becomes the break',
    columns: 5, writes: ['abcde fg'], shown: 'abcde\nfg' },
  { name: 'a tab that reaches the edge becomes the break',
    columns: 10, writes: ['abcdefgh\tx'], shown: 'abcdefgh\nx' },
  { name: 'a tab that fits stays a tab',
    columns: 20, writes: ['ab\tcd'], shown: 'ab\tcd' },
  { name: 'a word wider than the terminal starts a line, and the terminal '
      + 'breaks it', columns: 4, writes: ['ab abcdefghij x'],
    shown: 'ab \nabcdefghij x' },
  { name: 'a line break starts the count again',
    columns: 5, writes: ['abc\nabcde\r\nab'], shown: 'abc\nabcde\r\nab' },
  { name: 'Backspace takes a column back',
    columns: 5, writes: ['abcd', '\b \b', '\be'], shown: 'abcd\b \b\be' },
  { name: 'a line that fits is shown as written',
    columns: 80, writes: ['Which one is it?\n', ': '],
    shown: 'Which one is it?\n: ' },
];

for (const { name, columns, writes, shown: expected } of cases) {
  test(name, () => assert.equal(shown(columns, writes), expected));
}

test('a word is held back until the next write or a flush', () => {
  const wrapper = new LineWrapper(80);
  assert.equal(wrapper.write('QUESTION #'), 'QUESTION ');
  assert.equal(wrapper.write('1'), '');
  assert.equal(wrapper.flush(), '#1');
  assert.equal(wrapper.flush(), '');
});
