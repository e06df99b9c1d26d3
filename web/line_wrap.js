// Breaks the game's lines at a blank for a terminal narrower than they are,
// as a reader would: the game writes 80-column lines, and a phone shows
// perhaps 40. Only what the terminal shows changes; the game's own bytes do
// not.

const kTabStop = 8;

function isWord(piece) {
  return !/^[ \t\r\n\b]$/.test(piece);
}

export class LineWrapper {
  constructor(columns) {
    this.columns = columns;
    this.column = 0;
    // The end of a word that may go on in the next piece of text.
    this.word = '';
  }

  // Returns what to show for `text`, holding back its last word until the
  // next call or flush(), since the game may write a word in two pieces.
  write(text) {
    const pieces = Array.from(text.matchAll(/[^ \t\r\n\b]+|[^]/g), ([p]) => p);
    if (this.word !== '' && pieces.length > 0 && isWord(pieces[0])) {
      pieces[0] = this.word + pieces[0];
      this.word = '';
    }
    let shown = '';
    for (const piece of pieces) shown += this.place(piece);
    return shown;
  }

  // Returns the word held back, for a terminal about to wait for the player.
  flush() {
    const word = this.word;
    this.word = '';
    return word === '' ? '' : this.placeWord(word);
  }

  place(piece) {
    const shown = this.flush();
    switch (piece) {
      case '\n':
      case '\r':
        this.column = 0;
        return shown + piece;
      case '\b':
        this.column = Math.max(0, this.column - 1);
        return shown + piece;
      case ' ':
        // At the edge, a blank becomes the line break.
        if (this.column >= this.columns) {
          this.column = 0;
          return shown + '\n';
        }
        this.column += 1;
        return shown + piece;
      case '\t': {
        const next = (Math.floor(this.column / kTabStop) + 1) * kTabStop;
        if (next >= this.columns) {
          this.column = 0;
          return shown + '\n';
        }
        this.column = next;
        return shown + piece;
      }
      default:
        this.word = piece;
        return shown;
    }
  }

  placeWord(word) {
    const width = [...word].length;
    let shown = '';
    if (this.column > 0 && this.column + width > this.columns) {
      shown = '\n';
      this.column = 0;
    }
    // A word wider than the terminal is broken by the terminal itself.
    this.column += width;
    if (this.column > this.columns) {
      this.column = ((this.column - 1) % this.columns) + 1;
    }
    return shown + word;
  }
}
