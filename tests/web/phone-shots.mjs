// The README's pictures of the page on a phone, held upright (390 × 844 CSS pixels) and sideways
// (844 × 390), at a pixel ratio of 3, in headless Chromium with touch, played by taps as a person
// would: the menu with a game in progress, the configuration, the choice of a slot to save in,
// a fugitive's turn (his destinations marked) and a detectives' turn. Written at CSS pixels as
// OUT/telephone_{debout,couche}_{menu,configuration,sauvegarde,vaurel,detectives}.png.
//
// Environment: SITE (URL of the page, build-web/site/), SCREENS (the e2e_screens program of a
// desktop build), OUT (the folder of the pictures, docs/images), CHROMIUM (default /usr/bin/chromium).
// scripts/phone-shots builds, serves and runs it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import pw from 'playwright-core';

const site = process.env.SITE;
const out = process.env.OUT;
const helper = (...args) => execFileSync(process.env.SCREENS, args.map(String), { encoding: 'latin1' }).trim();
const point = (...name) => helper('point', ...name).split(' ').map(Number);
const work = mkdtempSync(join(tmpdir(), 'vaurel-shots-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

const waiting = (page) => page.waitForSelector('#vaurel[data-waiting="1"]', { timeout: 30000 });
// Waits for the next wait of the game after the one under way.
const next = async (page) => {
  await page.waitForFunction(() => document.getElementById('vaurel').dataset.waiting !== '1', null,
    { timeout: 5000 }).catch(() => {});
  await waiting(page);
};
const waitingFor = (page, code) => page.waitForFunction((c) =>
  document.getElementById('vaurel').dataset.waiting === '1' && Module.page.small.keys.includes(c), code, { timeout: 30000 });

async function tap(page, ...name) {
  const at = await page.evaluate(([c, r]) => Module.page.small.toPage(c, r), point(...name));
  assert.ok(at, `${name.join(' ')} is shown`);
  await page.touchscreen.tap(...at);
}
async function tapElement(page, selector) {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const b = await page.locator(selector).boundingBox();
  assert.ok(b, `${selector} is shown`);
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}
// A press anywhere: where nothing of the game is shown, or else on the game's prompt.
async function tapAnywhere(page) {
  const at = await page.evaluate(() => {
    const area = document.getElementById('plateau').getBoundingClientRect();
    const p = Module.page.small.pieces.find((q) => q.panel && !q.button);
    return Module.page.small.blank() || [area.left + p.x + p.w / 2, area.top + p.y - Module.page.small.scroll + p.h / 2];
  });
  await page.touchscreen.tap(...at);
}
// The configuration's line n, on its first line when its words wrap.
async function tapConfiguration(page, n) {
  const [column, row] = point('configuration', n);
  const at = await page.evaluate(([c, r]) => {
    const s = Module.page.small;
    const area = document.getElementById('plateau').getBoundingClientRect();
    const p = s.pieces.find((q) => r >= q.sy && r < q.sy + q.sh && (q.box || (c >= q.sx && c < q.sx + q.sw)));
    return p && [area.left + p.x + p.w / 2, area.top + p.y - s.scroll + p.h / 2];
  }, [column, row]);
  assert.ok(at, `configuration line ${n} is shown`);
  await page.touchscreen.tap(...at);
  await next(page);
}

async function shots(held, width, height) {
  const browser = await pw.chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
    headless: true,
  });
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 3, hasTouch: true,
    isMobile: true });
  const page = await context.newPage();
  const picture = (what) => page.screenshot({ path: join(out, `telephone_${held}_${what}.png`), scale: 'css' });

  await page.goto(`${site}?muet`);
  await page.waitForSelector('#commencer:not([disabled])');
  await tapElement(page, '#commencer');
  await waiting(page);
  assert.ok(await page.evaluate(() => Module.page.small.on), 'the small screens\' layout');
  await tapAnywhere(page);
  await next(page);
  // A human fugitive against the red, yellow and sky-blue detectives, human, and the violet and
  // blue ones of the computer.
  await tap(page, 'menu', 1);
  await next(page);
  await tapConfiguration(page, 0);
  await tapConfiguration(page, 3);
  await tapConfiguration(page, 4);
  await picture('configuration');
  await tapElement(page, '#touche-entree');
  await waitingFor(page, 27);
  await tapElement(page, '#touche-echap');
  await next(page);
  await picture('menu');
  await tap(page, 'menu', 3);
  await waitingFor(page, 57);
  await picture('sauvegarde');
  await tapElement(page, '#touche-echap');
  await next(page);
  await tap(page, 'menu', 4);
  await waitingFor(page, 27);
  await tapAnywhere(page);  // the round begins
  await next(page);
  await tapAnywhere(page);  // the detectives look away
  await next(page);
  await tap(page, 'ticket', 'taxi');
  await page.waitForFunction(() => Module.page.small.circles.length > 0 && document.getElementById('vaurel').dataset.waiting === '1');
  await picture('vaurel');
  const station = await page.evaluate(() => Module.page.small.circles.map((c) => Module.page.small.toPage(c.x, c.y)).find((p) => p));
  await page.touchscreen.tap(...station);
  // The destination taken, then the first wait of the detectives' turn: which detective moves
  // (their discs are its round zones).
  await page.waitForFunction(() => Module.page.small.circles.length === 0, null, { timeout: 30000 });
  await page.waitForFunction(() => Module.page.small.circles.length > 0 && document.getElementById('vaurel').dataset.waiting === '1',
    null, { timeout: 30000 });
  await picture('detectives');
  await browser.close();
}

await shots('debout', 390, 844);
await shots('couche', 844, 390);
console.log(`phone-shots: written in ${out}`);
