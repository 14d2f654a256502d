// The web edition in headless Chromium: whole runs driven by real key events,
// compared screen by screen (every cell, character and attribute, and the
// cursor) with the same run on the in-memory platform; the PC's keys for
// stop, pause and printer echo; the pixels of the canvas; and the page's
// idleness while it waits.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import {
  decodePng,
  hook,
  launchBrowser,
  openAfter,
  openPage,
  play,
  referenceScreens,
  screenDifferences,
  screenText,
  scriptTimeOver,
  sendStep,
  settle,
  startServer,
} from './harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

function assertSameScreen(expected, actual, where) {
  const differences = screenDifferences(expected, actual);
  assert.ok(differences === '', `${where}: the page's screen differs from the native one\n${differences}`);
}

// Runs the steps in the page and natively; at every wait (and at the end) the
// page's screen, state and printer text equal the native ones. Returns the
// page, still open, and the native screens.
async function runAgainstNative(steps, { query = '', options = [] } = {}) {
  const native = await referenceScreens(steps, options);
  const page = await openPage(browser, server, query);
  let standing = await settle(page);
  const screens = [];
  for (let i = 0; ; ++i) {
    const expected = native[i];
    assert.ok(expected, `the page went on after step ${i}, where the native run ended`);
    const where = i === 0 ? 'the first wait' : `after step ${i} (${JSON.stringify(steps[i - 1])})`;
    assert.equal(standing.state, expected.state, `${where}: state`);
    const screen = await hook.cells(page);
    screens.push(screen);
    assertSameScreen(expected, screen, where);
    assert.equal(normalised(await hook.printer(page)), normalised(expected.printer), `${where}: printer`);
    assert.equal(normalised(await page.textContent('#printer')), normalised(expected.printer), `${where}: the printer panel`);
    if (expected.state === 'ended') {
      assert.equal(await hook.exitCode(page), expected.exitCode, 'exit code');
      break;
    }
    if (i === steps.length) break;
    await sendStep(page, steps[i]);
    standing = await settle(page, standing.waits);
  }
  assert.deepEqual(page.messages.filter((m) => m.startsWith('pageerror')), [], 'errors in the page');
  return { page, native, screens };
}

// The printer panel may show CR LF as a line feed alone.
const normalised = (text) => (text ?? '').replaceAll('\r\n', '\n');

// Both runs could be wrong alike: where a case says what a row must show
// after a step ([screen, row, text]; screen 0 is the first wait), it does.
async function run(steps, options = {}) {
  const { page, screens } = await runAgainstNative(steps, options);
  for (const [index, row, text] of options.rows ?? []) {
    const shown = screenText(screens[index]).split('\n')[row - 1];
    assert.equal(shown, text, `row ${row} after step ${index}`);
  }
  await page.close();
}

