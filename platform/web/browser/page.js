// The page of the browser edition: the PC's colour text screen on a canvas,
// its text for screen readers and the clipboard, the PC keyboard from the
// browser's key events and from the on-screen keys, the printer panel, the
// beep, and the end line. The program (torvanex.js) calls in through
// Module.page.
'use strict';

// The 16 colours of the PC's text mode: the VGA palette's 6-bit values
// scaled to 8 bits.
const PALETTE = [
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
];

// The VGA counts 70 frames a second; the cursor changes every 8 frames,
// blinking characters every 16.
const FRAME_MS = 1000 / 70;
const CURSOR_FRAMES = 8;
const BLINK_FRAMES = 16;

// The PC keyboard's scan codes by KeyboardEvent.code: [code, after 0xE0].
const SCAN_CODES = {
  Escape: [0x01], Digit1: [0x02], Digit2: [0x03], Digit3: [0x04], Digit4: [0x05],
  Digit5: [0x06], Digit6: [0x07], Digit7: [0x08], Digit8: [0x09], Digit9: [0x0A],
  Digit0: [0x0B], Minus: [0x0C], Equal: [0x0D], Backspace: [0x0E], Tab: [0x0F],
  KeyQ: [0x10], KeyW: [0x11], KeyE: [0x12], KeyR: [0x13], KeyT: [0x14], KeyY: [0x15],
  KeyU: [0x16], KeyI: [0x17], KeyO: [0x18], KeyP: [0x19], BracketLeft: [0x1A],
  BracketRight: [0x1B], Enter: [0x1C], ControlLeft: [0x1D], KeyA: [0x1E], KeyS: [0x1F],
  KeyD: [0x20], KeyF: [0x21], KeyG: [0x22], KeyH: [0x23], KeyJ: [0x24], KeyK: [0x25],
  KeyL: [0x26], Semicolon: [0x27], Quote: [0x28], Backquote: [0x29], ShiftLeft: [0x2A],
  Backslash: [0x2B], KeyZ: [0x2C], KeyX: [0x2D], KeyC: [0x2E], KeyV: [0x2F], KeyB: [0x30],
  KeyN: [0x31], KeyM: [0x32], Comma: [0x33], Period: [0x34], Slash: [0x35],
  ShiftRight: [0x36], NumpadMultiply: [0x37], AltLeft: [0x38], Space: [0x39],
  CapsLock: [0x3A], F1: [0x3B], F2: [0x3C], F3: [0x3D], F4: [0x3E], F5: [0x3F],
  F6: [0x40], F7: [0x41], F8: [0x42], F9: [0x43], F10: [0x44], NumLock: [0x45],
  ScrollLock: [0x46], Numpad7: [0x47], Numpad8: [0x48], Numpad9: [0x49],
  NumpadSubtract: [0x4A], Numpad4: [0x4B], Numpad5: [0x4C], Numpad6: [0x4D],
  NumpadAdd: [0x4E], Numpad1: [0x4F], Numpad2: [0x50], Numpad3: [0x51], Numpad0: [0x52],
  NumpadDecimal: [0x53], IntlBackslash: [0x56], F11: [0x57], F12: [0x58],
  NumpadEnter: [0x1C, true], ControlRight: [0x1D, true], NumpadDivide: [0x35, true],
  PrintScreen: [0x37, true], AltRight: [0x38, true], Home: [0x47, true],
  ArrowUp: [0x48, true], PageUp: [0x49, true], ArrowLeft: [0x4B, true],
  ArrowRight: [0x4D, true], End: [0x4F, true], ArrowDown: [0x50, true],
  PageDown: [0x51, true], Insert: [0x52, true], Delete: [0x53, true],
  // The Brazilian and Japanese keyboards' extra keys.
  IntlRo: [0x73], IntlYen: [0x7D],
};

// The keys the PC sends all at once, at the press and nothing at the release.
const BREAK_CODES = [0xE0, 0x46, 0xE0, 0xC6];
const PAUSE_CODES = [0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5];
const CTRL = 0x1D;
const RELEASE = 0x80;

// The US layout's keys for the characters of a paste, as the PC would type them.
const PASTE_ROWS = [
  [0x02, '1234567890-=', '!@#$%^&*()_+'], [0x10, 'qwertyuiop[]', 'QWERTYUIOP{}'],
  [0x1E, "asdfghjkl;'`", 'ASDFGHJKL:"~'], [0x2B, '\\zxcvbnm,./', '|ZXCVBNM<>?'],
];
const PASTE_LIMIT = 4096;  // characters typed of one paste

const BEEP_SECONDS = 0.2;

const NO_CHARACTER = -1;
const FOREIGN = -2;  // a character the PC character set lacks: refused with the beep
const SILENT = -3;   // the key types nothing (a dead key, a composition)

// Outside full screen the browser keeps these (reload, zoom, the address bar,
// full screen, its tools): the program types nothing for F5, F11 and F12 and
// only beeps at Ctrl-L, so it loses nothing by them.
const BROWSER_CTRL_KEYS = new Set(['KeyL', 'KeyV', 'Equal', 'Minus', 'Digit0', 'NumpadAdd',
                                   'NumpadSubtract', 'Numpad0']);
