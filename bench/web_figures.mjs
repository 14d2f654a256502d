// The web edition's figures, measured in headless Chromium on this machine,
// on a desktop window and on a phone's viewport (390x844 CSS pixels, three
// device pixels to one, touch): the bytes of the whole page (every file the
// browser fetches, uncompressed), the time from navigation to the title
// screen drawn, and the script time over 5 s at a prompt. Prints markdown
// table rows
//   | figure | measured | anchor | ratio | goal |
// (medians of the runs, the spread beside them). The anchor of the time is a
// blank page in the same browser, on the same device and in the same run,
// and the goal is the title at most 50 ms after it; the bytes are held
// against their goal, 300 KB.
//
//   node bench/web_figures.mjs [RUNS]     (after make web; default 10 runs)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser, phone, play, scriptTimeOver, settle, startServer } from '../tests/web/harness.mjs';

const runs = Number(process.argv[2] ?? 10);
const goalBytes = 300_000;

// Records, in the page, when the title screen is first drawn: the first frame
// after the program first waits for a key.
function watchForTitle() {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const hook = window.torvanex;
    if (hook && hook.waits() >= 1 && hook.state() === 'waiting')
      requestAnimationFrame(() => { window.titleDrawnAt = performance.now(); });
    else channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
}

// The first frame of a blank page, taken the same way.
const blankPage = '<!doctype html><title>blank</title><script>requestAnimationFrame(() => { window.titleDrawnAt = performance.now(); });</script>';

const desktop = { viewport: { width: 1280, height: 900 } };

async function timeToTitle(browser, url, device) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  await page.addInitScript(watchForTitle);
  await page.goto(url);
  await page.waitForFunction(() => window.titleDrawnAt !== undefined, null, { timeout: 10000 });
  const ms = await page.evaluate(() => window.titleDrawnAt);
  await context.close();
  return ms;
}

async function scriptTimeAtPrompt(browser, url, device) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.torvanex !== undefined);
  await page.focus('#screen');
  await play(page, ['Enter'], await settle(page));
  const ms = (await scriptTimeOver(page, 5000)) * 1000;
  await context.close();
  return ms;
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return { median, low: sorted[0], high: sorted.at(-1) };
}

const spread = ({ median, low, high }, unit, digits) =>
  `${median.toFixed(digits)} ${unit} (${low.toFixed(digits)} to ${high.toFixed(digits)})`;

const server = await startServer();
const blankDir = mkdtempSync(join(tmpdir(), 'web-figures-'));
writeFileSync(join(blankDir, 'index.html'), blankPage);
const blankServer = await startServer(blankDir);
const browser = await launchBrowser();
try {
  const rows = [];
  for (const [name, device] of [['', desktop], [', phone viewport', phone]]) {
    // The bytes of one cold load: every file the server sends for it.
    const sentBefore = server.served.bytes;
    server.served.files.length = 0;
    await timeToTitle(browser, server.url, device);
    const pageBytes = server.served.bytes - sentBefore;
    const files = server.served.files.map(({ path, bytes }) => `${path} ${bytes}`).join(', ');

    const title = [];
    const blank = [];
    for (let i = 0; i < runs; ++i) {
      title.push(await timeToTitle(browser, server.url, device));
      blank.push(await timeToTitle(browser, blankServer.url, device));
    }
    const idle = [];
    for (let i = 0; i < runs; ++i) idle.push(await scriptTimeAtPrompt(browser, server.url, device));

    const t = summary(title);
    const b = summary(blank);
    const s = summary(idle);
    const after = t.median - b.median;
    rows.push(`| bytes downloaded for the whole page (uncompressed, all files)${name} | ${pageBytes.toLocaleString('en')} bytes (${(pageBytes / 1000).toFixed(1)} KB) | the goal: 300 KB | ${(pageBytes / goalBytes).toFixed(2)}×${pageBytes <= goalBytes ? ' ✓' : ' ✗'} | ≤ 1× |`);
    rows.push(`| navigation to the title screen drawn, headless Chromium${name}, median of ${runs} | ${spread(t, 'ms', 1)} | a blank page's first frame: ${spread(b, 'ms', 1)} | ${(t.median / b.median).toFixed(2)}× (+${after.toFixed(1)} ms)${after <= 50 ? ' ✓' : ' ✗'} | ≤ +50 ms |`);
    rows.push(`| script time over 5 s at the value prompt${name}, median of ${runs} | ${spread(s, 'ms', 2)} | the 5 s of wall time | ${(s.median / 5000).toExponential(1)}${s.median <= 50 ? ' ✓' : ' ✗'} | ≤ 50 ms |`);
    console.error(`files of one load${name}: ${files}`);
  }
  console.log('| figure | measured | anchor | ratio | goal |');
  console.log('| --- | ---: | ---: | ---: | ---: |');
  for (const row of rows) console.log(row);
} finally {
  await browser.close();
  await server.close();
  await blankServer.close();
  rmSync(blankDir, { recursive: true });
}