describe('whole runs against the native screens', () => {
  test('the scripted run: Enter, 2, 7, Enter, Enter; the end line and running again', async () => {
    const { page, native } = await runAgainstNative(['Enter', '2', '7', 'Enter', 'Enter']);
    const end = await page.textContent('#end');
    assert.match(end, /\b0\b/, `the end line gives the exit code: ${end}`);
    await page.click('#run-again');
    await page.waitForFunction(() => window.torvanex.state() !== 'ended');
    await settle(page);
    assertSameScreen(native[0], await hook.cells(page), 'after running again');
    await page.close();
  });

  const hitAnyKey = 'Hit any key to return to system';
  const cases = [
    ['Break at the value prompt by Ctrl+Pause', ['Enter', '2', 'Control+Pause', 'x'], [[3, 1, 'Enter a Value:2*Break*'], [3, 2, hitAnyKey]]],
    ['Break at the value prompt by Ctrl-C', ['Enter', '2', 'Control+c', 'x'], [[3, 1, 'Enter a Value:2*Break*'], [3, 2, hitAnyKey]]],
    ['Break by the button at the title prompt; Break does not end the key wait', ['#key-break', '#key-break', 'x'], [[1, 5, '< Press Enter to Continue >? *Break*'], [2, 6, hitAnyKey]]],
    ['Break by Ctrl+Scroll Lock at the second Enter wait', ['Enter', '2', '7', 'Enter', 'Control+ScrollLock', 'Enter'], [[5, 3, 'Press < Enter > Please? *Break*']]],
    ['the final key wait: ended by Ctrl-C, not by Pause, Ctrl+Scroll Lock or Ctrl-Break', ['Enter', 'Control+Pause', 'Pause', 'Control+ScrollLock', '#key-break', 'Control+c']],
    ['a pause by Pause, ended by a key that is not typed', ['Enter', '2', 'Pause', 'x', '7', 'Enter', 'Enter'], [[5, 1, 'Enter a Value:27'], [6, 2, 'The cube root is  2.999999972060323']]],
    ['a pause by Ctrl+Num Lock, ended by a key that is not typed', ['Enter', '2', 'Control+NumLock', 'x', '7', 'Enter'], [[5, 1, 'Enter a Value:27']]],
    ['a pause by the button, ended by Break; a second Break stops', ['Enter', '#key-pause', 'Control+Pause', 'Control+Pause', 'q'], [[3, 1, 'Enter a Value:'], [4, 1, 'Enter a Value:*Break*']]],
    ['Ctrl-PrtSc by its button echoes to the printer panel', ['Enter', '#key-prtsc', '2', '7', 'Enter', 'Enter']],
    ['Ctrl-S and Alt-P are keys of the line editor, not the pause and the echo', ['Enter', '2', 'Control+s', 'Alt+p', '7', 'Enter', 'Enter'], [[6, 3, 'Redo from start']]],
    ['"abc" Enter: Redo from start', ['Enter', 'a', 'b', 'c', 'Enter', '8', 'Enter', 'Enter'], [[5, 3, 'Redo from start'], [7, 5, 'The cube root is  1.999999940395355']]],
    // The conversion's error is thrown and caught inside the program's code.
    ['a value out of range: Overflow, Redo from start', ['Enter', 'paste:1e400', 'Enter', '8', 'Enter', 'Enter'], [[3, 3, 'Overflow'], [3, 4, 'Redo from start']]],
    ['a line that wraps', ['Enter', `paste:${'1234567890'.repeat(7)}`, '5', 'Backspace', 'Home', 'End', 'Enter', 'Enter'], [[2, 2, '7890'], [3, 2, '78905'], [4, 2, '7890']]],
    ['Home, End, Insert, Delete in the line editor', ['Enter', '2', '7', 'Home', 'Insert', '1', 'End', 'ArrowLeft', 'Delete', 'Insert', 'Home', 'Delete', 'Enter', 'Enter'], [[6, 1, 'Enter a Value:127'], [9, 1, 'Enter a Value:12'], [12, 1, 'Enter a Value:2']]],
    ['Ctrl-T by its button shows the key labels', ['#key-ctrl-t', 'Enter', '#key-ctrl-t', 'Enter']],
  ];
  for (const [name, steps, rows] of cases) test(name, () => run(steps, { rows }));

  test('the printer panel saved as a text file; the end line after a Break', async () => {
    const { page, native } = await runAgainstNative(['Enter', '#key-prtsc', '2', '7', 'Enter', 'Control+Pause', 'x']);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#printer-save')]);
    const saved = readFileSync(await download.path(), 'utf8');
    assert.equal(normalised(saved), normalised(native.at(-1).printer));
    assert.match(saved, /^27\r?\nThe cube root is  2\.999999972060323 \r?\nPress < Enter > Please\? /);
    assert.match(await page.textContent('#end'), /exit code 0/);
    await page.close();
  });

  test('a NO87 query string runs as the plain run does', () => run(['Enter', '2', '7', 'Enter', 'Enter'], { query: 'no87=Soft%20maths', options: ['--no87', 'Soft maths'] }));

  for (const [cols, rows] of [[40, 25], [40, 50], [80, 43], [80, 50]]) {
    test(`the ${cols}x${rows} text mode`, () =>
      run(['Enter', '2', '7', 'Enter', 'Enter'], { query: `cols=${cols}&rows=${rows}`, options: ['--cols', `${cols}`, '--rows', `${rows}`] }));
  }
});