function browserKeeps(event) {
  if (event.metaKey || event.code === 'F5' || event.code === 'F11' || event.code === 'F12') return true;
  if (!event.ctrlKey) return false;
  return BROWSER_CTRL_KEYS.has(event.code) || (event.shiftKey && event.code === 'KeyR');
}

// The key that moves the focus out of the screen: one the program does
// nothing with (Ctrl-Down gives it an extended code it ignores).
function leavesScreen(event) {
  return event.ctrlKey && !event.altKey && !event.shiftKey && event.code === 'ArrowDown';
}

// A whole multiple of device pixels per dot is used where it fills at least
// this share of the room; otherwise the screen takes the room exactly.
const WHOLE_SHARE = 0.9;

// The on-screen PC keyboard, row by row: [cap, KeyboardEvent.code, key, the
// key with Shift]. Shift, Ctrl and Alt stay down until the next key.
const PC_KEY_ROWS = [
  [['Esc', 'Escape', 'Escape'], ...[...'1234567890'].map((d, i) => [d, `Digit${d}`, d, '!@#$%^&*()'[i]])],
  [['Tab', 'Tab', 'Tab'], ...[...'QWERTYUIOP'].map((l) => [l, `Key${l}`, l.toLowerCase(), l])],
  [...[...'ASDFGHJKL'].map((l) => [l, `Key${l}`, l.toLowerCase(), l])],
  [['Shift', 'ShiftLeft', 'Shift'], ...[...'ZXCVBNM'].map((l) => [l, `Key${l}`, l.toLowerCase(), l]),
   [',', 'Comma', ',', '<'], ['.', 'Period', '.', '>']],
  [['Ctrl', 'ControlLeft', 'Control'], ['Alt', 'AltLeft', 'Alt'], ['Space', 'Space', ' '],
   ['-', 'Minus', '-', '_'], ['+', 'NumpadAdd', '+'], ['Enter', 'Enter', 'Enter']],
  [['Backspace', 'Backspace', 'Backspace'], ['Insert', 'Insert', 'Insert'], ['Delete', 'Delete', 'Delete'],
   ['Home', 'Home', 'Home'], ['End', 'End', 'End']],
  [['←', 'ArrowLeft', 'ArrowLeft'], ['↑', 'ArrowUp', 'ArrowUp'], ['↓', 'ArrowDown', 'ArrowDown'],
   ['→', 'ArrowRight', 'ArrowRight']],
];
// Caps that need more room than a letter's.
const WIDE_CAPS = new Map([['Space', 3], ['Shift', 2], ['Enter', 2], ['Backspace', 2]]);
// A touch screen: the on-screen keys are shown at once, and beside the
// screen when it is held sideways.
function touchScreen() {
  return window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}
// The room the on-screen keys take beside the screen, in CSS pixels.
const BESIDE_KEYS_WIDTH = 320;

const STICKY = { ShiftLeft: 'shiftKey', ControlLeft: 'ctrlKey', AltLeft: 'altKey' };

