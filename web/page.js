// The page around the game: the terminal it plays in, what the player types
// into it, and the note when a game is over. The game calls in through
// Module.page (src/web_console.cpp); a new game is a new instance of it.

import { Terminal } from './xterm.mjs';
import createPonderoo from './ponderoo.mjs';

const terminal = new Terminal({ cols: 80, rows: 24, convertEol: true });
terminal.open(document.getElementById('terminal'));

const over = document.getElementById('over');
const again = document.getElementById('again');
const encoder = new TextEncoder();

// What the player has typed, in UTF-8, that the game has not taken yet.
let typed = new Uint8Array(0);
// Wakes the game when it waits for the player and something is typed.
let wakeGame = null;

terminal.onData((data) => {
  const more = encoder.encode(data);
  const joined = new Uint8Array(typed.length + more.length);
  joined.set(typed);
  joined.set(more, typed.length);
  typed = joined;
  if (wakeGame !== null) {
    const wake = wakeGame;
    wakeGame = null;
    wake();
  }
});

const page = {
  show(bytes) {
    terminal.write(bytes);
  },
  async takeTyped(capacity) {
    while (typed.length === 0) {
      await new Promise((resolve) => { wakeGame = resolve; });
    }
    const taken = typed.slice(0, capacity);
    typed = typed.slice(taken.length);
    return taken;
  },
  dropTyped() {
    typed = new Uint8Array(0);
  },
  gameOver() {
    over.hidden = false;
    again.focus();
  },
};

function play() {
  over.hidden = true;
  typed = new Uint8Array(0);
  terminal.reset();
  terminal.focus();
  createPonderoo({ page });
}

again.addEventListener('click', play);
play();