describe('keys that arrive together', () => {
  test('several key events in one task', () => run(['Enter 2 7 Enter', 'Enter']));
  test('a paste at the value prompt', () => run(['Enter', 'paste:27', 'Enter', 'Enter']));
  test('the whole run typed in one go', () => run(['Enter 2 7 Enter Enter']));
  // The keys pass the keyboard handler in their order as the program looks
  // for them: the line is taken whole, and the stop between the steps.
  test('Break between steps by the button, after typed-ahead keys', () => run(['Enter', '2 7 Enter #key-break', 'x']));
  test('Ctrl-C typed ahead waits among the keys for the next line', () => run(['Enter', '2 7 Enter Control+c', 'x']));

  // The way a user pastes: the clipboard's text, typed as plain keys.
  test('Ctrl+V pastes the clipboard', async () => {
    const native = await referenceScreens(['Enter', 'paste:27', 'Enter']);
    let { page, standing } = await openAfter(browser, server, ['Enter']);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await page.evaluate(() => navigator.clipboard.writeText('27'));
    await page.keyboard.press('Control+v');
    standing = await settle(page, standing.waits);
    assertSameScreen(native[2], await hook.cells(page), 'after the paste');
    await play(page, ['Enter'], standing);
    assertSameScreen(native[3], await hook.cells(page), 'after Enter');
    await page.close();
  });

  test('keys typed before the program is ready are kept, in order', async () => {
    const native = await referenceScreens(['Enter 2 7 Enter Enter']);
    const page = await browser.newPage();
    // The program's code is held back until the keys have been typed.
    let release;
    const typed = new Promise((done) => { release = done; });
    await page.route('**/*.wasm', async (route) => { await typed; await route.continue(); });
    await page.goto(server.url);
    await page.waitForFunction(() => window.torvanex !== undefined);
    assert.equal(await hook.state(page), 'starting');
    for (const key of ['Enter', '2', '7', 'Enter', 'Enter']) await page.keyboard.press(key);
    release();
    await page.waitForFunction(() => window.torvanex.state() === 'ended', null, { timeout: 10000 });
    assertSameScreen(native.at(-1), await hook.cells(page), 'at the end');
    await page.close();
  });
});

// Keys of other layouts, as the browser reports them: the character in the
// key's "key", through code page 437; the US key under it gives the scan code.
describe('characters of other keyboard layouts', () => {
  const press = (code, key, extra = {}) => [['keydown', { code, key, ...extra }], ['keyup', { code, key, ...extra }]];
  const cases = [
    ['a letter of the layout', press('Digit2', 'é'), [0x82]],
    ['a dead key types nothing; the letter it makes is typed', [...press('BracketLeft', 'Dead'), ...press('KeyE', 'ê')], [0x88]],
    ['a character that code page 437 lacks types nothing', [...press('KeyE', '€'), ...press('Digit7', '7')], [0x37]],
    ['Shift gives the capital', [['keydown', { code: 'ShiftLeft', key: 'Shift', shiftKey: true }], ...press('KeyA', 'A', { shiftKey: true }), ['keyup', { code: 'ShiftLeft', key: 'Shift' }]], [0x41]],
    ['a key held when the page loses the keyboard is let go', [['keydown', { code: 'ControlLeft', key: 'Control', ctrlKey: true }], ['blur'], ...press('KeyC', 'c')], [0x63]],
  ];
  for (const [name, events, typed] of cases) {
    test(name, async () => {
      const { page, standing } = await openAfter(browser, server, ['Enter']);
      await page.evaluate((list) => {
        const target = document.activeElement ?? document.body;
        for (const [type, init] of list) {
          if (type === 'blur') window.dispatchEvent(new Event('blur'));
          else target.dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init }));
        }
      }, events);
      await settle(page, standing.waits);
      const row = (await hook.cells(page)).rows[0].map(([c]) => c);
      const prompt = 'Enter a Value:'.length;
      assert.deepEqual(row.slice(prompt, prompt + typed.length + 1), [...typed, 0x20]);
      await page.close();
    });
  }
});

describe('the pause and the key that started it', () => {
  for (const [name, modifier, key] of [['Pause', null, 'Pause'], ['Ctrl+Num Lock', 'Control', 'NumLock']]) {
    test(`a pause by ${name} is not ended by that key's release`, async () => {
      const native = await referenceScreens(['Enter', '2', key === 'Pause' ? 'Pause' : 'Control+NumLock', 'x']);
      let { page, standing } = await openAfter(browser, server, ['Enter', '2']);
      if (modifier) await page.keyboard.down(modifier);
      await page.keyboard.down(key);
      standing = await settle(page, standing.waits);
      assert.equal(standing.state, 'paused');
      await page.keyboard.up(key);
      if (modifier) await page.keyboard.up(modifier);
      await page.waitForTimeout(300);
      assert.equal(await hook.state(page), 'paused', 'the release ended the pause');
      assertSameScreen(native[3], await hook.cells(page), 'paused');
      await page.keyboard.press('x');
      standing = await settle(page, standing.waits);
      assert.equal(standing.state, 'waiting');
      assertSameScreen(native[4], await hook.cells(page), 'after the pause');
      await page.close();
    });
  }
});