function decodeBase64(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// How many device pixels a dot takes across and down, for a screen of
// width x height dots in a room of roomWidth x roomHeight device pixels: the
// proportions of a dot kept (1:1, or 3:4 for a PC monitor's look) at a whole
// multiple, or else whole numbers near them, where that fills enough of the
// room (always, if wanted); otherwise the exact fit, also where the room is
// too small for one device pixel per dot.
function dotScale(width, height, roomWidth, roomHeight, aspect, wholeOnly) {
  const fit = Math.min(roomWidth / (width * aspect[0]), roomHeight / (height * aspect[1]));
  const exact = [fit * aspect[0], fit * aspect[1]];
  const multiple = Math.floor(fit);
  for (const whole of [aspect.map((a) => a * multiple), exact.map(Math.floor)]) {
    if (whole[0] >= 1 && whole[1] >= 1 &&
        (wholeOnly || whole.every((w, i) => w >= WHOLE_SHARE * exact[i]))) {
      return whole;
    }
  }
  return exact;
}

class Page {
  constructor(params) {
    const columns = Number(params.get('cols'));
    const rows = Number(params.get('rows'));
    this.columns = columns === 40 ? 40 : 80;
    this.rows = rows === 43 || rows === 50 ? rows : 25;
    this.no87 = params.has('no87') ? params.get('no87') : null;
    this.typeText = params.has('type') ? params.get('type') : null;
    this.aspect = params.get('aspect') === '4:3' ? [3, 4] : [1, 1];

    // The VGA's cells: 9 dots wide (the ninth repeats the eighth for the line
    // drawing characters C0-DF), 16 lines high, 8 in the 43- and 50-row modes;
    // 40 columns are the same cells at twice the width.
    this.lines = this.rows === 25 ? 16 : 8;
    this.glyphs = decodeBase64(this.lines === 16 ? torvanexFont.glyphs16 : torvanexFont.glyphs8);
    this.dotWidth = this.columns === 40 ? 2 : 1;
    this.cellWidth = 9 * this.dotWidth;
    this.width = this.columns * this.cellWidth;
    this.height = this.rows * this.lines;

    // Byte 0 shows as a blank too: the Space bar's character is 32.
    this.byteOf = new Map();
    torvanexFont.codePoints.forEach((point, byte) => {
      if (byte !== 0 && !this.byteOf.has(point)) this.byteOf.set(point, byte);
    });
    this.characterOf = torvanexFont.codePoints.map((point) => String.fromCodePoint(point));
    this.characterOf[0] = ' ';
    // The NO87 text in the PC's character set, as the terminal's would be in its
    // own: control codes as they are, a character the PC lacks as "?".
    this.no87Bytes = this.no87 === null ? null : Uint8Array.from([...this.no87], (c) => {
      const point = c.codePointAt(0);
      return point < 0x20 ? point : this.byteOf.get(point) ?? 0x3F;
    });

    // The cells are drawn one device pixel per dot into the source; the
    // canvas shows it at the scale, as whole blocks of device pixels, or,
    // at a scale between whole ones, from a whole multiple above it
    // smoothed down, so that every dot keeps the same weight.
    this.canvas = document.getElementById('screen');
    this.source = document.createElement('canvas');
    this.source.width = this.width;
    this.source.height = this.height;
    this.sourceContext = this.source.getContext('2d', { alpha: false });
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.upscaled = null;
    this.scale = [1, 1];
    this.image = this.sourceContext.createImageData(this.width, this.height);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.colours = PALETTE.map((rgb) =>
      // ImageData is R, G, B, A in memory: little-endian words are ABGR.
      (0xFF000000 | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)) >>> 0);

    this.rowsView = document.getElementById('screen-text');
    this.rowElements = [];
    for (let r = 0; r < this.rows; r++) {
      const row = document.createElement('div');
      this.rowsView.append(row);
      this.rowElements.push(row);
    }
    this.said = document.getElementById('said');

    this.printed = '';
    this.held = new Map(); // KeyboardEvent.code -> the scan codes of its release
    this.sticky = new Map(); // on-screen modifier code -> its button, while down
    this.audio = null;
    this.beepUntil = 0;
    this.runs = 0;
    this.reset();
    this.fit();
  }

  // A new run: the screen black, the state at its start.
  reset() {
    this.events = []; // key events not yet taken by the program, oldest first
    this.cells = new Uint8Array(this.columns * this.rows * 2);
    for (let i = 1; i < this.cells.length; i += 2) this.cells[i] = 0x07;
    this.cursor = { row: 1, column: 1, visible: false, start: 6, end: 7 };
    this.runState = 'starting';
    this.waitCount = 0;
    this.exit = null;
    this.wakeUp = null;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.pixels.fill(this.colours[0]);
    this.cursorOn = true;
    this.blinkOn = true;
    this.rowTexts = new Array(this.rows).fill('');
    this.saidRows = new Array(this.rows).fill('');
    this.saidCursorRow = 0;
    this.rowElements.forEach((row) => { row.textContent = ''; });
    this.said.textContent = '';
    this.flush(1, this.rows);
  }

  // ---- The screen.

  // The size of the canvas in device pixels and on the page: as large as the
  // room allows (in full screen the whole screen, less the way back).
  fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement !== null && document.fullscreenElement !== undefined;
    let roomWidth;
    let roomHeight;
    if (full) {
      const way = document.getElementById('keys');
      roomWidth = window.innerWidth;
      roomHeight = window.innerHeight - way.offsetHeight - 12;
    } else if (this.beside()) {
      // A touch screen held sideways: the on-screen keys beside the screen,
      // which takes the height.
      const width = document.documentElement.clientWidth - 24;
      roomWidth = Math.max(width / 2, width - 12 - BESIDE_KEYS_WIDTH);
      roomHeight = window.innerHeight - 24;
    } else {
      // The page's width less its margins; the height less the row of buttons,
      // but never so little that a wide room gives a tiny screen.
      roomWidth = document.documentElement.clientWidth - 24;
      roomHeight = Math.max(window.innerHeight - 120, roomWidth * this.height / this.width / 2);
    }
    const [across, down] = dotScale(this.width, this.height, Math.max(1, roomWidth * ratio),
                                    Math.max(1, roomHeight * ratio), this.aspect, full);
    const deviceWidth = Math.max(1, Math.floor(this.width * across));
    const deviceHeight = Math.max(1, Math.floor(this.height * down));
    // A new size of the backing store clears it: only when it changes.
    const fitted = `${deviceWidth}x${deviceHeight}@${ratio}`;
    if (fitted === this.fitted) return;
    this.fitted = fitted;
    this.scale = [deviceWidth / this.width, deviceHeight / this.height];
    const whole = Number.isInteger(this.scale[0]) && Number.isInteger(this.scale[1]);
    if (whole) {
      this.upscaled = null;
    } else {
      const m = Math.max(1, Math.ceil(Math.max(...this.scale)));
      this.upscaled = document.createElement('canvas');
      this.upscaled.width = this.width * m;
      this.upscaled.height = this.height * m;
      this.upscaledContext = this.upscaled.getContext('2d', { alpha: false });
      this.upscaledContext.imageSmoothingEnabled = false;
    }
    this.canvas.width = deviceWidth;
    this.canvas.height = deviceHeight;
    this.canvas.style.width = `${deviceWidth / ratio}px`;
    this.canvas.style.height = `${deviceHeight / ratio}px`;
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.context.imageSmoothingEnabled = !whole;
    // From a whole multiple above, a bilinear step down is enough.
    this.context.imageSmoothingQuality = 'low';
    this.flush(1, this.rows);
  }

  // Refits when the pixel ratio changes, which a move to another screen or
  // the browser's zoom can do without a resize: the media query of the ratio
  // says so.
  watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      this.fit();
      this.watchRatio();
    }, { once: true });
  }

  drawCell(row, column) {
    const at = ((row - 1) * this.columns + (column - 1)) * 2;
    const character = this.cells[at];
    const attribute = this.cells[at + 1];
    const background = this.colours[(attribute >> 4) & 0x07];
    let foreground = this.colours[attribute & 0x0F];
    if ((attribute & 0x80) && !this.blinkOn) foreground = background;
    const lineDrawing = character >= 0xC0 && character <= 0xDF;
    const cursor = this.cursor;
    const cursorHere = cursor.visible && this.cursorOn && cursor.row === row &&
                       cursor.column === column;
    // The cursor's lines are given for an 8-line cell.
    const scale = this.lines / 8;
    const cursorFirst = cursor.start * scale;
    const cursorLast = cursor.end * scale + scale - 1;
    const left = (column - 1) * this.cellWidth;
    let pixel = (row - 1) * this.lines * this.width + left;
    for (let line = 0; line < this.lines; line++, pixel += this.width) {
      let bits = this.glyphs[character * this.lines + line];
      // The ninth dot.
      bits = (bits << 1) | (lineDrawing ? bits & 1 : 0);
      if (cursorHere && line >= cursorFirst && line <= cursorLast) bits = 0x1FF;
      for (let dot = 0; dot < 9; dot++) {
        const colour = (bits & (0x100 >> dot)) ? foreground : background;
        for (let d = 0; d < this.dotWidth; d++) this.pixels[pixel + dot * this.dotWidth + d] = colour;
      }
    }
  }

  // Puts the changed rows' pixels on the canvas.
  flush(top, bottom) {
    if (top > bottom) return;
    const y = (top - 1) * this.lines;
    const h = (bottom - top + 1) * this.lines;
    this.sourceContext.putImageData(this.image, 0, 0, 0, y, this.width, h);
    let from = this.source;
    if (this.upscaled) {
      const m = this.upscaled.width / this.width;
      this.upscaledContext.drawImage(this.source, 0, y, this.width, h, 0, y * m, this.width * m, h * m);
      from = this.upscaled;
    }
    // Only the rows' band of the canvas changes; the whole image is its
    // source, so that the smoothing at the band's edges is what a full
    // drawing gives.
    const [, down] = this.scale;
    const bandTop = Math.max(0, Math.floor(y * down) - 1);
    const bandBottom = Math.min(this.canvas.height, Math.ceil((y + h) * down) + 1);
    this.context.save();
    this.context.beginPath();
    this.context.rect(0, bandTop, this.canvas.width, bandBottom - bandTop);
    this.context.clip();
    this.context.drawImage(from, 0, 0, this.canvas.width, this.canvas.height);
    this.context.restore();
  }

  show(cells, columns, rows, cursor) {
    if (columns !== this.columns || rows !== this.rows) return;
    let top = rows + 1;
    let bottom = 0;
    const touch = (row, column) => {
      this.drawCell(row, column);
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
    };
    const old = this.cursor;
    const cursorMoved = old.row !== cursor.row || old.column !== cursor.column ||
                        old.visible !== cursor.visible || old.start !== cursor.start ||
                        old.end !== cursor.end;
    const changed = [];
    for (let i = 0; i < cells.length; i += 2) {
      if (cells[i] !== this.cells[i] || cells[i + 1] !== this.cells[i + 1]) changed.push(i);
    }
    this.cells.set(cells);
    this.cursor = cursor;
    const changedRows = new Set();
    for (const i of changed) {
      const cell = i / 2;
      const row = Math.floor(cell / columns) + 1;
      changedRows.add(row);
      touch(row, (cell % columns) + 1);
    }
    if (cursorMoved) {
      if (old.row >= 1 && old.row <= rows && old.column >= 1 && old.column <= columns) {
        touch(old.row, old.column);
      }
      if (cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 && cursor.column <= columns) {
        touch(cursor.row, cursor.column);
      }
    }
    this.flush(top, bottom);
    for (const row of changedRows) this.updateRowText(row);
    this.scheduleBlink();
  }

  // ---- The screen as text.

  rowText(row) {
    let text = '';
    const at = (row - 1) * this.columns * 2;
    for (let c = 0; c < this.columns; c++) text += this.characterOf[this.cells[at + c * 2]];
    return text.trimEnd();
  }

  updateRowText(row) {
    const text = this.rowText(row);
    if (text === this.rowTexts[row - 1]) return;
    this.rowTexts[row - 1] = text;
    this.rowElements[row - 1].textContent = text;
  }

  screenText() { return this.rowTexts.join('\n'); }

  // When the program waits, says once what it has written since it last
  // waited: the rows whose text is new (a row that scrolled up is not), but
  // not the line being typed, which the reader echoes itself.
  sayNewText() {
    const before = new Map();
    for (const text of this.saidRows) if (text) before.set(text, (before.get(text) ?? 0) + 1);
    const fresh = [];
    this.rowTexts.forEach((text, index) => {
      if (!text) return;
      const count = before.get(text) ?? 0;
      if (count > 0) before.set(text, count - 1);
      else fresh.push(index + 1);
    });
    const cursorRow = this.cursor.row;
    const typing = fresh.length === 1 && fresh[0] === cursorRow && this.saidCursorRow === cursorRow;
    this.saidRows = [...this.rowTexts];
    this.saidCursorRow = cursorRow;
    if (fresh.length === 0 || typing) return;
    this.said.textContent = fresh.map((row) => this.rowTexts[row - 1]).join('\n');
  }

  blinkingCells() {
    const found = [];
    for (let i = 1; i < this.cells.length; i += 2) {
      if (this.cells[i] & 0x80) found.push((i - 1) / 2);
    }
    return found;
  }

  // Redraws what blinks when its phase changes; sleeps while nothing blinks.
  scheduleBlink() {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    this.blinking = this.blinkingCells();
    const cursorShown = this.cursor.visible;
    if (!cursorShown && this.blinking.length === 0) return;
    // The phases follow one frame count, as on the VGA: the cursor's change
    // comes with every other one of the characters'.
    const period = CURSOR_FRAMES * FRAME_MS;
    const next = period - (performance.now() % period);
    this.timer = setTimeout(() => this.blinkTick(), next + 1);
  }

  blinkTick() {
    this.timer = null;
    const now = performance.now();
    const cursorOn = Math.floor(now / (CURSOR_FRAMES * FRAME_MS)) % 2 === 0;
    const blinkOn = Math.floor(now / (BLINK_FRAMES * FRAME_MS)) % 2 === 0;
    let top = this.rows + 1;
    let bottom = 0;
    const redraw = (row, column) => {
      this.drawCell(row, column);
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
    };
    if (blinkOn !== this.blinkOn) {
      this.blinkOn = blinkOn;
      for (const cell of this.blinking) redraw(Math.floor(cell / this.columns) + 1, (cell % this.columns) + 1);
    }
    if (cursorOn !== this.cursorOn) {
      this.cursorOn = cursorOn;
      const { row, column } = this.cursor;
      if (this.cursor.visible && row >= 1 && row <= this.rows && column >= 1 && column <= this.columns) {
        redraw(row, column);
      }
    }
    this.flush(top, bottom);
    this.scheduleBlink();
  }

  // ---- The program's side.

  takeEvent() { return this.events.shift() || null; }
  anyEvent() { return this.events.length > 0; }

  sleepForKey(paused, wakeUp) {
    this.runState = paused ? 'paused' : 'waiting';
    this.waitCount++;
    this.wakeUp = wakeUp;
    this.sayNewText();
    // The address's text, typed once the program first waits for keys.
    if (!paused && this.typeText !== null) {
      const text = this.typeText;
      this.typeText = null;
      this.paste(text);
    }
    if (this.events.length > 0) this.wake();
  }

  sleepFor(milliseconds, wakeUp) {
    setTimeout(() => this.resume(wakeUp), milliseconds);
  }

  running() { if (this.runState !== 'ended') this.runState = 'running'; }

  // Lets the program go on from its wait; its end comes back as an exception.
  resume(wakeUp) {
    try {
      wakeUp();
    } catch (error) {
      if (!(error && error.name === 'ExitStatus')) throw error;
    }
  }

  wake() {
    const wakeUp = this.wakeUp;
    if (!wakeUp) return;
    this.wakeUp = null;
    // After the handler that queued the keys: keys queued together arrive together.
    Promise.resolve().then(() => this.resume(wakeUp));
  }

  beep() {
    const audio = this.audioContext();
    if (!audio) return;
    // One speaker: a beep while one sounds is part of it (a long paste beeps
    // once per key the line cannot take).
    if (audio.currentTime < this.beepUntil) return;
    this.beepUntil = audio.currentTime + BEEP_SECONDS;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 896;  // the PC speaker's beep
    gain.gain.value = 0.05;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(this.beepUntil);
  }

  audioContext() {
    if (!this.audio && (window.AudioContext || window.webkitAudioContext)) {
      this.audio = new (window.AudioContext || window.webkitAudioContext)();
    }
    return this.audio;
  }

  // The printer's bytes are kept as it received them (CR LF and all) for the
  // saved file; the panel shows the lines.
  print(bytes) {
    let text = '';
    for (const byte of bytes) {
      text += byte === 10 || byte === 12 || byte === 13 ? String.fromCharCode(byte) : this.characterOf[byte];
    }
    this.printed += text;
    this.showPrinted();
  }

  showPrinted() {
    const panel = document.getElementById('printer');
    panel.textContent = this.printed.replace(/\r\n?/g, '\n').replaceAll('\f', '\n');
    panel.scrollTop = panel.scrollHeight;
  }

  clearPrinted() {
    this.printed = '';
    this.showPrinted();
  }

  end(exitCode) {
    this.runState = 'ended';
    this.exit = exitCode;
    this.wakeUp = null;
    this.sayNewText();
    const how = exitCode === 0 ? 'The program ended'
      : exitCode === 255 ? 'The program ended with a fatal error'
      : 'The program ended with an error';
    document.getElementById('end-text').textContent = `${how} (exit code ${exitCode}).`;
    document.getElementById('end').hidden = false;
  }

  // ---- The keyboard.

  queue(codes, character) {
    this.events.push({ codes, character });
    this.wake();
  }

  characterCode(key) {
    // A dead key types nothing itself: the character it makes comes with the next key.
    if (key === 'Dead' || key === 'Process' || key === 'Unidentified') return SILENT;
    const points = [...key];
    if (points.length !== 1) return NO_CHARACTER;
    const byte = this.byteOf.get(points[0].codePointAt(0));
    return byte === undefined ? FOREIGN : byte;
  }

  // A key event on the screen: the browser's own keys go to it, the rest to
  // the program.
  keyDown(event) {
    if (leavesScreen(event)) {
      event.preventDefault();
      const next = [...document.querySelectorAll('#keys button')].find((button) => !button.hidden);
      next.focus();
      return;
    }
    if (this.fullScreen() ? event.metaKey : browserKeeps(event)) return;
    this.pressKey(event);
  }

  // Whether the on-screen keys go beside the screen: shown, on a wide view.
  beside() {
    const beside = !this.fullScreen() && !document.getElementById('pc-keys').hidden &&
                   window.innerWidth > window.innerHeight && touchScreen();
    document.getElementById('display').classList.toggle('beside', beside);
    return beside;
  }

  fullScreen() {
    return document.fullscreenElement !== null && document.fullscreenElement !== undefined;
  }

  // The PC's scan codes for a key press, from the hardware keyboard or the
  // on-screen one.
  pressKey(event) {
    this.audioContext();
    if (event.code === 'Pause') {
      this.queue(event.ctrlKey ? BREAK_CODES : PAUSE_CODES, NO_CHARACTER);
      event.preventDefault();
      return;
    }
    const scan = SCAN_CODES[event.code];
    if (!scan) return;
    event.preventDefault();
    // AltGr chooses the character the next key types: it is no Alt for the PC,
    // nor the Ctrl that some systems send with it.
    if (event.key === 'AltGraph') {
      const ctrl = this.held.get('ControlLeft');
      if (ctrl) {
        this.held.delete('ControlLeft');
        this.queue(ctrl, NO_CHARACTER);
      }
      return;
    }
    const prefix = scan[1] ? [0xE0] : [];
    this.held.set(event.code, [...prefix, scan[0] | RELEASE]);
    this.queue([...prefix, scan[0]], this.characterCode(event.key));
  }

  keyUp(event) {
    const release = this.held.get(event.code);
    // Some systems keep PrtSc's press and give the page only its release.
    if (!release && event.code === 'PrintScreen') {
      event.preventDefault();
      this.queue([0xE0, 0x37], NO_CHARACTER);
      this.queue([0xE0, 0x37 | RELEASE], NO_CHARACTER);
      return;
    }
    if (!release) return;
    event.preventDefault();
    this.held.delete(event.code);
    this.queue(release, NO_CHARACTER);
  }

  // Keys still held when the screen loses the keyboard are let go.
  releaseAll() {
    for (const release of this.held.values()) this.queue(release, NO_CHARACTER);
    this.held.clear();
    for (const button of this.sticky.values()) button.setAttribute('aria-pressed', 'false');
    this.sticky.clear();
  }

  // A button: the PC's keys for it, pressed and let go, with Ctrl where it has one.
  pressKeys(withCtrl, codes) {
    if (withCtrl) this.queue([CTRL], NO_CHARACTER);
    for (const [press, character] of codes) this.queue(press, character);
    if (withCtrl) this.queue([CTRL | RELEASE], NO_CHARACTER);
  }

  // An on-screen key: as the same key of the hardware keyboard, pressed and
  // let go, with the on-screen Shift, Ctrl and Alt that are down; those go
  // up after it. A modifier goes down, or up again if it was down.
  tapKey([, code, key, shifted], button) {
    const none = () => {};
    const modifier = STICKY[code];
    if (modifier) {
      if (this.sticky.has(code)) {
        this.sticky.delete(code);
        button.setAttribute('aria-pressed', 'false');
        this.keyUp({ code, key, preventDefault: none });
      } else {
        this.sticky.set(code, button);
        button.setAttribute('aria-pressed', 'true');
        this.pressKey({ code, key, preventDefault: none });
      }
      return;
    }
    const state = { shiftKey: false, ctrlKey: false, altKey: false };
    for (const down of this.sticky.keys()) state[STICKY[down]] = true;
    const event = { code, key: state.shiftKey && shifted ? shifted : key, ...state, preventDefault: none };
    this.pressKey(event);
    this.keyUp(event);
    for (const [down, downButton] of this.sticky) {
      downButton.setAttribute('aria-pressed', 'false');
      this.keyUp({ code: down, preventDefault: none });
    }
    this.sticky.clear();
  }

  paste(text) {
    // The keys that asked for the paste are let go first: the text is typed
    // as plain keys, not with Ctrl held.
    this.releaseAll();
    let afterCarriageReturn = false;
    let typed = 0;
    for (const c of text) {
      if (typed >= PASTE_LIMIT) break;
      if (c === '\n' && afterCarriageReturn) {
        afterCarriageReturn = false;
        continue;
      }
      afterCarriageReturn = c === '\r';
      let scan = 0;
      let character;
      if (c === '\r' || c === '\n') {
        scan = 0x1C;
        character = 13;
      } else if (c === '\t') {
        scan = 0x0F;
        character = 9;
      } else {
        // A character the PC lacks comes as a key the program refuses.
        character = this.characterCode(c);
        if (character === SILENT) continue;
        scan = c === ' ' ? 0x39 : 0;
        for (const [first, plain, shifted] of PASTE_ROWS) {
          const at = Math.max(plain.indexOf(c), shifted.indexOf(c));
          if (at >= 0) scan = first + at;
        }
      }
      // A character off the US keys comes as the key nearest to nothing: the
      // Space bar's code, which the character decides.
      if (scan === 0) scan = 0x39;
      this.queue([scan], character);
      this.queue([scan | RELEASE], NO_CHARACTER);
      typed++;
    }
  }

  // What the system's on-screen keyboard (or a composition) enters into the
  // text field: typed as keys, the field kept empty.
  beforeInput(event) {
    const none = () => {};
    const key = (code, name) => {
      this.pressKey({ code, key: name, preventDefault: none });
      this.keyUp({ code, preventDefault: none });
    };
    switch (event.inputType) {
      case 'insertText':
      case 'insertReplacementText':
      case 'insertFromPaste':
      case 'insertFromDrop': {
        const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
        event.preventDefault();
        this.paste(text);
        break;
      }
      case 'insertLineBreak':
      case 'insertParagraph':
        event.preventDefault();
        key('Enter', 'Enter');
        break;
      case 'deleteContentBackward':
        event.preventDefault();
        key('Backspace', 'Backspace');
        break;
      case 'deleteContentForward':
        event.preventDefault();
        key('Delete', 'Delete');
        break;
      default:
        // A composition cannot be cancelled: its text is taken when it ends.
        break;
    }
  }

  // ---- The test hook's views.

  cellRows() {
    const rows = [];
    for (let r = 0; r < this.rows; r++) {
      const row = [];
      for (let c = 0; c < this.columns; c++) {
        const at = (r * this.columns + c) * 2;
        row.push([this.cells[at], this.cells[at + 1]]);
      }
      rows.push(row);
    }
    const { row, column, visible, start } = this.cursor;
    const shape = start >= 6 ? 'underline' : start >= 3 ? 'half' : 'block';
    return { width: this.columns, height: this.rows, rows, cursor: { row, column, visible, shape } };
  }
}

