// The page around the game: its text as the page's own, the buttons for
// what it asks, the field for a typed answer, and the word when a game is
// over. The game calls in through Module.page (src/web_page.cpp); a new game
// is a new instance of it.

const screen = document.getElementById('screen');
const choicesBox = document.getElementById('choices');
const field = document.getElementById('answer');
const status = document.getElementById('status');
const trouble = document.getElementById('trouble');
const again = document.getElementById('again');
const encoder = new TextEncoder();

// New controls take no activation for this long after they appear, and a
// second Enter on an empty field this soon after one is taken as the same
// press: a held key, a double tap or two quick taps give one answer.
const kSettleMs = 300;

// What the player has handed over, in UTF-8, that the game has not taken.
let handed = new Uint8Array(0);
// Wakes the game when it waits for the player and something is handed over.
let wakeGame = null;
// What the game said since it last waited, shown once it waits.
let said = '';
let decoder = new TextDecoder();
// The last piece of the game's text shown: the player's line is shown after
// it, as a terminal echoes it.
let lastShown = null;
let atPause = false;
// When the controls on show may first be used, and whether one has been.
let readyAt = 0;
let spent = false;
// Whether the player has handed anything over in this game.
let played = false;
let lastEnterAt = -Infinity;

function handOver(text, echo) {
  if (echo && lastShown !== null) {
    lastShown.dataset.echo = (lastShown.dataset.echo || '') + text;
  }
  atPause = false;
  spent = true;
  played = true;
  const more = encoder.encode(text);
  const joined = new Uint8Array(handed.length + more.length);
  joined.set(handed);
  joined.set(more, handed.length);
  handed = joined;
  if (wakeGame !== null) {
    const wake = wakeGame;
    wakeGame = null;
    wake();
  }
}

// The first piece of what the game said since the player last answered.
let newest = null;

// Keeps the newest text in view, though never so far that the start of
// what the game said since the player's last answer (how that answer went)
// scrolls away.
function keepNewestInView() {
  if (newest === null) return;
  const bottom = screen.scrollHeight - screen.clientHeight;
  const top = newest.getBoundingClientRect().top
    - screen.getBoundingClientRect().top + screen.scrollTop
    - parseFloat(getComputedStyle(screen).paddingTop);
  screen.scrollTop = Math.max(0, Math.min(bottom, top));
}

// Shows what the game said as one piece, so that a screen reader hears each
// turn once, whole.
function showSaid(extra) {
  let first = null;
  for (const text of [said, extra]) {
    if (text === '') continue;
    const piece = document.createElement('span');
    piece.textContent = text;
    screen.append(piece);
    first ??= piece;
    lastShown = piece;
  }
  said = '';
  if (first !== null) newest = first;
}
new ResizeObserver(keepNewestInView).observe(screen);

function showControls(controls) {
  const hadFocus = choicesBox.contains(document.activeElement)
    || document.activeElement === again;
  choicesBox.replaceChildren(...controls);
  readyAt = performance.now() + kSettleMs;
  spent = false;
  keepNewestInView();
  // The focus stays near the answers, but where a key still held cannot
  // press the next one.
  if (hadFocus) choicesBox.focus();
}

// A button that hands over `text` once, when pressed after it has settled.
function button(text, ...content) {
  const press = document.createElement('button');
  press.type = 'button';
  press.append(...content);
  press.addEventListener('click', () => {
    if (performance.now() < readyAt || spent) return;
    handOver(text, !atPause);
  });
  return press;
}

const page = {
  show(bytes) {
    said += decoder.decode(bytes, { stream: true });
  },
  async takeTyped(capacity) {
    showSaid('');
    keepNewestInView();
    while (handed.length === 0) {
      await new Promise((resolve) => { wakeGame = resolve; });
    }
    let end = Math.min(capacity, handed.length);
    // Never a character cut in two: back to the start of the one cut.
    while (end < handed.length && end > 1 && (handed[end] & 0xc0) === 0x80) {
      end -= 1;
    }
    const taken = handed.slice(0, end);
    handed = handed.slice(end);
    return taken;
  },
  dropTyped() {
    handed = new Uint8Array(0);
  },
  // The answers the game is about to offer, as it names them one by one.
  offered: [],
  addChoice(key, text) {
    this.offered.push({ key, text });
  },
  offer() {
    showSaid('');
    showControls(this.offered.map(({ key, text }) => {
      const letter = document.createElement('kbd');
      letter.textContent = `${key}.`;
      return button(`${key}\n`, letter, ` ${text}`);
    }));
    this.offered = [];
  },
  pause(prompt) {
    // The prompt on its own, so that it is not heard as part of the last
    // sentence; the button says the same, so it takes no focus to be heard.
    showSaid(decoder.decode(prompt, { stream: true }));
    atPause = true;
    showControls([button('\n', 'Continue')]);
  },
  gameOver() {
    showSaid('');
    const hadFocus = choicesBox.contains(document.activeElement);
    choicesBox.replaceChildren();
    status.textContent = 'The game is over.';
    again.hidden = false;
    readyAt = performance.now() + kSettleMs;
    keepNewestInView();
    if (hadFocus) again.focus();
  },
};