describe('a program that cannot start', () => {
  test('the line under the screen says so', async () => {
    const page = await browser.newPage();
    await page.route('**/*.wasm', (route) => route.fulfill({ status: 404, body: 'not here' }));
    await page.goto(server.url);
    await page.waitForFunction(() => !document.getElementById('end').hidden);
    assert.match(await page.textContent('#end-text'), /could not start/);
    assert.equal(await hook.exitCode(page), null);
    await page.close();
  });
});

describe('the beep', () => {
  // A key the line editor answers with a beep (Up): a short square-wave tone,
  // and the program goes on at once.
  test('a short square wave that does not hold the program', async () => {
    const { page, standing } = await openAfter(browser, server, ['Enter', 'ArrowUp'], { initScript: () => {
      window.tones = [];
      const start = OscillatorNode.prototype.start;
      const stop = OscillatorNode.prototype.stop;
      OscillatorNode.prototype.start = function (when) {
        window.tones.push({ type: this.type, frequency: this.frequency.value, start: when ?? this.context.currentTime });
        return start.apply(this, arguments);
      };
      OscillatorNode.prototype.stop = function (when) {
        window.tones.at(-1).stop = when;
        return stop.apply(this, arguments);
      };
    } });
    const tones = await page.evaluate(() => window.tones);
    assert.equal(tones.length, 1, JSON.stringify(tones));
    assert.equal(tones[0].type, 'square');
    assert.ok(tones[0].stop - tones[0].start > 0 && tones[0].stop - tones[0].start <= 0.5, JSON.stringify(tones[0]));
    assert.equal(standing.state, 'waiting');
    await page.close();
  });
});

describe('full screen', () => {
  // There the browser can leave the keys it keeps (Ctrl-W, Ctrl-T, Ctrl-N) to
  // the page, if the page locks the keyboard.
  test('the full screen button locks the keyboard', async () => {
    const { page } = await openAfter(browser, server, [], { initScript: () => {
      window.keyboardLocks = [];
      const lock = navigator.keyboard.lock.bind(navigator.keyboard);
      navigator.keyboard.lock = (keys) => {
        window.keyboardLocks.push(keys ?? 'every key');
        return lock(keys);
      };
    } });
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null && window.keyboardLocks.length > 0);
    assert.ok(await page.evaluate(() => document.fullscreenElement.contains(document.getElementById('screen'))));
    assert.deepEqual(await page.evaluate(() => window.keyboardLocks), ['every key']);
    await page.close();
  });
});

// ---- Pixels.

// The PC's 16 colours, as the VGA palette's 6-bit values scaled to 8 bits.
const pcColours = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const hex = (colour) => `#${colour.toString(16).padStart(6, '0')}`;

// The screen's canvas as a screenshot, with the geometry of its cells.
async function shot(page, screen) {
  const image = decodePng(await page.locator('#screen').screenshot());
  const cellWidth = image.width / screen.width;
  const cellHeight = image.height / screen.height;
  // The colours in one cell (1-based), as a count per colour, and by pixel row.
  const cell = (row, column) => {
    const counts = new Map();
    const lines = [];
    const x0 = Math.round((column - 1) * cellWidth);
    const y0 = Math.round((row - 1) * cellHeight);
    for (let y = y0; y < Math.round(row * cellHeight); ++y) {
      const line = new Set();
      for (let x = x0; x < Math.round(column * cellWidth); ++x) {
        const colour = image.at(x, y);
        counts.set(colour, (counts.get(colour) ?? 0) + 1);
        line.add(colour);
      }
      lines.push(line);
    }
    return { counts, lines };
  };
  return { image, cellWidth, cellHeight, cell };
}

// The colours that a cell shows must be exactly the attribute's foreground
// and background (or the background alone, for a blank or a hidden blink).
function coloursOf(cell) {
  return [...cell.counts.keys()].sort((a, b) => a - b);
}

async function shotsUntil(page, screen, wanted, timeout = 3000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const s = await shot(page, screen);
    if (wanted(s)) return s;
    await page.waitForTimeout(20);
  }
  return null;
}