let page = null;

// The program's code: the served page compiles torvanex.wasm as it streams
// in; a page opened from a file, which may fetch nothing, takes the inline
// build (the same wasm inside a script), loaded only then.
function programOptions() {
  if (window.torvanexCompiled) {
    // The module the page began to compile as it loaded; a failure to
    // start is told as the program's own would be.
    return Promise.resolve({
      page,
      instantiateWasm(imports, done) {
        window.torvanexCompiled
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
          .catch(cannotStart);
        return {};
      },
    });
  }
  if (window.location.protocol !== 'file:') return Promise.resolve({ page });
  if (window.torvanexWasm) return Promise.resolve({ page, wasmBinary: decodeBase64(window.torvanexWasm) });
  return new Promise((done, fail) => {
    const script = document.createElement('script');
    script.src = 'torvanex-inline.js';
    script.onload = () => done({ page, wasmBinary: decodeBase64(window.torvanexWasm) });
    script.onerror = () => fail(new Error('torvanex-inline.js is missing'));
    document.body.append(script);
  });
}

function cannotStart(error) {
  document.getElementById('end-text').textContent = `The program could not start: ${error}`;
  document.getElementById('end').hidden = false;
}

function run() {
  // The first run starts from the page's own start.
  if (page.runs++ > 0) page.reset();
  document.getElementById('end').hidden = true;
  programOptions().then((options) => createTorvanex(options)).catch(cannotStart);
}