// Enter hands the field's line and a line break to the game, once per
// press; the field itself edits the line.
field.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || event.isComposing || atPause) return;
  event.preventDefault();
  const now = performance.now();
  if (event.repeat || (field.value === '' && now - lastEnterAt < kSettleMs)) {
    return;
  }
  lastEnterAt = now;
  const line = field.value;
  field.value = '';
  handOver(`${line}\n`, true);
});

function isText(event) {
  return [...event.key].length === 1 && !event.ctrlKey && !event.altKey
    && !event.metaKey && !event.isComposing;
}

// A held key presses no button over and over.
document.addEventListener('keydown', (event) => {
  if (event.repeat && event.target instanceof HTMLButtonElement) {
    event.preventDefault();
  }
}, true);

// At a pause, any text key or Enter goes on; elsewhere a letter typed outside
// the field goes into it. Keys that are not text stay the browser's.
document.addEventListener('keydown', (event) => {
  const target = event.target;
  const onControl = target instanceof HTMLButtonElement
    || target instanceof HTMLAnchorElement;
  if (atPause) {
    if (onControl && (event.key === 'Enter' || event.key === ' ')) return;
    if (!isText(event) && event.key !== 'Enter') return;
    event.preventDefault();
    if (event.repeat || performance.now() < readyAt) return;
    handOver(event.key === 'Enter' ? '\n' : event.key, false);
    return;
  }
  if (target === field || !isText(event)) return;
  if (onControl && event.key === ' ') return;
  event.preventDefault();
  field.focus();
  field.setRangeText(event.key, field.selectionStart, field.selectionEnd,
    'end');
});

function sayTrouble(text) {
  const line = document.createElement('p');
  line.textContent = text;
  trouble.replaceChildren(line);
}

async function play() {
  again.hidden = true;
  status.textContent = 'Loading the game…';
  handed = new Uint8Array(0);
  said = '';
  decoder = new TextDecoder();
  lastShown = null;
  newest = null;
  atPause = false;
  played = false;
  screen.replaceChildren();
  const failed = () => {
    status.textContent = '';
    sayTrouble('The game could not start: this browser could not load or '
      + 'run its program (WebAssembly). Check the connection and reload the '
      + 'page, or try another browser.');
  };
  try {
    const { default: createPonderoo } = await import('./ponderoo.js');
    await createPonderoo({
      page,
      onAbort: failed,
      onRuntimeInitialized() { status.textContent = ''; },
    });
  } catch {
    failed();
  }
}

// A new version of the site, once the browser keeps it whole, is played
// from the next game on, loaded anew rather than mixed with this one.
let registration = null;
let versionChanged = false;

function takeNewVersion() {
  const waiting = registration?.waiting;
  if (!waiting && !versionChanged) return false;
  navigator.serviceWorker.addEventListener('controllerchange',
    () => location.reload());
  if (waiting) waiting.postMessage('update');
  else location.reload();
  return true;
}

again.addEventListener('click', () => {
  if (performance.now() < readyAt || takeNewVersion()) return;
  if (document.activeElement === again) choicesBox.focus();
  play();
});
play();

// After the first visit, the site plays with no network.
if ('serviceWorker' in navigator) {
  // The first worker to take a page that the network served keeps the
  // version the page loaded; any worker after it brings another.
  let controlled = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (controlled) versionChanged = true;
    controlled = true;
  });
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
    .then((registered) => {
      registration = registered;
      // A version that comes whole before the player has begun, as at a
      // reload, is played at once.
      const takeIfUnplayed = () => {
        if (!played && registered.waiting && registered.active) {
          takeNewVersion();
        }
      };
      takeIfUnplayed();
      registered.addEventListener('updatefound', () => {
        const coming = registered.installing;
        coming?.addEventListener('statechange', () => {
          if (coming.state === 'installed') takeIfUnplayed();
        });
      });
      // Every visit looks for a new version at once: the browser's own look
      // may wait for a later one.
      if (registered.active) registered.update().catch(() => {});
    })
    .catch(() => {});
}