describe('the canvas', () => {
  // At two device pixel ratios: the cells are whole multiples of the font's
  // pixels on the device, with no smoothing between the colours.
  for (const deviceScaleFactor of [1, 2])
  test(`the PC colours at known cells, the blinking label in both phases, the half-block insert cursor (device pixel ratio ${deviceScaleFactor})`, async () => {
    let { page, standing } = await openAfter(browser, server, [], { deviceScaleFactor });
    let screen = await hook.cells(page);
    const title = await shot(page, screen);
    assert.ok(Number.isInteger(title.cellWidth) && Number.isInteger(title.cellHeight),
      `cells of whole pixels: ${title.cellWidth}x${title.cellHeight}`);
    assert.ok(title.cellHeight >= 16 && title.cellHeight % 16 === 0, `a whole multiple of 16 rows: ${title.cellHeight}`);

    // The title rows: white letters on blue.
    const [code, attribute] = screen.rows[0][16];
    assert.equal(String.fromCharCode(code), 'T');
    assert.deepEqual(coloursOf(title.cell(1, 17)).map(hex),
      [pcColours[attribute >> 4 & 7], pcColours[attribute & 15]].sort((a, b) => a - b).map(hex));
    assert.equal(pcColours[attribute >> 4 & 7], 0x0000aa, 'the title rows are blue');
    assert.deepEqual(coloursOf(title.cell(1, 1)).map(hex), [hex(0x0000aa)], 'a blank of the title row');

    // The value prompt in light red; its cursor, in insert mode, the lower half of the cell.
    standing = await play(page, ['Enter', 'Insert'], standing);
    screen = await hook.cells(page);
    assert.equal(screen.cursor.shape, 'half');
    const [, promptAttribute] = screen.rows[0][0];
    assert.equal(pcColours[promptAttribute & 15], 0xff5555, 'the prompt is light red');
    const prompt = await shot(page, screen);
    assert.deepEqual(coloursOf(prompt.cell(1, 1)).map(hex),
      [pcColours[promptAttribute >> 4 & 7], 0xff5555].sort((a, b) => a - b).map(hex));
    const { row, column } = screen.cursor;
    const [, underCursor] = screen.rows[row - 1][column - 1];
    const background = pcColours[underCursor >> 4 & 7];
    const halfBlock = (s) => {
      const lines = s.cell(row, column).lines;
      const half = lines.length / 2;
      return lines.every((line, y) => line.size === 1 && (y < half ? line.has(background) : !line.has(background)));
    };
    assert.ok(await shotsUntil(page, screen, halfBlock), 'the insert cursor shows as the lower half of its cell');
    assert.ok(await shotsUntil(page, screen, (s) => !halfBlock(s)), 'the cursor blinks');

    // The result's label blinks: its letters in yellow, then hidden.
    standing = await play(page, ['Insert', '2', '7', 'Enter'], standing);
    screen = await hook.cells(page);
    const labelRow = screen.rows.findIndex((r) => String.fromCharCode(...r.map(([c]) => c)).startsWith('The cube root is')) + 1;
    assert.ok(labelRow > 0, 'the result row');
    const [, labelAttribute] = screen.rows[labelRow - 1][0];
    assert.ok(labelAttribute & 0x80, 'the label has the blink bit');
    const labelBackground = pcColours[labelAttribute >> 4 & 7];
    const labelColour = pcColours[labelAttribute & 15];
    assert.equal(labelColour, 0xffff55, 'the label is yellow');
    const shown = (s) => coloursOf(s.cell(labelRow, 1)).map(hex).join() === [labelBackground, labelColour].sort((a, b) => a - b).map(hex).join();
    const hidden = (s) => coloursOf(s.cell(labelRow, 1)).map(hex).join() === hex(labelBackground);
    assert.ok(await shotsUntil(page, screen, shown), 'the label shown');
    assert.ok(await shotsUntil(page, screen, hidden), 'the label hidden');
    await page.close();
  });
});

// When a cell's look changes, from the canvas's own pixels, sampled in the
// page: the times at which the cell starts or stops showing the colour.
function phaseChanges(page, screen, row, column, colour, ms) {
  return page.evaluate(async ({ columns, rows, row, column, colour, ms }) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const width = canvas.width / columns;
    const height = canvas.height / rows;
    const shows = () => {
      const data = context.getImageData((column - 1) * width, (row - 1) * height, width, height).data;
      for (let i = 0; i < data.length; i += 4)
        if (((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) === colour) return true;
      return false;
    };
    const changes = [];
    let last = shows();
    const start = performance.now();
    while (performance.now() - start < ms) {
      await new Promise((done) => setTimeout(done, 3));
      const now = shows();
      if (now !== last) changes.push(performance.now());
      last = now;
    }
    return changes;
  }, { columns: screen.width, rows: screen.height, row, column, colour, ms });
}