// A button that does not take the keyboard from the screen when clicked
// (a click gives the screen the keys); pressed from the keyboard it keeps
// the focus, as any button does.
function screenButton(button, press) {
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', (event) => {
    page.audioContext();
    // First, so that keys let go as the focus moves are let go before this one.
    if (event.detail > 0) page.canvas.focus();
    press();
  });
}

function buildPcKeys() {
  const panel = document.getElementById('pc-keys');
  const typeIn = document.getElementById('type-in');
  for (const keys of PC_KEY_ROWS) {
    const row = document.createElement('div');
    for (const key of keys) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = key[0];
      if (STICKY[key[1]]) button.setAttribute('aria-pressed', 'false');
      if (WIDE_CAPS.has(key[0])) button.style.flexGrow = WIDE_CAPS.get(key[0]);
      screenButton(button, () => page.tapKey(key, button));
      row.append(button);
    }
    panel.insertBefore(row, typeIn.parentElement);
  }
  const toggle = document.getElementById('show-keys');
  const show = (shown) => {
    panel.hidden = !shown;
    toggle.setAttribute('aria-expanded', String(shown));
  };
  toggle.addEventListener('click', () => {
    show(panel.hidden);
    page.fit();
  });
  // A touch screen without a keyboard gets them at once.
  show(touchScreen());
  typeIn.addEventListener('beforeinput', (event) => page.beforeInput(event));
  typeIn.addEventListener('compositionend', () => {
    page.paste(typeIn.value);
    typeIn.value = '';
  });
  typeIn.addEventListener('input', () => {
    if (!typeIn.matches(':focus') || typeIn.value === '') return;
    page.paste(typeIn.value);
    typeIn.value = '';
  });
}

