// What the browser tests and the web figures share: a static server for
// build-web/ on the loopback interface, the system's Chromium driven by
// playwright-core, the page's test hook, the native reference's screens, and
// a PNG reader for screenshots.
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { delimiter, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

export const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const siteDir = resolve(process.env.TORVANEX_WEB_DIR ?? join(root, 'build-web'));
export const referenceTool = resolve(
  process.env.TORVANEX_WEB_REFERENCE ?? join(root, 'build', 'web_reference'),
);

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the site's files as a plain static host does (no isolation headers;
// nothing cached, so that each load fetches every file),
// on 127.0.0.1 and a free port; counts the bytes of every file it sends.
export async function startServer(dir = siteDir) {
  const served = { bytes: 0, files: [] };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    let file = normalize(join(dir, path));
    if (file !== dir && !file.startsWith(dir + sep)) {
      response.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const body = readFileSync(file);
    served.bytes += body.length;
    served.files.push({ path, bytes: body.length });
    response.writeHead(200, {
      'Content-Type': contentTypes[extname(file)] ?? 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, served, close: () => new Promise((done) => server.close(done)) };
}

// The system's Chromium: $CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium package, or set CHROMIUM)');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

// The screens of the native run for the same steps, one per wait, then the end.
export function referenceScreens(steps, options = []) {
  return new Promise((done, fail) => {
    execFile(referenceTool, [...options, ...steps], { maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
      if (error) fail(new Error(`${referenceTool}: ${error.message}\n${stderr}`));
      else done(stdout.trim().split('\n').map((line) => JSON.parse(line)));
    });
  });
}

// ---- The page.

export const hook = {
  cells: (page) => page.evaluate(() => window.torvanex.cells()),
  state: (page) => page.evaluate(() => window.torvanex.state()),
  waits: (page) => page.evaluate(() => window.torvanex.waits()),
  exitCode: (page) => page.evaluate(() => window.torvanex.exitCode()),
  printer: (page) => page.evaluate(() => window.torvanex.printer()),
  text: (page) => page.evaluate(() => window.torvanex.text()),
};

// A phone in portrait: its CSS viewport, three device pixels to one, touch
// and no keyboard.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const settled = new Set(['waiting', 'paused', 'ended']);

// Where the page stands: its state and its count of waits.
function standing(page) {
  return page.evaluate(() =>
    window.torvanex ? { state: window.torvanex.state(), waits: window.torvanex.waits() } : null,
  );
}

// Waits until the program has blocked in a wait after the given count (or
// ended) and stays there: the same standing over several looks, so that a
// key event still on its way is not missed.
export async function settle(page, after = 0, timeout = 10000) {
  const deadline = Date.now() + timeout;
  let last = null;
  let same = 0;
  for (;;) {
    const now = await standing(page);
    const ready = now && settled.has(now.state) && (now.waits > after || now.state === 'ended');
    if (ready && last && now.state === last.state && now.waits === last.waits) {
      if (++same >= 3) return now;
    } else {
      same = 0;
    }
    last = now;
    if (Date.now() > deadline)
      throw new Error(`the page did not settle after wait ${after}: ${JSON.stringify(now)}`);
    await page.waitForTimeout(25);
  }
}

// A fresh page (a context of its own) at the site, once its script is there;
// an init script runs in the page before the site's own.
// The device is a desktop's unless told (a phone: its viewport, hasTouch and
// isMobile).
export async function openPage(browser, server, query = '', { deviceScaleFactor = 1, initScript, device = {} } = {}) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor, ...device });
  const messages = [];
  page.on('console', (message) => messages.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => messages.push(`pageerror: ${error.message}`));
  page.messages = messages;
  if (initScript) await page.addInitScript(initScript);
  await page.goto(server.url + (query ? `?${query}` : ''));
  await page.waitForFunction(() => window.torvanex !== undefined, null, { timeout: 10000 });
  // Where a user clicks to type: the screen.
  await page.focus('#screen');
  return page;
}

// Sends the steps one after the other, each when the program waits for it;
// returns where the page stands after the last.
export async function play(page, steps, standing) {
  for (const step of steps) {
    await sendStep(page, step);
    standing = await settle(page, standing.waits);
  }
  return standing;
}

