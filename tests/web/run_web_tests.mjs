// The web edition in headless Chromium: whole runs driven by real key events,
// compared screen by screen (every cell, character and attribute, and the
// cursor) with the same run on the in-memory platform; the PC's keys for
// stop, pause and printer echo; the pixels of the canvas; and the page's
// idleness while it waits. Then the page for everyone: a phone, a screen
// reader's text, the page's own keys, the scale on every screen, a start
// from a file.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  decodePng,
  hook,
  launchBrowser,
  openAfter,
  openPage,
  phone,
  siteDir,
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
    // Only the key that ends the pause is swallowed: the rest of the paste is typed.
    ['a paste during a pause', ['Enter', '2', 'Pause', 'paste:345', 'Enter'], [[4, 1, 'Enter a Value:245']]],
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

  test('the printer panel saved as a text file, then cleared; the end line after a Break', async () => {
    const { page, native } = await runAgainstNative(['Enter', '#key-prtsc', '2', '7', 'Enter', 'Control+Pause', 'x']);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#printer-save')]);
    const saved = readFileSync(await download.path(), 'utf8');
    // The line ends the printer received, CR LF.
    assert.equal(saved, native.at(-1).printer);
    assert.match(saved, /^27\r\nThe cube root is  2\.999999972060323 \r\nPress < Enter > Please\? /);
    assert.match(await page.textContent('#end'), /exit code 0/);
    await page.click('#printer-clear');
    assert.equal(await page.textContent('#printer'), '');
    assert.equal(await hook.printer(page), '');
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
    ['a character that code page 437 lacks is refused with the beep', [...press('KeyE', '€'), ...press('Digit7', '7')], [0x37], 1],
    ['the Japanese Yen key', press('IntlYen', '¥'), [0x9D]],
    ['the Brazilian and Japanese Ro key', press('IntlRo', '/'), [0x2F]],
    ['Alt with the keypad\'s digits: the character of that code on Alt\'s release',
     [['keydown', { code: 'AltLeft', key: 'Alt', altKey: true }], ...press('Numpad1', '1', { altKey: true }),
      ...press('Numpad3', '3', { altKey: true }), ...press('Numpad0', '0', { altKey: true }), ['keyup', { code: 'AltLeft', key: 'Alt' }]], [130]],
    ['Shift gives the capital', [['keydown', { code: 'ShiftLeft', key: 'Shift', shiftKey: true }], ...press('KeyA', 'A', { shiftKey: true }), ['keyup', { code: 'ShiftLeft', key: 'Shift' }]], [0x41]],
    ['a key held when the page loses the keyboard is let go', [['keydown', { code: 'ControlLeft', key: 'Control', ctrlKey: true }], ['blur'], ...press('KeyC', 'c')], [0x63]],
  ];
  for (const [name, events, typed, beeps = 0] of cases) {
    test(name, async () => {
      const { page, standing } = await openAfter(browser, server, ['Enter'], { initScript: countTones });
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
      assert.equal(await page.evaluate(() => window.tones.length), beeps, 'beeps');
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

// Records the tones the page plays, in window.tones.
function countTones() {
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
}

describe('the beep', () => {
  // A key the line editor answers with a beep (Up): a short square-wave tone,
  // and the program goes on at once.
  test('a short square wave that does not hold the program', async () => {
    const { page, standing } = await openAfter(browser, server, ['Enter', 'ArrowUp'], { initScript: countTones });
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
  test('the full screen button locks the keyboard; the screen centred, crisp, with its way back', async () => {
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
    // Centred, at a whole multiple, with a visible way back.
    await page.waitForFunction(() => document.getElementById('screen').width % 720 === 0);
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { centre: r.left + r.width / 2, width: window.innerWidth, scale: document.getElementById('screen').width / 720 };
    });
    assert.ok(Math.abs(box.centre - box.width / 2) <= 1, `centred: ${JSON.stringify(box)}`);
    assert.ok(Number.isInteger(box.scale) && box.scale >= 1, `a whole multiple: ${box.scale}`);
    // Every key is the program's there, the browser's own ones too.
    const kept = await page.evaluate(() => {
      const event = new KeyboardEvent('keydown', { code: 'F5', key: 'F5', bubbles: true, cancelable: true });
      document.getElementById('screen').dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.ok(kept, 'F5 went to the browser in full screen');
    await page.getByRole('button', { name: 'Leave full screen' }).click();
    await page.waitForFunction(() => document.fullscreenElement === null);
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

// 744 CSS pixels of room: one device pixel per dot fills it at a ratio of 1, two at 2.
const crispWindow = { viewport: { width: 768, height: 900 } };

describe('the canvas', () => {
  // At two device pixel ratios: the cells are whole multiples of the font's
  // pixels on the device, with no smoothing between the colours.
  for (const deviceScaleFactor of [1, 2])
  test(`the PC colours at known cells, the blinking label in both phases, the half-block insert cursor (device pixel ratio ${deviceScaleFactor})`, async () => {
    // A window in which a whole multiple of device pixels fills the width.
    let { page, standing } = await openAfter(browser, server, [], { deviceScaleFactor, device: crispWindow });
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
      const { page } = await openAfter(browser, server, [], { query: `cols=${cols}&rows=${rows}`, device: crispWindow });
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

// ---- The page for everyone.

// Steps are run one by one, each after the program has settled, and the
// screen compared with the native one at every wait.
async function followNative(page, steps, native, send = sendStep) {
  let standing = await settle(page);
  assertSameScreen(native[0], await hook.cells(page), 'the first wait');
  for (let i = 0; i < steps.length; ++i) {
    await send(page, steps[i]);
    standing = await settle(page, standing.waits);
    assertSameScreen(native[i + 1], await hook.cells(page), `after step ${i + 1} (${steps[i]})`);
  }
  return standing;
}

// The canvas's backing store, its size on the page in device pixels, and
// whether the page scrolls sideways. (Chromium's emulated pixel ratios give
// no true device-pixel box to a ResizeObserver: the size on the page it is.)
function geometry(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return {
      backing: [canvas.width, canvas.height],
      device: [box.width * window.devicePixelRatio, box.height * window.devicePixelRatio],
      sideways: document.documentElement.scrollWidth > window.innerWidth,
    };
  });
}

function assertFills(g, where) {
  assert.ok(g.device.every((size, i) => Math.abs(size - g.backing[i]) < 0.5),
    `${where}: the canvas covers ${g.device} device pixels, its backing store is ${g.backing}`);
  assert.equal(g.sideways, false, `${where}: the page scrolls sideways`);
}

describe('a phone', () => {
  // Found by their accessible names, tapped as a finger does.
  const tap = (page, name) => page.getByRole('button', { name, exact: true }).tap();

  test('390x844 at three device pixels to one, touch only: the on-screen keys run the whole run, portrait then landscape', async () => {
    const steps = ['Enter', '2', '7', 'Enter', 'Enter'];
    const native = await referenceScreens(steps);
    const page = await openPage(browser, server, '', { device: phone });
    let g = await geometry(page);
    assertFills(g, 'portrait');
    // Legible: the largest size that fits, not one device pixel per dot.
    assert.ok(g.backing[0] >= 0.9 * 366 * 3, `a screen of ${g.backing[0]} device pixels across`);
    assert.ok(await page.getByRole('button', { name: 'Ctrl', exact: true }).isVisible());
    let standing = await followNative(page, steps.slice(0, 2), native, tap);
    // Turning the phone: redrawn to the new width, crisp.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction((w) => document.getElementById('screen').width !== w, g.backing[0]);
    g = await geometry(page);
    assertFills(g, 'landscape');
    // Held sideways, the keys are beside the screen, not under it.
    const [screenBox, keyBox] = await Promise.all(['#screen', '#pc-keys'].map((selector) => page.locator(selector).boundingBox()));
    assert.ok(keyBox.x >= screenBox.x + screenBox.width && keyBox.y < screenBox.y + screenBox.height,
      `the keys at ${JSON.stringify(keyBox)}, the screen at ${JSON.stringify(screenBox)}`);
    for (const [i, step] of steps.entries()) {
      if (i < 2) continue;
      await tap(page, step);
      standing = await settle(page, standing.waits);
      assertSameScreen(native[i + 1], await hook.cells(page), `landscape, after ${step}`);
    }
    assert.equal(standing.state, 'ended');
    // The narrowest phone the page is for.
    await page.setViewportSize({ width: 320, height: 640 });
    await page.waitForFunction(() => document.getElementById('screen').width <= 296 * 3);
    assertFills(await geometry(page), '320 CSS pixels');
    await page.close();
  });

  test('Shift and Ctrl stay down until the next key, and send the PC\'s codes', async () => {
    const native = await referenceScreens(['Enter', 'a', 'Shift+B', 'Control+c', 'x']);
    const page = await openPage(browser, server, '', { device: phone });
    await followNative(page, ['Enter', 'A', ['Shift', 'B'], ['Ctrl', 'C'], 'X'], native, async (p, names) => {
      for (const name of [names].flat()) await tap(p, name);
    });
    assert.equal(await page.getByRole('button', { name: 'Shift', exact: true }).getAttribute('aria-pressed'), 'false');
    await page.close();
  });

  // What the system's on-screen keyboard enters, typed as keys.
  test('the system keyboard\'s text, line break and deletion', async () => {
    const native = await referenceScreens(['Enter', 'paste:278', 'Backspace', 'Enter']);
    const page = await openPage(browser, server, '', { device: phone });
    const input = (inputType, data = null) => page.evaluate(([inputType, data]) => {
      const field = document.getElementById('type-in');
      field.focus();
      field.dispatchEvent(new InputEvent('beforeinput', { inputType, data, bubbles: true, cancelable: true }));
    }, [inputType, data]);
    await followNative(page, [['insertLineBreak'], ['insertText', '278'], ['deleteContentBackward'], ['insertParagraph']],
      native, (p, [type, data]) => input(type, data));
    assert.equal(await page.inputValue('#type-in'), '', 'the field stays empty');
    await page.close();
  });
});

describe('the screen as text', () => {
  test('the rows in the page, what the program writes said once, "Copy screen text", the credits', async () => {
    const native = await referenceScreens(['Enter', '2', '7', 'Enter']);
    const { page } = await openAfter(browser, server, [], { initScript: () => {
      window.said = [];
      new MutationObserver(() => {
        const region = document.getElementById('said');
        if (region && region.textContent) window.said.push(region.textContent);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    } });
    await play(page, ['Enter', '2', '7', 'Enter'], await settle(page));
    assertFills(await geometry(page), 'a desktop window');
    const rows = screenText(native.at(-1)).split('\n');
    assert.equal(rows[0], 'Enter a Value:27');
    const tree = (await page.locator('#screen-text').ariaSnapshot()).replace(/\s+/g, ' ');
    assert.ok(tree.includes('Enter a Value:27') && tree.includes(rows[1].replace(/\s+/g, ' ')), tree);
    const said = await page.evaluate(() => window.said);
    assert.ok(said.some((text) => text.includes(rows[1])), `the result was said: ${JSON.stringify(said)}`);
    assert.ok(!said.some((text) => text.includes('Enter a Value:2') && !text.includes('27')), 'the typed digits were said');
    assert.equal(said.filter((text) => text.includes(rows[1])).length, 1, 'the result was said more than once');

    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await page.click('#copy-text');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.deepEqual(copied.split('\n'), rows.map((row) => row.trimEnd()));

    assert.match(await page.textContent('footer'), /MIT.*GNU GPL version 2/s);
    const licence = readFileSync(join(siteDir, 'font-licence.txt'), 'utf8');
    assert.match(licence, /GNU GENERAL PUBLIC LICENSE\s+Version 2/);
    assert.match(licence, /console-data/);
    assert.ok(await page.evaluate(async () => (await fetch('font-licence.txt')).ok), 'the About link leads nowhere');
    await page.close();
  });
});

describe('the page\'s keys', () => {
  test('Ctrl+C copies outside the screen, Tab and Enter on buttons, the way out and back in', async () => {
    const native = await referenceScreens(['Enter', '2', '7', 'Enter']);
    let { page, standing } = await openAfter(browser, server, ['Enter', '2']);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    const screenNow = () => hook.cells(page);
    const before = await screenNow();

    // Text selected elsewhere: Ctrl+C is the browser's copy (the page leaves
    // the key alone, and the copy takes the selection), and the program goes on.
    await page.click('#help', { clickCount: 3 });
    await page.evaluate(() => {
      window.copyKey = null;
      window.addEventListener('keydown', (event) => { window.copyKey = event.defaultPrevented; });
      document.addEventListener('copy', () => { window.copied = String(document.getSelection()); });
    });
    await page.keyboard.press('Control+c');
    assert.equal(await page.evaluate(() => window.copyKey), false, 'the page took Ctrl+C');
    await page.evaluate(() => document.execCommand('copy'));
    assert.match(await page.evaluate(() => window.copied), /leaves it/);
    await page.waitForTimeout(100);
    assert.equal(await hook.state(page), 'waiting');
    assertSameScreen(before, await screenNow(), 'after Ctrl+C outside the screen');

    // Tab moves on from a button; Enter presses it and types nothing.
    await page.focus('#key-pause');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'key-prtsc');
    await page.focus('#copy-text');
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.keyboard.press('Enter');
    await page.keyboard.press('Space');
    await page.waitForFunction(async () => (await navigator.clipboard.readText()) !== '');
    assert.equal((await page.evaluate(() => navigator.clipboard.readText())).split('\n')[0], 'Enter a Value:2');
    assert.equal(await hook.waits(page), standing.waits, 'Enter or Space on a button reached the program');

    // The way out that the page names, and back in by a click.
    assert.match(await page.textContent('#help'), /Ctrl.*↓.*leaves/);
    await page.click('#screen');
    await page.keyboard.press('Control+ArrowDown');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    standing = await settle(page, standing.waits - 1);
    await page.keyboard.press('7');
    await page.waitForTimeout(100);
    assert.equal(await hook.waits(page), standing.waits, 'a key typed outside the screen reached it');
    await page.click('#screen');
    standing = await play(page, ['7', 'Enter'], standing);
    assertSameScreen(native.at(-1), await screenNow(), 'typed after coming back');
    await page.close();
  });

  // Outside full screen the browser keeps reload, zoom, the address bar, F11
  // and F12; the program's Ctrl-R, Ctrl-F, Ctrl-P and Tab stay its own.
  test('the browser\'s own keys and the program\'s', async () => {
    const { page } = await openAfter(browser, server, ['Enter']);
    const cases = [
      ['F5', {}, false], ['F11', {}, false], ['F12', {}, false], ['KeyL', { ctrlKey: true }, false],
      ['KeyR', { ctrlKey: true, shiftKey: true }, false], ['Equal', { ctrlKey: true }, false],
      ['Minus', { ctrlKey: true }, false], ['Digit0', { ctrlKey: true }, false],
      ['KeyR', { ctrlKey: true }, true], ['KeyF', { ctrlKey: true }, true], ['KeyP', { ctrlKey: true }, true],
      ['Tab', {}, true], ['F1', {}, true],
    ];
    const taken = await page.evaluate((cases) => cases.map(([code, modifiers]) => {
      const event = new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true, ...modifiers });
      document.getElementById('screen').dispatchEvent(event);
      document.getElementById('screen').dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true }));
      return event.defaultPrevented;
    }), cases);
    assert.deepEqual(taken, cases.map(([, , program]) => program));
    await page.close();
  });
});

describe('the scale on every screen', () => {
  test('a change of the pixel ratio alone keeps every dot the same; no lost row at a ratio of 3', async () => {
    // No resize event reaches the page: only the ratio's own change can refit
    // it. The emulated ratio's change sends no notice to the media query of
    // the old ratio, which a real one does: the test delivers it.
    const page = await openPage(browser, server, '', { device: crispWindow, initScript: () => {
      window.ratioNotices = [];
      const match = window.matchMedia;
      window.matchMedia = (query) => {
        const list = match.call(window, query);
        if (/resolution/.test(query)) {
          const add = list.addEventListener.bind(list);
          list.addEventListener = (type, listener, options) => {
            window.ratioNotices.push(listener);
            add(type, listener, options);
          };
        }
        return list;
      };
      window.resizeBlocked = true;
      const add = window.addEventListener;
      window.addEventListener = function (type, listener, ...rest) {
        if (type !== 'resize') return add.call(this, type, listener, ...rest);
        return add.call(this, type, (event) => window.resizeBlocked || listener(event), ...rest);
      };
    } });
    await settle(page);
    const { cursor } = await hook.cells(page);
    // The canvas's own pixels, which fill its device pixels one to one.
    const keep = () => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      window.kept = { width: canvas.width, data: canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data };
      return canvas.width;
    });
    assert.equal(await keep(), 720);
    const session = await page.context().newCDPSession(page);
    await session.send('Emulation.setDeviceMetricsOverride', { width: 768, height: 900, deviceScaleFactor: 2, mobile: false });
    await page.evaluate(() => window.ratioNotices.splice(0).forEach((listener) => listener(new Event('change'))));
    await page.waitForFunction(() => document.getElementById('screen').width === 1440);
    const differ = await page.evaluate(({ row, column }) => {
      const canvas = document.getElementById('screen');
      const now = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const { data: then } = window.kept;
      let count = 0;
      for (let y = 0; y < canvas.height; ++y) {
        for (let x = 0; x < canvas.width; ++x) {
          if (Math.floor(y / 32) + 1 === row && Math.floor(x / 18) + 1 === column) continue;
          const i = (y * canvas.width + x) * 4;
          const j = ((y >> 1) * 720 + (x >> 1)) * 4;
          if (now[i] !== then[j] || now[i + 1] !== then[j + 1] || now[i + 2] !== then[j + 2]) ++count;
        }
      }
      return count;
    }, cursor);
    assert.equal(differ, 0, 'pixels that are not the dots of the ratio-1 screen, doubled');
    // A ratio of 3 at several window widths: the canvas covers its device pixels exactly.
    await page.evaluate(() => { window.resizeBlocked = false; });
    for (const width of [500, 640, 744, 800, 1000, 1111, 1280]) {
      await session.send('Emulation.setDeviceMetricsOverride', { width, height: 900, deviceScaleFactor: 3, mobile: false });
      await page.waitForFunction((width) => window.devicePixelRatio === 3 && window.innerWidth === width, width);
      await page.waitForTimeout(50);
      assertFills(await geometry(page), `${width} CSS pixels at a ratio of 3`);
    }
    await session.detach();
    await page.close();
  });

  test('?aspect=4:3: three device pixels across and four down per dot', async () => {
    const { page } = await openAfter(browser, server, [], { query: 'aspect=4:3', deviceScaleFactor: 2,
      device: { viewport: { width: 1104, height: 960 } } });
    const s = await shot(page, await hook.cells(page));
    assert.equal(s.cellWidth, 27);
    assert.equal(s.cellHeight, 64);
    await page.close();
  });
});

describe('starts anywhere', () => {
  test('opened from a file: the inline build runs the whole run', async () => {
    const steps = ['Enter', '2', '7', 'Enter', 'Enter'];
    const native = await referenceScreens(steps);
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(pathToFileURL(join(siteDir, 'index.html')).href);
    await page.waitForFunction(() => window.torvanex !== undefined);
    await page.focus('#screen');
    await followNative(page, steps, native);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('keys typed before the scripts have come and after, in order', async () => {
    const native = await referenceScreens(['Enter 2 7 Enter Enter']);
    const page = await browser.newPage();
    let release;
    const held = new Promise((done) => { release = done; });
    await page.route('**/page.js', async (route) => { await held; await route.continue(); });
    await page.goto(server.url, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.torvanexEarlyKeys !== undefined);
    for (const key of ['Enter', '2']) await page.keyboard.press(key);
    release();
    await page.waitForFunction(() => window.torvanex !== undefined);
    for (const key of ['7', 'Enter', 'Enter']) await page.keyboard.press(key);
    await page.waitForFunction(() => window.torvanex.state() === 'ended', null, { timeout: 10000 });
    assertSameScreen(native.at(-1), await hook.cells(page), 'at the end');
    await page.close();
  });

  test('?type= types its text once the program waits', async () => {
    const native = await referenceScreens(['paste:\r27\r']);
    const page = await openPage(browser, server, 'type=%0D27%0D');
    await page.waitForFunction(() => window.torvanex.text().includes('The cube root is'));
    await settle(page);
    assertSameScreen(native.at(-1), await hook.cells(page), 'after the typed text');
    await page.close();
  });
});