function copyText(text) {
  if (navigator.clipboard && navigator.clipboard.writeText) {
    return navigator.clipboard.writeText(text).catch(() => copyBySelection(text));
  }
  return Promise.resolve(copyBySelection(text));
}

// Where the clipboard's interface is refused: the text selected and copied.
function copyBySelection(text) {
  const field = document.createElement('textarea');
  field.value = text;
  field.className = 'unseen';
  document.body.append(field);
  field.select();
  document.execCommand('copy');
  field.remove();
}

function startTorvanex() {
  page = new Page(new URLSearchParams(window.location.search));
  const screen = page.canvas;
  const typeIn = document.getElementById('type-in');
  // The keys are the program's while the screen (or the field the system's
  // keyboard types into) has the focus; elsewhere they are the page's.
  for (const target of [screen, typeIn]) {
    target.addEventListener('keydown', (event) => page.keyDown(event));
    target.addEventListener('keyup', (event) => page.keyUp(event));
    target.addEventListener('blur', () => page.releaseAll());
  }
  window.addEventListener('blur', () => page.releaseAll());
  window.addEventListener('resize', () => page.fit());
  page.watchRatio();
  document.addEventListener('paste', (event) => {
    if (document.activeElement !== screen) return;
    event.preventDefault();
    page.paste(event.clipboardData.getData('text'));
  });
  const buttons = {
    'key-break': () => page.pressKeys(true, [[BREAK_CODES, NO_CHARACTER]]),
    'key-pause': () => page.pressKeys(false, [[PAUSE_CODES, NO_CHARACTER]]),
    'key-prtsc': () => page.pressKeys(true, [[[0xE0, 0x37], NO_CHARACTER], [[0xE0, 0xB7], NO_CHARACTER]]),
    'key-ctrl-t': () => page.pressKeys(true, [[[0x14], 't'.charCodeAt(0)], [[0x94], NO_CHARACTER]]),
  };
  for (const [id, press] of Object.entries(buttons)) screenButton(document.getElementById(id), press);
  buildPcKeys();
  page.fit();

  const display = document.getElementById('display');
  const leave = document.getElementById('leave-full-screen');
  document.getElementById('full-screen').addEventListener('click', () => {
    if (!display.requestFullscreen) return;
    display.requestFullscreen().then(() => {
      // In full screen the browser can leave Ctrl-W, Ctrl-T, Ctrl-N to the page.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      screen.focus();
    }).catch(() => {});
  });
  leave.addEventListener('click', () => document.exitFullscreen().catch(() => {}));
  document.addEventListener('fullscreenchange', () => {
    const full = page.fullScreen();
    leave.hidden = !full;
    for (const id of ['key-break', 'key-pause', 'key-prtsc', 'key-ctrl-t', 'full-screen', 'copy-text', 'show-keys']) {
      document.getElementById(id).hidden = full;
    }
    page.fit();
  });
  document.getElementById('run-again').addEventListener('click', () => {
    run();
    screen.focus();
  });
  document.getElementById('copy-text').addEventListener('click', () => copyText(page.screenText()));
  document.getElementById('printer-save').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([page.printed], { type: 'text/plain' }));
    link.download = 'printer.txt';
    link.click();
    URL.revokeObjectURL(link.href);
  });
  document.getElementById('printer-clear').addEventListener('click', () => page.clearPrinted());
  window.torvanex = {
    cells: () => page.cellRows(),
    state: () => page.runState,
    waits: () => page.waitCount,
    exitCode: () => page.exit,
    printer: () => page.printed,
    text: () => page.screenText(),
  };
  run();
  // The keys typed while the scripts were on their way, in their order,
  // before any that come now.
  const early = window.torvanexEarlyKeys ?? [];
  early.taken = true;
  for (const event of early) {
    const replay = { ...event, preventDefault: () => {} };
    if (event.type === 'keydown') page.keyDown(replay);
    else page.keyUp(replay);
  }
  early.length = 0;
}