// A fresh page, at its first wait and then played through the steps.
export async function openAfter(browser, server, steps, options = {}) {
  const page = await openPage(browser, server, options.query, options);
  const standing = await play(page, steps, await settle(page));
  return { page, standing };
}

// One step, as the reference takes it: a key name, a button ("#key-break"),
// several keys that arrive together ("2 7 Enter"), or a typed text
// ("paste:abc"). A single key is a real key press; keys that arrive together
// are dispatched within one task, before the program can look.
export async function sendStep(page, step) {
  if (step.startsWith('paste:')) {
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      const target = document.activeElement ?? document.body;
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, step.slice(6));
    return;
  }
  const parts = step.split(' ');
  if (parts.length === 1) {
    if (step.startsWith('#')) await page.click(step);
    else await page.keyboard.press(step);
    return;
  }
  await page.evaluate((names) => {
    const target = document.activeElement ?? document.body;
    const codeOf = (key) => {
      if (/^[a-z]$/.test(key)) return `Key${key.toUpperCase()}`;
      if (/^[0-9]$/.test(key)) return `Digit${key}`;
      return { ' ': 'Space', '.': 'Period', '-': 'Minus', ',': 'Comma', '+': 'Equal' }[key] ?? key;
    };
    for (const name of names) {
      if (name.startsWith('#')) {
        document.querySelector(name).click();
        continue;
      }
      const keys = name.split('+');
      const key = keys.pop();
      const modifiers = { ctrlKey: keys.includes('Control'), altKey: keys.includes('Alt'), shiftKey: keys.includes('Shift') };
      const init = { key, code: codeOf(key), bubbles: true, cancelable: true, ...modifiers };
      for (const modifier of keys)
        target.dispatchEvent(new KeyboardEvent('keydown', { key: modifier, code: `${modifier}Left`, bubbles: true, ...modifiers }));
      target.dispatchEvent(new KeyboardEvent('keydown', init));
      target.dispatchEvent(new KeyboardEvent('keyup', init));
      for (const modifier of keys.reverse())
        target.dispatchEvent(new KeyboardEvent('keyup', { key: modifier, code: `${modifier}Left`, bubbles: true }));
    }
  }, parts);
}

// The page's script time over a wait of the given length, in seconds, from
// the DevTools protocol's performance metrics.
export async function scriptTimeOver(page, ms) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const scriptTime = async () =>
    (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
  const before = await scriptTime();
  await page.waitForTimeout(ms);
  const spent = (await scriptTime()) - before;
  await session.detach();
  return spent;
}

// ---- Screens.

function rowText(row) {
  return row.map(([code]) => (code >= 32 && code < 127 ? String.fromCharCode(code) : '·')).join('').trimEnd();
}

export function screenText(screen) {
  return screen.rows.map(rowText).join('\n');
}

// The differences between two screens, as text for a failure; '' when equal.
export function screenDifferences(expected, actual) {
  const lines = [];
  if (expected.width !== actual.width || expected.height !== actual.height)
    lines.push(`size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`);
  const rows = Math.min(expected.rows.length, actual.rows?.length ?? 0);
  for (let r = 0; r < rows && lines.length < 12; ++r) {
    for (let c = 0; c < expected.rows[r].length && lines.length < 12; ++c) {
      const [ec, ea] = expected.rows[r][c];
      const [ac, aa] = actual.rows[r][c] ?? [];
      if (ec !== ac || ea !== aa)
        lines.push(`row ${r + 1} column ${c + 1}: ${ac}/0x${aa?.toString(16)}, expected ${ec}/0x${ea.toString(16)}`);
    }
  }
  if (expected.cursor && actual.cursor) {
    for (const field of ['row', 'column', 'visible', 'shape']) {
      if (expected.cursor[field] !== actual.cursor[field])
        lines.push(`cursor ${field}: ${actual.cursor[field]}, expected ${expected.cursor[field]}`);
    }
  }
  if (lines.length === 0) return '';
  return `${lines.join('\n')}\n--- expected:\n${screenText(expected)}\n--- page:\n${screenText(actual)}`;
}

// ---- Screenshots: the pixels of a PNG (8-bit RGB or RGBA, not interlaced).

export function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6))
        throw new Error('only 8-bit RGB or RGBA PNGs without interlace are read');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  const at = (x, y) => {
    const i = y * stride + x * channels;
    return (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
  };
  return { width, height, at };
}