function medianInterval(times) {
  const intervals = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  return intervals[intervals.length >> 1];
}

describe('the text modes on the canvas', () => {
  // The VGA's cells: 9x16 dots, twice as wide at 40 columns, 9x8 at 43 and 50 rows.
  for (const [cols, rows, dotsWide, dotsHigh] of [[80, 25, 9, 16], [40, 25, 18, 16], [80, 43, 9, 8], [80, 50, 9, 8]]) {
    test(`${cols}x${rows}: cells of ${dotsWide}x${dotsHigh} dots, crisp`, async () => {
      const { page } = await openAfter(browser, server, [], { query: `cols=${cols}&rows=${rows}` });
      const screen = await hook.cells(page);
      const s = await shot(page, screen);
      const scale = s.cellHeight / dotsHigh;
      assert.ok(Number.isInteger(scale) && scale >= 1, `cells of ${s.cellWidth}x${s.cellHeight} pixels`);
      assert.equal(s.cellWidth, dotsWide * scale);
      // A letter of the first title row: its foreground and background, nothing between.
      const column = screen.rows[0].findIndex(([c]) => c === 'T'.charCodeAt(0)) + 1;
      const [, attribute] = screen.rows[0][column - 1];
      assert.deepEqual(coloursOf(s.cell(1, column)).map(hex),
        [pcColours[attribute >> 4 & 7], pcColours[attribute & 15]].sort((a, b) => a - b).map(hex));
      await page.close();
    });
  }
});

describe('the blink rates', () => {
  // The VGA's 70 frames a second: the cursor changes every 8 frames, the
  // blinking characters every 16.
  test('the cursor every 8 frames, the blinking characters every 16', async () => {
    const { page } = await openAfter(browser, server, ['Enter', '2', '7', 'Enter']);
    const screen = await hook.cells(page);
    const cursor = await phaseChanges(page, screen, screen.cursor.row, screen.cursor.column, pcColours[screen.rows[screen.cursor.row - 1][screen.cursor.column - 1][1] & 15], 1600);
    const label = await phaseChanges(page, screen, 2, 1, 0xffff55, 2000);
    const frame = 1000 / 70;
    assert.ok(cursor.length >= 8, `the cursor changed ${cursor.length} times in 1.6 s`);
    assert.ok(label.length >= 5, `the label changed ${label.length} times in 2 s`);
    const cursorMs = medianInterval(cursor);
    const labelMs = medianInterval(label);
    assert.ok(Math.abs(cursorMs - 8 * frame) < 0.15 * 8 * frame, `the cursor changes every ${cursorMs.toFixed(1)} ms`);
    assert.ok(Math.abs(labelMs - 16 * frame) < 0.15 * 16 * frame, `the label changes every ${labelMs.toFixed(1)} ms`);
    await page.close();
  });
});

describe('idleness', () => {
  // The script time of the page while the program waits, from the DevTools
  // protocol's performance metrics: a busy loop would take the whole time.
  // The program must not wake up meanwhile either (its count of waits stays).
  const cases = [
    ['at the value prompt', ['Enter'], 'waiting', 5000],
    ['paused', ['Enter', 'Pause'], 'paused', 2000],
    ['at "Hit any key to return to system"', ['Control+Pause'], 'waiting', 2000],
    ['after the end', ['Enter', '2', '7', 'Enter', 'Enter'], 'ended', 2000],
  ];
  for (const [name, steps, state, ms] of cases) {
    test(`no busy loop ${name}`, async (t) => {
      const { page, standing } = await openAfter(browser, server, steps);
      assert.equal(standing.state, state);
      const spent = await scriptTimeOver(page, ms);
      t.diagnostic(`script time over ${ms / 1000} s: ${(spent * 1000).toFixed(1)} ms`);
      assert.ok(spent < ms / 5000, `script time over ${ms / 1000} s of waiting: ${spent.toFixed(3)} s`);
      assert.equal(await hook.state(page), state);
      assert.equal(await hook.waits(page), standing.waits, 'the program woke up meanwhile');
      await page.close();
    });
  }
});
