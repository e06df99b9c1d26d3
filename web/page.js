// The page around the game: the terminal it plays in, the buttons for what
// it asks, the transcript a screen reader hears, and the note when a game is
// over. The game calls in through Module.page (src/web_page.cpp); a new game
// is a new instance of it.

import { Terminal } from './xterm.mjs';
import { FitAddon } from './addon-fit.mjs';
import { LineWrapper } from './line_wrap.js';

const terminalBox = document.getElementById('terminal');
const choicesBox = document.getElementById('choices');
const transcript = document.getElementById('transcript');
const trouble = document.getElementById('trouble');
const over = document.getElementById('over');
const again = document.getElementById('again');
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The transcript keeps this many of the game's turns for a screen reader.
const kTranscriptTurns = 40;

const terminal = new Terminal({
  // On a phone, one pixel less fits the game's 40-column title.
  fontSize: window.innerWidth < 400 ? 13 : 14,
  convertEol: true,
  // The page's own transcript is what a screen reader reads.
  screenReaderMode: false,
});
const fit = new FitAddon();
terminal.loadAddon(fit);
terminal.open(terminalBox);
terminal.textarea.setAttribute('aria-label', 'Type your answers here');

// Tab and Shift+Tab move the focus, as everywhere else on the page; the
// terminal would otherwise type them into the answer.
terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');

// Everything the terminal has shown this game, to show again, wrapped anew,
// when the terminal changes size.
let shownSoFar = '';
let wrapper = new LineWrapper(terminal.cols);

function showInTerminal(text, waiting) {
  shownSoFar += text;
  terminal.write(wrapper.write(text) + (waiting ? wrapper.flush() : ''));
}

function refit() {
  const before = terminal.cols;
  fit.fit();
  // The size, for whoever looks at the page: the tests do.
  terminalBox.dataset.size = `${terminal.cols}x${terminal.rows}`;
  if (terminal.cols === before && wrapper.columns === before) return;
  wrapper = new LineWrapper(terminal.cols);
  terminal.reset();
  terminal.write(wrapper.write(shownSoFar) + wrapper.flush());
}
new ResizeObserver(refit).observe(terminalBox);
refit();

// What the game said since the player last answered, for the transcript.
let saidSinceAnswer = '';

function addToTranscript() {
  const lines = saidSinceAnswer.split('\n')
    .map((line) => line.replace(/\s+/g, ' ').trim())
    .filter((line) => line !== '');
  saidSinceAnswer = '';
  if (lines.length === 0) return;
  const turn = document.createElement('div');
  for (const line of lines) {
    const paragraph = document.createElement('p');
    paragraph.textContent = line;
    turn.append(paragraph);
  }
  transcript.append(turn);
  while (transcript.childElementCount > kTranscriptTurns) {
    transcript.firstElementChild.remove();
  }
}

// What the player has typed, in UTF-8, that the game has not taken yet.
let typed = new Uint8Array(0);
// Wakes the game when it waits for the player and something is typed.
let wakeGame = null;

// Keys and taps alike come in here, as the terminal would send them.
function type(data) {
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
}
terminal.onData(type);

// A letter typed while a button has the focus is for the game, as if typed
// into the terminal, which takes the focus back; Space and Enter still press
// the button.
choicesBox.addEventListener('keydown', (event) => {
  if (event.key.length !== 1 || event.key === ' ' || event.ctrlKey
      || event.altKey || event.metaKey) return;
  event.preventDefault();
  terminal.focus();
  type(event.key);
});

// A button named by what it shows, which types `keys` when pressed.
function button(keys, ...content) {
  const tap = document.createElement('button');
  tap.type = 'button';
  tap.append(...content);
  tap.addEventListener('click', () => type(keys));
  return tap;
}

function showButtons(buttons) {
  const hadFocus = choicesBox.contains(document.activeElement);
  choicesBox.replaceChildren(...buttons);
  if (hadFocus && buttons.length > 0) buttons[0].focus();
}

// The answers the game is about to offer, as it names them one by one.
let offered = [];

const page = {
  show(bytes) {
    const text = decoder.decode(bytes);
    saidSinceAnswer += text;
    showInTerminal(text, false);
  },
  echo(bytes) {
    showInTerminal(decoder.decode(bytes), true);
  },
  async takeTyped(capacity) {
    terminal.write(wrapper.flush());
    addToTranscript();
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
  addChoice(key, text) {
    offered.push({ key, text });
  },
  // anyKey: 1 for a pause, 0 for the choices named since the last offer.
  offer(anyKey) {
    terminal.write(wrapper.flush());
    addToTranscript();
    if (anyKey) {
      showButtons([button('\r', 'Continue')]);
    } else {
      showButtons(offered.map(({ key, text }) => {
        const letter = document.createElement('kbd');
        letter.textContent = `${key}.`;
        // Ctrl-U first: a tap is the whole answer, whatever was half typed.
        return button(`\x15${key}\r`, letter, ` ${text}`);
      }));
    }
    offered = [];
  },
  gameOver() {
    terminal.write(wrapper.flush());
    addToTranscript();
    choicesBox.replaceChildren();
    over.hidden = false;
    again.focus();
  },
};

function sayTrouble(text) {
  const line = document.createElement('p');
  line.textContent = text;
  trouble.replaceChildren(line);
}

async function play() {
  over.hidden = true;
  typed = new Uint8Array(0);
  shownSoFar = '';
  wrapper = new LineWrapper(terminal.cols);
  saidSinceAnswer = '';
  transcript.replaceChildren();
  terminal.reset();
  terminal.focus();
  const failed = () => sayTrouble('The game could not start: this browser ' +
    'could not load or run its program (WebAssembly). Check the connection ' +
    'and reload the page, or try another browser.');
  try {
    const { default: createPonderoo } = await import('./ponderoo.mjs');
    await createPonderoo({ page, onAbort: failed });
  } catch {
    failed();
  }
}

again.addEventListener('click', () => {
  again.blur();
  play();
});
play();

// After the first visit, the site plays with no network.
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
