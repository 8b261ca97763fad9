// The browser page in headless Chromium, played like a person would: the start button, the
// opening and the welcome, a new game configured by clicks, saving under a name with an accented
// letter, the import of a prepared game, a human detective's move clicked on its station, a browser
// restart and a reload that find the saved games, loading, deleting, quitting and starting again;
// the export and import of the saved-games file; presses at two page sizes; desktop windows and
// display scalings (the picture at the largest size that fits, averaged when smaller, sharp then
// smooth when larger); a phone held sideways played by taps alone and one held upright; the leave
// prompt, the mute and full-screen buttons, the messages of a page that cannot start, the server's
// answers, offline play and installability, and two tabs saving side by side; and the figures and
// budgets (size of the .wasm, start to welcome, the drawing area at each size, what a first and
// an offline visit download, the detectives' worst plan in a page), which are printed.
//
// Every screen is checked against the game's own drawing of it (e2e_screens, from the desktop
// build) or by pixels at the stations the game's board data gives; every point, region and colour
// of the game is asked of e2e_screens by name. The tests never sleep: they wait for the canvas's
// data-waiting="1", which the page sets while the game waits for input.
//
// Environment: SITE (URL of build-web/site/), BENCH (URL of build-web/bench/plan_bench.html),
// WASM (path of vaurel.wasm), SCREENS (the e2e_screens program), SHOTS (a folder for screenshots),
// CHROMIUM (default /usr/bin/chromium).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import pw from 'playwright-core';
import { measured } from './measure.mjs';

const { chromium } = pw;

const site = process.env.SITE;
const shots = process.env.SHOTS;
const screens = process.env.SCREENS;
const refs = join(shots, 'reference');
rmSync(shots, { recursive: true, force: true });
mkdirSync(refs, { recursive: true });
execFileSync(screens, ['reference', refs]);

const figures = [];
const work = mkdtempSync(join(tmpdir(), 'vaurel-web-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// The prepared game of the desktop test: a computer fugitive at station 86 with taxi tickets only,
// against the red detective alone (human, taxi tickets only) at station 17. Station 19, where the
// detective goes, is far out of the fugitive's reach, so the round ends with nobody found.
const record = '86-0-0-4-0-0/17-0-0-10-1/1-4-8-10-0/2-4-8-10-0/3-4-8-10-0/5-4-8-10-0/0/1/86.1/4/0';
const prepared = Buffer.from(`Poursuite#${record}\n` + '#\n'.repeat(8), 'latin1');
const preparedFile = join(work, 'prepare.sauv');
writeFileSync(preparedFile, prepared);
// The same with the red detective at station 143, whose taxi reaches 141 and 144, 22 pixels apart,
// and 159, far from both.
const closeFile = join(work, 'close.sauv');
writeFileSync(closeFile, Buffer.from(`Poursuite#${record.replace('/17-0-0-10-1/', '/143-0-0-10-1/')}\n` + '#\n'.repeat(8), 'latin1'));

function helper(...args) {
  return execFileSync(screens, args.map(String), { encoding: 'latin1' }).trim();
}
// A point of the game's screens by its name, as the window's column and row from the top left.
const point = (...name) => helper('point', ...name).split(' ').map(Number);
const [, , windowWidth, windowHeight] = helper('geometry').split(' ').map(Number);
const red = helper('colour', 'red_detective');

// ---- The browser -------------------------------------------------------------------------

// VAUREL_FIREFOX=/usr/bin/firefox-esr runs the same tests in Firefox (through WebDriver BiDi), by hand.
async function launch(profile, options = {}) {
  const firefox = process.env.VAUREL_FIREFOX;
  const context = await (firefox ? pw.firefox : chromium).launchPersistentContext(profile, {
    ...(firefox ? { channel: 'moz-firefox', executablePath: firefox } : {
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    }),
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1100, height: 720 },
    ...options,
  });
  // Counts the tones the page plays, and times the start: from the click on the start button
  // to the first wait of the game, which is the wait for a click on the welcome text.
  await context.addInitScript(() => {
    window.tones = 0;
    const make = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      window.tones++;
      return make.call(this);
    };
    document.addEventListener('click', (e) => {
      if (e.target && e.target.id === 'commencer') {
        window.startedAt = performance.now();
        window.welcomeAt = undefined;
      }
    }, true);
    new MutationObserver(() => {
      const canvas = document.getElementById('vaurel');
      if (canvas && canvas.dataset.waiting === '1' && window.welcomeAt === undefined) {
        window.welcomeAt = performance.now();
      }
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-waiting'] });
  });
  const page = context.pages()[0] || (await context.newPage());
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  return { context, page };
}

// ---- The game on the page ----------------------------------------------------------------

let step = 0;

async function shot(page, name) {
  step += 1;
  const data = await page.evaluate(() => document.getElementById('vaurel').toDataURL('image/png'));
  const path = join(shots, `${String(step).padStart(2, '0')}-${name}.png`);
  writeFileSync(path, Buffer.from(data.split(',')[1], 'base64'));
  return path;
}

const waiting = (page) => page.waitForSelector('#vaurel[data-waiting="1"]', { timeout: 30000 });

// Waits until the game waits for input with a screen that passes `test`; a screen that fails is
// given another chance each time the game waits again, up to 30 s.
async function expectScreen(page, name, test) {
  const end = Date.now() + 30000;
  let path;
  while (Date.now() < end) {
    await waiting(page);
    path = await shot(page, name);
    if (test(path)) return path;
    await page.waitForFunction(() => document.getElementById('vaurel').dataset.waiting !== '1', null,
      { timeout: 2000 }).catch(() => {});
  }
  assert.fail(`screen ${name} never showed what was expected (last: ${path})`);
}

const sameAs = (reference) => (path) => helper('diff', join(refs, `${reference}.png`), path) === '0';
const stationColour = (path, station) => helper('pixel', path, ...point('station', station));
const redPrompt = (path) => Number(helper('count', path, 'prompt', 'prompt')) > 100;
const promptChanged = (before) => (path) => helper('diff', before, path, 'prompt') !== '0';

// The page's point at the centre of the window's pixel [column, row], wherever the canvas lies on
// the page and whatever its scale, or wherever the small screens' layout shows that pixel; with
// `anywhere` (a press that any point takes), a pixel that layout does not show is a press where
// nothing is shown, or in the middle of the game's area when all of it shows something.
async function pointAt(page, [column, row], anywhere = false) {
  const shown = await page.evaluate(([c, r, a]) => {
    if (!Module.page.small.on) return false;
    const box = document.getElementById('plateau').getBoundingClientRect();
    return Module.page.small.toPage(c, r) || (a ? Module.page.small.blank() || [box.left + box.width / 2, box.top + box.height / 2] : null);
  }, [column, row, anywhere]);
  if (shown !== false) {
    assert.ok(shown, `the game's pixel ${column}, ${row} is on the screen`);
    return shown;
  }
  const box = await page.locator('#vaurel').boundingBox();
  return [box.x + ((column + 0.5) * box.width) / windowWidth,
    box.y + ((row + 0.5) * box.height) / windowHeight];
}
// A press on the point of the game's screens named (see e2e_screens point).
async function click(page, ...name) {
  const [px, py] = await pointAt(page, point(...name));
  await page.mouse.click(px, py);
}
const menuEntry = (page, n) => click(page, 'menu', n);
const key = (page, name) => page.keyboard.press(name);
// As a keyboard that types it directly: a keydown whose key is the character.
const typeCharacter = (page, c) =>
  page.evaluate((k) => document.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true })), c);

async function startHere(page) {
  await page.waitForSelector('#commencer:not([disabled])');
  await page.click('#commencer');
}
async function start(page, url) {
  await page.goto(url);
  await startHere(page);
}

async function exported(page) {
  if (process.env.VAUREL_FIREFOX) {
    // Downloads are not seen through WebDriver BiDi: the bytes the button would give instead.
    return Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/vaurel/vaurel.sauv'))));
  }
  const download = page.waitForEvent('download');
  await page.click('#exporter');
  const file = await download;
  assert.equal(file.suggestedFilename(), 'vaurel.sauv');
  return readFileSync(await file.path());
}

async function importFile(page, path) {
  const before = Number((await page.getAttribute('#importer', 'data-imports')) || 0);
  await page.setInputFiles('#importer', path);
  await page.waitForSelector(`#importer[data-imports="${before + 1}"]`);
  return page.textContent('#message');
}

const lines = (bytes) => bytes.toString('latin1').replace(/\r/g, '').split('\n').slice(0, -1);

// The name "Fée 1" typed three ways: a key, a dispatched é, and the hidden text field of devices
// without a keyboard.
async function typeName(page) {
  await key(page, 'F');
  await typeCharacter(page, 'é');
  await page.focus('#clavier-texte');
  await page.keyboard.insertText('e 1');
  await page.locator('#clavier-texte').blur();
}

// ---- The whole program -------------------------------------------------------------------

async function wholeProgram() {
  const profile = join(work, 'profile');
  let { context, page } = await launch(profile);

  // First start, with sound: the opening's twelve tones, then the welcome without saved games.
  await start(page, site);
  await expectScreen(page, 'welcome_first', sameAs('welcome_first'));
  const timing = await page.evaluate(() => ({
    ms: window.welcomeAt - window.startedAt,
    tones: window.tones,
    sound: Module.page.audio && Module.page.audio.state === 'running',
  }));
  // Without an audio device (Firefox here) the tones are silent pauses of the same length.
  assert.equal(timing.tones, timing.sound ? 12 : 0, 'the opening plays twelve tones');
  // Timings are reported against their budget, never a reason to fail: a loaded machine is slow.
  figures.push(`start click to welcome: ${Math.round(timing.ms)} ms (opening 1800 ms of tones; ` +
    `budget 2300 ms${timing.ms <= 2300 ? '' : ', OVER BUDGET'})`);
  await click(page, 'centre');
  await expectScreen(page, 'menu_first', sameAs('menu_first'));
  await page.click('#exporter');
  await page.waitForSelector('#message:has-text("rien à exporter")');

  // A new game configured by clicks: the yellow, violet, blue and sky-blue detectives go from
  // human to computer to absent; the red one stays human against the computer fugitive.
  await menuEntry(page, 1);
  await waiting(page);
  for (let line = 2; line <= 5; line++) {
    for (let i = 0; i < 2; i++) await click(page, 'configuration', line);
  }
  await key(page, 'Enter');
  await expectScreen(page, 'new_game', redPrompt);
  await key(page, 'Escape');
  await expectScreen(page, 'menu_game', sameAs('menu_game'));
  await menuEntry(page, 3);
  await key(page, '1');
  await expectScreen(page, 'name_entry', sameAs('name_entry'));
  await typeName(page);
  await expectScreen(page, 'name_typed', sameAs('name_typed'));
  await key(page, 'Enter');
  await expectScreen(page, 'saved_new_game', sameAs('menu_saves_game'));
  const first = lines(await exported(page));
  assert.equal(first.length, 9);
  assert.equal(Buffer.from(first[0].split('#')[0], 'latin1').toString('hex'), '46e9652031', 'the name Fée 1');
  const kinds = first[0].split('#')[1].split('/').slice(1, 6).map((d) => d.split('-')[4]);
  assert.deepEqual(kinds, ['1', '0', '0', '0', '0'], 'a human red detective alone');

  // The prepared game imported while the game runs: taken, for the next start.
  assert.match(await importFile(page, preparedFile), /1 partie importée/);
  assert.deepEqual(await exported(page), prepared);

  // A browser restart keeps the file; the muted start finds it.
  await context.close();
  ({ context, page } = await launch(profile));
  await start(page, `${site}?muet`);
  await expectScreen(page, 'welcome_saves', sameAs('welcome'));
  assert.equal(await page.evaluate(() => window.tones), 0, '?muet silences the opening');
  await click(page, 'centre');
  await expectScreen(page, 'menu_saves', sameAs('menu_saves'));
  await menuEntry(page, 2);
  await expectScreen(page, 'load_list', sameAs('load_list'));
  await key(page, '1');
  await expectScreen(page, 'load_question', sameAs('load_question'));
  await key(page, 'c');

  // The human detective's move, clicked on its ticket and its station.
  const roundPrompt = await expectScreen(page, 'game', (p) =>
    stationColour(p, 17) === red && stationColour(p, 19) !== red && redPrompt(p));
  await click(page, 'map');
  await expectScreen(page, 'fugitive_prompt', promptChanged(roundPrompt));
  await click(page, 'map');
  // The taxi ticket offered, and no métro or bus ticket.
  const ticketShot = await expectScreen(page, 'ticket_choice', (p) =>
    helper('button', p, 'taxi') === '0' && helper('other', p, 'strip', 'metro_bus_tickets') === '0');
  await click(page, 'ticket', 'taxi');
  // The ticket buttons gone from the strip, the prompt changed.
  await expectScreen(page, 'destination_choice', (p) =>
    helper('other', p, 'strip', 'ticket_buttons') === '0' && promptChanged(ticketShot)(p));
  await click(page, 'station', 19);
  await expectScreen(page, 'detective_moved', (p) =>
    stationColour(p, 19) === red && stationColour(p, 17) !== red &&
    helper('diff', roundPrompt, p, 'prompt') === '0');

  // Escape between rounds, then the game saved in slot 2 under a name with an accent.
  await key(page, 'Escape');
  await expectScreen(page, 'menu_in_progress', sameAs('menu_saves_game'));
  await menuEntry(page, 3);
  await expectScreen(page, 'save_list', sameAs('save_list'));
  await key(page, '2');
  await expectScreen(page, 'name_entry_2', sameAs('name_entry'));
  await typeName(page);
  await expectScreen(page, 'name_typed_2', sameAs('name_typed'));
  await key(page, 'Enter');
  await expectScreen(page, 'menu_after_save', sameAs('menu_saves_game'));
  const saved = lines(await exported(page));
  assert.equal(saved[0], `Poursuite#${record}`);
  const fields = saved[1].split('#')[1].split('/');
  assert.equal(Buffer.from(saved[1].split('#')[0], 'latin1').toString('hex'), '46e9652031');
  assert.equal(fields[1], '19-0-0-9-1', 'the red detective on 19 with 9 taxi tickets');
  assert.equal(fields[9], '5', 'the fugitive has made 5 moves');

  // A reload: the welcome finds the saves; the game loaded shows the red detective on 19.
  await page.reload();
  await startHere(page);
  await expectScreen(page, 'welcome_reloaded', sameAs('welcome'));
  await click(page, 'centre');
  await expectScreen(page, 'menu_reloaded', sameAs('menu_saves'));
  await menuEntry(page, 2);
  await waiting(page);
  await key(page, '2');
  await waiting(page);
  await key(page, 'c');
  await expectScreen(page, 'loaded', (p) =>
    stationColour(p, 19) === red && stationColour(p, 17) !== red && redPrompt(p));

  // The deletion of slot 2: the list shows only the prepared game, and so does the file.
  await key(page, 'Escape');
  await expectScreen(page, 'menu_loaded', sameAs('menu_saves_game'));
  await menuEntry(page, 2);
  await waiting(page);
  await key(page, '2');
  await waiting(page);
  await key(page, 's');
  await expectScreen(page, 'deleted', sameAs('load_list'));
  assert.deepEqual(lines(await exported(page)), lines(prepared));
  await key(page, 'Escape');
  await expectScreen(page, 'menu_after_deletion', sameAs('menu_saves_game'));

  // Quitting: the farewell, then the page's end of the game, which starts a new one on demand.
  await menuEntry(page, 5);
  await page.waitForSelector('#fin', { state: 'visible', timeout: 30000 });
  assert.equal(await page.isHidden('#vaurel'), true);
  assert.match(await page.textContent('#fin'), /La partie est terminée/);
  await page.click('#commencer');
  await expectScreen(page, 'welcome_again', sameAs('welcome'));
  await click(page, 'centre');
  await expectScreen(page, 'menu_again', sameAs('menu_saves'));

  // Export and import give back the same bytes; a damaged file is refused and changes nothing.
  const before = await exported(page);
  const roundTrip = join(work, 'round.sauv');
  writeFileSync(roundTrip, before);
  assert.match(await importFile(page, roundTrip), /1 partie importée/);
  assert.deepEqual(await exported(page), before);
  const damaged = join(work, 'damaged.sauv');
  writeFileSync(damaged, Buffer.concat([Buffer.from('Poursuite\n', 'latin1'), Buffer.from('#\n'.repeat(8))]));
  assert.match(await importFile(page, damaged), /n'est pas un fichier de sauvegarde lisible/);
  const short = join(work, 'short.sauv');
  writeFileSync(short, Buffer.from(`Poursuite#${record}\n` + '#\n'.repeat(7), 'latin1'));
  assert.match(await importFile(page, short), /n'est pas un fichier de sauvegarde lisible/);
  assert.deepEqual(await exported(page), before);
  await context.close();
}

// ---- Presses at other page sizes ---------------------------------------------------------

// The page is muted by ?muet, or by a file "nosound.txt" in the game's folder, as on the desktop.
async function pageSize(name, options, check, silence) {
  const { context, page } = await launch(join(work, `profile-${name}`), options);
  const url = silence === 'address' ? `${site}?muet` : site;
  await page.goto(url);
  await page.waitForSelector('#importer:not([disabled])');
  assert.match(await importFile(page, preparedFile), /1 partie importée/);
  if (silence === 'file') await page.evaluate(() => Module.FS.writeFile('/vaurel/nosound.txt', ''));
  await startHere(page);
  await expectScreen(page, `${name}-welcome`, sameAs('welcome'));
  assert.equal(await page.evaluate(() => window.tones), 0, `the opening is muted by the ${silence}`);
  const box = await page.locator('#vaurel').boundingBox();
  check(box);
  figures.push(`${name}: canvas ${box.width.toFixed(1)} × ${box.height.toFixed(1)} CSS pixels`);
  const press = options.hasTouch && !process.env.VAUREL_FIREFOX  // touch through BiDi: not yet
    ? async (...named) => page.touchscreen.tap(...(await pointAt(page, point(...named), named[0] === 'centre')))
    : async (...named) => click(page, ...named);
  await press('centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_saves'));
  // Between the first two entries, a press leaves the menu as it is; on the second, it loads.
  if (await page.evaluate(() => Module.page.small.on)) {
    // The small screens' layout shows no gap between the entries: a press where nothing is shown.
    const area = await page.locator('#plateau').boundingBox();
    await page.touchscreen.tap(area.x + 2, area.y + area.height - 2);
  } else {
    await press('menu_gap', 1);
  }
  await expectScreen(page, `${name}-menu_still`, sameAs('menu_saves'));
  await press('menu', 2);
  await expectScreen(page, `${name}-load_list`, sameAs('load_list'));
  await context.close();
}

// ---- Every screen: phones, window sizes, leaving, sound, offline --------------------------

// A tap on the point of the game's screens named (see e2e_screens point), or on a page element.
async function tap(page, ...name) {
  await page.touchscreen.tap(...(await pointAt(page, point(...name), name[0] === 'centre')));
}
async function tapElement(page, selector) {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const b = await page.locator(selector).boundingBox();
  assert.ok(b, `${selector} is shown`);
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}
// What a screen keyboard types: the page's Clavier button, then text into its hidden field.
async function screenKeyboard(page, text) {
  await tapElement(page, '#clavier');
  await page.keyboard.insertText(text);
}

// The game's picture and, when the page resamples it, the picture shown, as RGBA bytes.
async function pictures(page) {
  const got = await page.evaluate(() => {
    const read = (c) => {
      const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return { width: c.width, height: c.height, data: btoa(text) };
    };
    const view = document.getElementById('vaurel-vue');
    return { game: read(document.getElementById('vaurel')), shown: view.hidden ? null : read(view) };
  });
  const bytes = (p) => p && { ...p, data: Buffer.from(p.data, 'base64') };
  return { game: bytes(got.game), shown: bytes(got.shown) };
}

// Each pixel of the smaller picture as the mean of the game's pixels under it, each weighed by
// the area it covers.
function averagedReference(game, width, height) {
  const w = game.width;
  const h = game.height;
  const out = Buffer.alloc(width * height * 4);
  for (let Y = 0; Y < height; Y++) {
    const top = (Y * h) / height;
    const bottom = ((Y + 1) * h) / height;
    for (let X = 0; X < width; X++) {
      const left = (X * w) / width;
      const right = ((X + 1) * w) / width;
      const sum = [0, 0, 0];
      let area = 0;
      for (let y = Math.floor(top); y < bottom; y++) {
        const dy = Math.min(bottom, y + 1) - Math.max(top, y);
        for (let x = Math.floor(left); x < right; x++) {
          const a = dy * (Math.min(right, x + 1) - Math.max(left, x));
          for (let c = 0; c < 3; c++) sum[c] += a * game.data[(y * w + x) * 4 + c];
          area += a;
        }
      }
      for (let c = 0; c < 3; c++) out[(Y * width + X) * 4 + c] = Math.round(sum[c] / area);
      out[(Y * width + X) * 4 + 3] = 255;
    }
  }
  return out;
}

// The larger picture: each game pixel a square of k × k (the largest whole number that fits),
// then a bilinear step to the final size, pixel centres at half pixels, edges held.
function enlargedReference(game, width, height) {
  const w = game.width;
  const h = game.height;
  const k = Math.max(1, Math.floor(Math.min(width / w, height / h)));
  const at = (x, y, c) => game.data[(Math.floor(y / k) * w + Math.floor(x / k)) * 4 + c];
  const out = Buffer.alloc(width * height * 4);
  for (let Y = 0; Y < height; Y++) {
    const sy = Math.min(Math.max(((Y + 0.5) * k * h) / height - 0.5, 0), k * h - 1);
    const y0 = Math.floor(sy);
    const y1 = Math.min(y0 + 1, k * h - 1);
    const fy = sy - y0;
    for (let X = 0; X < width; X++) {
      const sx = Math.min(Math.max(((X + 0.5) * k * w) / width - 0.5, 0), k * w - 1);
      const x0 = Math.floor(sx);
      const x1 = Math.min(x0 + 1, k * w - 1);
      const fx = sx - x0;
      for (let c = 0; c < 3; c++) {
        const top = at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx;
        const bottom = at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx;
        out[(Y * width + X) * 4 + c] = Math.round(top * (1 - fy) + bottom * fy);
      }
      out[(Y * width + X) * 4 + 3] = 255;
    }
  }
  return out;
}

function largestDifference(a, b) {
  let most = 0;
  for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
  return most;
}

// The game's picture on desktop windows: it takes the largest size that fits (not a whole-number
// scale), and a reduced picture averages the game's pixels so that its text stays legible.
async function windowSize(width, height, scaling = 1) {
  const name = `window-${width}x${height}${scaling === 1 ? '' : `-at-${scaling * 100}%`}`;
  const { context, page } = await launch(join(work, `profile-${name}`),
    { viewport: { width, height }, deviceScaleFactor: scaling });
  await start(page, `${site}?muet`);
  await expectScreen(page, `${name}-welcome`, sameAs('welcome_first'));
  const box = await page.locator('#vaurel').boundingBox();
  const largest = Math.min(width / windowWidth, height / windowHeight);
  assert.ok(box.width / windowWidth >= 0.85 * largest,
    `${name}: the game takes ${box.width} of the ${Math.round(windowWidth * largest)} pixels available`);
  assert.ok(Math.abs(box.width / box.height - windowWidth / windowHeight) < 0.01, `${name}: the proportions kept`);
  const where = await page.evaluate(() => (document.body.classList.contains('cote') ? 'beside' : 'under'));
  figures.push(`${name}: drawing area ${box.width.toFixed(0)} × ${box.height.toFixed(0)} CSS pixels ` +
    `(${Math.round((100 * box.width) / windowWidth / largest)} % of the largest that fits; controls ${where})`);
  const { game, shown } = await pictures(page);
  if ((box.width * scaling) % windowWidth === 0) {
    assert.equal(shown, null, `${name}: at a whole-number scale the browser copies the game's pixels`);
  } else if (shown.width < game.width) {
    assert.equal(shown.width, Math.round(box.width * scaling), 'one canvas pixel a device pixel');
    const reference = averagedReference(game, shown.width, shown.height);
    assert.ok(largestDifference(shown.data, reference) <= 1, `${name}: the reduced picture is averaged`);
  } else {
    assert.equal(shown.width, Math.round(box.width * scaling), 'one canvas pixel a device pixel');
    // The browser's bilinear step weighs in coarser fractions than the reference: its pixels are
    // off by 28 at most, by 0.04 on average; a picture left blocky is off by 187 and 0.38.
    const reference = enlargedReference(game, shown.width, shown.height);
    let total = 0;
    for (let i = 0; i < reference.length; i++) total += Math.abs(reference[i] - shown.data[i]);
    assert.ok(largestDifference(shown.data, reference) <= 48 && total / reference.length <= 0.15,
      `${name}: the enlarged picture is sharp, then smoothed`);
  }
  // A bar that wraps onto more lines takes room from the game, which is placed again.
  await page.evaluate(() => { document.getElementById('message').textContent = 'Un message long. '.repeat(30); });
  await page.waitForFunction(() => {
    const game = document.getElementById('vaurel').getBoundingClientRect();
    const area = document.getElementById('plateau').getBoundingClientRect();
    return game.bottom <= area.bottom + 0.5 && game.right <= area.right + 0.5;
  }, null, { timeout: 5000 });
  // Presses still land where the game drew its zones.
  await click(page, 'centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_first'));
  await menuEntry(page, 1);
  await waiting(page);
  await key(page, 'Enter');
  await expectScreen(page, `${name}-new_game`, redPrompt);
  await context.close();
}

const phone = { deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// A phone held sideways, played by taps alone: the game fills the screen's height, the controls
// are a strip beside it, the page's own Escape and Enter keys replace the keyboard's, and a tap
// a little beside a station picks it.
async function phoneLandscape() {
  const name = 'phone-landscape';
  const { context, page } = await launch(join(work, `profile-${name}`),
    { ...phone, viewport: { width: 844, height: 390 } });
  await page.goto(site);
  await page.waitForSelector('#importer:not([disabled])');
  assert.match(await importFile(page, preparedFile), /1 partie importée/);
  await tapElement(page, '#commencer');
  await expectScreen(page, `${name}-welcome`, sameAs('welcome'));
  const ms = await page.evaluate(() => window.welcomeAt - window.startedAt);
  figures.push(`${name}: start tap to welcome ${Math.round(ms)} ms (budget 2300 ms` +
    `${ms <= 2300 ? '' : ', OVER BUDGET'})`);
  const box = await page.locator('#vaurel').boundingBox();
  assert.ok(box.height >= 0.9 * 390, `the game takes ${box.height} of the screen's 390 pixels of height`);
  figures.push(`${name}: drawing area ${box.width.toFixed(0)} × ${box.height.toFixed(0)} CSS pixels`);
  for (const id of ['touche-echap', 'touche-entree', 'clavier', 'muet', 'exporter']) {
    const b = await page.locator(`#${id}`).boundingBox();
    assert.ok(b && b.height >= 44 && b.width >= 44, `#${id} is a finger wide`);
    assert.ok(b.x >= box.x + box.width, `#${id} lies beside the game`);
  }

  await tap(page, 'centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_saves'));
  await tap(page, 'menu', 2);
  await expectScreen(page, `${name}-load_list`, sameAs('load_list'));
  await screenKeyboard(page, '1');
  await expectScreen(page, `${name}-load_question`, sameAs('load_question'));
  await page.keyboard.insertText('c');
  const roundPrompt = await expectScreen(page, `${name}-game`, (p) =>
    stationColour(p, 17) === red && redPrompt(p));
  await tap(page, 'map');
  await expectScreen(page, `${name}-fugitive_prompt`, promptChanged(roundPrompt));
  await tap(page, 'map');
  const ticketChoice = (p) =>
    helper('button', p, 'taxi') === '0' && helper('other', p, 'strip', 'metro_bus_tickets') === '0';
  const ticketShot = await expectScreen(page, `${name}-ticket_choice`, ticketChoice);
  const destinationChoice = (p) =>
    helper('other', p, 'strip', 'ticket_buttons') === '0' && promptChanged(ticketShot)(p);
  await tap(page, 'ticket', 'taxi');
  await expectScreen(page, `${name}-destination_choice`, destinationChoice);
  // Escape changes the ticket.
  await tapElement(page, '#touche-echap');
  await expectScreen(page, `${name}-ticket_again`, ticketChoice);
  await tap(page, 'ticket', 'taxi');
  await expectScreen(page, `${name}-destination_again`, destinationChoice);

  // 8 CSS pixels from station 19, on the side away from the other stations.
  const stations = [];
  for (let n = 0; n < 199; n++) stations.push(point('station', n));
  const [sx, sy] = stations[19];
  const perCss = windowWidth / box.width;  // game pixels per CSS pixel
  let best = null;
  for (let k = 0; k < 16; k++) {
    const angle = (k * Math.PI) / 8;
    const gx = sx + 8 * perCss * Math.cos(angle);
    const gy = sy + 8 * perCss * Math.sin(angle);
    const others = Math.min(...stations.filter((_, i) => i !== 19).map(([x, y]) => Math.hypot(x - gx, y - gy)));
    if (!best || others > best.others) best = { angle, others };
  }
  const [cx, cy] = await pointAt(page, [sx, sy]);
  await page.touchscreen.tap(cx + 8 * Math.cos(best.angle), cy + 8 * Math.sin(best.angle));
  await expectScreen(page, `${name}-detective_moved`, (p) =>
    stationColour(p, 19) === red && stationColour(p, 17) !== red);

  // Leaving the game with the page's Escape, then saving it in slot 2 with the screen keyboard.
  await tapElement(page, '#touche-echap');
  await expectScreen(page, `${name}-menu_in_progress`, sameAs('menu_saves_game'));
  await tap(page, 'menu', 3);
  await expectScreen(page, `${name}-save_list`, sameAs('save_list'));
  await screenKeyboard(page, '2');
  await expectScreen(page, `${name}-name_entry`, sameAs('name_entry'));
  await page.keyboard.insertText('Fée 1');
  await expectScreen(page, `${name}-name_typed`, sameAs('name_typed'));
  await tapElement(page, '#touche-entree');
  await expectScreen(page, `${name}-saved`, sameAs('menu_saves_game'));
  const saved = lines(Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/vaurel/vaurel.sauv')))));
  assert.equal(saved[1].split('#')[1].split('/')[1], '19-0-0-9-1', 'the red detective saved on 19');
  await context.close();
}

// Two fingers on the map, from `spread` CSS pixels apart to `to`, around the point (x, y).
async function pinch(page, x, y, spread, to) {
  const cdp = await page.context().newCDPSession(page);
  const at = (d) => [{ x: x - d / 2, y, id: 1 }, { x: x + d / 2, y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(spread) });
  for (let i = 1; i <= 8; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(spread + ((to - spread) * i) / 8) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
async function drag(page, x, y, dx, dy) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  for (let i = 1; i <= 6; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + (dx * i) / 6, y: y + (dy * i) / 6, id: 1 }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// Whether the enlarged map on the view is the game's pixels each made a square of k × k device
// pixels, over a patch at its middle.
async function sharpMap(page) {
  return page.evaluate(() => {
    const s = Module.page.small;
    const m = s.pieces.find((p) => p.map);
    const r = window.devicePixelRatio;
    const game = document.getElementById('vaurel').getContext('2d');
    const view = document.getElementById('vaurel-vue').getContext('2d');
    const gx = Math.ceil(m.sx + m.sw / 3), gy = Math.ceil(m.sy + m.sh / 3);
    const source = game.getImageData(gx, gy, 12, 12).data;
    const dx = Math.round((m.x + ((gx - m.sx) * m.k) / r) * r), dy = Math.round((m.y + ((gy - m.sy) * m.k) / r) * r);
    const shown = view.getImageData(dx, dy, 12 * m.k, 12 * m.k).data;
    for (let y = 0; y < 12 * m.k; y++) {
      for (let x = 0; x < 12 * m.k; x++) {
        const a = ((Math.floor(y / m.k) * 12) + Math.floor(x / m.k)) * 4, b = (y * 12 * m.k + x) * 4;
        for (let c = 0; c < 3; c++) if (source[a + c] !== shown[b + c]) return false;
      }
    }
    return true;
  });
}

// A point of the page that a press anywhere takes and nothing else: where the small screens'
// layout shows nothing, or else on the game's prompt.
const anywhere = (page) => page.evaluate(() => {
  const area = document.getElementById('plateau').getBoundingClientRect();
  const p = Module.page.small.pieces.find((q) => q.panel && !q.button);
  return Module.page.small.blank() || [area.left + p.x + p.w / 2, area.top + p.y - Module.page.small.scroll + p.h / 2];
});

// Waits until the game waits for the key of that code, among others.
const waitingFor = (page, code) => page.waitForFunction((c) =>
  document.getElementById('vaurel').dataset.waiting === '1' && Module.page.small.keys.includes(c), code, { timeout: 30000 });

// A tap on the line of slot n (1 to 9) of the load or save list, the list's nine last lines,
// the list moved by a finger first if that line lies under the screen's edge.
async function tapSlot(page, n) {
  const at = async () => page.evaluate((slot) => {
    const s = Module.page.small;
    const area = document.getElementById('plateau').getBoundingClientRect();
    const p = s.pieces.find((q) => q.line === s.lineCount - 10 + slot);
    return p && { x: area.left + p.x + p.w / 2, y: area.top + p.y - s.scroll + p.h / 2, bottom: area.bottom };
  }, n);
  let p = await at();
  assert.ok(p, `slot ${n} has a line`);
  if (p.y > p.bottom - 30) {
    await drag(page, p.x, p.bottom - 30, 0, -Math.min(p.y - p.bottom + 60, p.bottom - 60));
    p = await at();
  }
  assert.ok(p.y < p.bottom, `slot ${n}'s line is on the screen`);
  await page.touchscreen.tap(p.x, p.y);
}
// A tap on the configuration's line n, on the line `row` of its picture when its words wrap, and
// the screen changed by it.
async function tapConfiguration(page, n, row) {
  await waiting(page);
  const before = await shot(page, `configuration_${n}_before`);
  const [column, y] = point('configuration', n);
  const at = await page.evaluate(([c, r, k]) => {
    const s = Module.page.small;
    const area = document.getElementById('plateau').getBoundingClientRect();
    const all = s.pieces.filter((p) => r >= p.sy && r < p.sy + p.sh && (p.box || (c >= p.sx && c < p.sx + p.sw)));
    const lines = [...new Set(all.map((p) => p.y))].sort((a, b) => a - b);
    const p = all.find((q) => q.y === lines[Math.min(k, lines.length - 1)]);
    return p && [area.left + p.x + p.w / 2, area.top + p.y - s.scroll + p.h / 2];
  }, [column, y, row]);
  assert.ok(at, `configuration line ${n} is shown`);
  await page.touchscreen.tap(...at);
  await expectScreen(page, `configuration_${n}_after`, (p) => helper('diff', before, p) !== '0');
}

// A phone held upright or sideways, or a small phone, in the small screens' layout: the map at the
// whole width (upright) or height, the game's texts with capitals of 12 CSS pixels or more, the
// targets 44 or more; played by taps: a saved game loaded, a human detective's move, the map
// pinched larger, sharp at a whole number of device pixels per game pixel, moved by a finger, a
// station tapped on it, and given back its size by a double tap.
async function phoneLayout(name, width, height, ratio) {
  const { context, page } = await launch(join(work, `profile-${name}`),
    { ...phone, deviceScaleFactor: ratio, viewport: { width, height } });
  await page.goto(`${site}?muet`);
  await page.waitForSelector('#importer:not([disabled])');
  assert.match(await importFile(page, closeFile), /1 partie importée/);
  assert.equal(await page.isVisible('#tourner'), false, 'upright is a layout of its own');
  assert.match(await page.textContent('#commencer'), /^Touchez pour commencer/);
  await tapElement(page, '#commencer');
  await expectScreen(page, `${name}-welcome`, sameAs('welcome'));
  assert.equal(await page.evaluate(() => Module.page.small.on), true, `${name}: the small screens' layout`);
  const row = [];
  const note = async (screen, legibleToo) => {
    const m = await measured(page);
    assert.ok(m.pieces > 0, `${name} ${screen}: the small screens' layout shows it`);
    row.push(`${screen} capitals ${m.capital.toFixed(1)}, targets ${m.target.toFixed(1)}`);
    assert.ok(m.target >= 44, `${name} ${screen}: the smallest target is ${m.target} CSS pixels`);
    if (legibleToo) assert.ok(m.capital >= 12, `${name} ${screen}: capitals of ${m.capital} CSS pixels`);
    return m;
  };
  await note('welcome', true);
  await tap(page, 'centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_saves'));
  await note('menu', true);
  // The configuration, as it comes and with its longest lines (the five detectives played by the
  // computer), whose words wrap in their boxes; a tap on the two lines of a wrapped box changes it.
  await tap(page, 'menu', 1);
  await expectScreen(page, `${name}-configuration`, (p) => helper('diff', join(refs, 'menu_saves.png'), p) !== '0');
  await note('configuration', true);
  for (let line = 1; line <= 5; line++) await tapConfiguration(page, line, 0);
  const wide = await shot(page, `${name}-configuration_computers`);
  await note('configuration with computers', true);
  // Three taps on the last box, on either of its lines, bring it round to where it was.
  await tapConfiguration(page, 5, 1);
  await tapConfiguration(page, 5, 0);
  await tapConfiguration(page, 5, 1);
  await waiting(page);
  assert.equal(helper('diff', wide, await shot(page, `${name}-configuration_round`)), '0', 'the taps changed line 5 alone');
  await tapElement(page, '#touche-echap');
  await expectScreen(page, `${name}-menu_again`, sameAs('menu_saves'));
  assert.notEqual(helper('diff', join(refs, 'menu_saves.png'), wide), '0');
  await tap(page, 'menu', 2);
  await expectScreen(page, `${name}-load_list`, sameAs('load_list'));
  await note('load list', true);
  assert.equal(await page.locator('#choix-touches button').count(), 0, 'the slots are the list\'s lines');
  await tapSlot(page, 1);
  await expectScreen(page, `${name}-load_question`, sameAs('load_question'));
  await note('load question', true);
  await tapElement(page, '#choix-touches button[aria-label="Touche C"]');
  const roundPrompt = await expectScreen(page, `${name}-game`, (p) => stationColour(p, 143) === red && redPrompt(p));
  const game = await note('game', true);
  if (width < height) {
    assert.ok(game.map[0] >= width - 0.5, `${name}: the map takes the whole width`);
  } else {
    assert.ok(game.map[1] >= 0.6 * height, `${name}: the map takes ${game.map[1]} of the height`);
  }
  await tap(page, 'map');
  await expectScreen(page, `${name}-fugitive_prompt`, promptChanged(roundPrompt));
  await tap(page, 'map');
  const ticketChoice = (p) =>
    helper('button', p, 'taxi') === '0' && helper('other', p, 'strip', 'metro_bus_tickets') === '0';
  const ticketShot = await expectScreen(page, `${name}-ticket_choice`, ticketChoice);
  await note('ticket choice', true);
  await tap(page, 'ticket', 'taxi');
  const destinationShot = await expectScreen(page, `${name}-destination_choice`, (p) =>
    helper('other', p, 'strip', 'ticket_buttons') === '0' && promptChanged(ticketShot)(p));

  // The stations the taxi reaches are offered, and marked on the view; a tap between 141 and 144,
  // closer than a finger, plays neither: the map is enlarged round them until they lie a finger
  // apart, and a double tap gives it back its size.
  const offered = await page.evaluate(() => Module.page.small.circles.map((c) => `${c.x} ${c.y}`).sort());
  assert.deepEqual(offered, [141, 142, 144, 150, 159].map((n) => point('station', n).join(' ')).sort());
  const [a, b] = [point('station', 141), point('station', 144)];
  const k0 = await page.evaluate(() => Module.page.small.mapBox.k0);
  const d = Math.hypot(a[0] - b[0], a[1] - b[1]);
  row.push(`stations 141 and 144 ${((d * k0) / ratio).toFixed(1)} CSS pixels apart at rest`);
  const middle = await pointAt(page, [Math.round((a[0] + b[0]) / 2), Math.round((a[1] + b[1]) / 2)]);
  await page.touchscreen.tap(...middle);
  await page.waitForFunction(() => Module.page.small.zoom > 1);
  const k = await page.evaluate(() => Module.page.small.pieces[0].k);
  assert.ok((d * k) / ratio >= 44, `${name}: 141 and 144 now lie ${(d * k) / ratio} CSS pixels apart`);
  await waiting(page);
  assert.equal(helper('diff', destinationShot, await shot(page, `${name}-still_choosing`)), '0', 'no move was played');
  const [ax, ay] = await pointAt(page, a);
  await page.touchscreen.tap(ax, ay);
  await page.touchscreen.tap(ax, ay);
  await page.waitForFunction(() => Module.page.small.zoom === 1);

  // Two fingers spread on the map enlarge it, at a whole number of device pixels per game pixel.
  // Around station 159, where the detective goes.
  const box = await page.evaluate(() => Module.page.small.mapBox);
  const area = await page.locator('#plateau').boundingBox();
  const [sx, sy] = await pointAt(page, point('station', 159));
  const mx = Math.max(area.x + box.x + 25, Math.min(sx, area.x + box.x + box.w - 25));
  const my = Math.max(area.y + box.y + 25, Math.min(sy, area.y + box.y + box.h - 25));
  await pinch(page, mx, my, 40, 160);
  const zoomed = await page.evaluate(() => ({ zoom: Module.page.small.zoom, k: Module.page.small.pieces[0].k }));
  assert.ok(zoomed.zoom >= 2, `${name}: the pinch enlarged the map ${zoomed.zoom} times`);
  assert.ok(Math.abs(zoomed.k - Math.round(zoomed.k)) < 1e-9, `${name}: ${zoomed.k} device pixels per game pixel`);
  assert.ok(await sharpMap(page), `${name}: the enlarged map is sharp`);
  row.push(`map pinched to ${zoomed.k} device pixels per game pixel`);
  // A finger moves it, as far as its edge.
  const shownPart = () => page.evaluate(() => [Module.page.small.ox, Module.page.small.oy, 700 - Module.page.small.pieces[0].sw]);
  const before = await shownPart();
  await drag(page, mx, my, -30, -20);
  const after = await shownPart();
  const moved = Math.min((30 * ratio) / zoomed.k, after[2] - before[0]);
  assert.ok(Math.abs(after[0] - before[0] - moved) < 0.5, `${name}: the map moved by ${after[0] - before[0]}, not ${moved}`);
  // Station 159 tapped on the enlarged map.
  await tap(page, 'station', 159);
  await expectScreen(page, `${name}-detective_moved`, (p) => stationColour(p, 159) === red && stationColour(p, 143) !== red);
  // A double tap gives the map back its size.
  await page.touchscreen.tap(mx, my);
  await page.touchscreen.tap(mx, my);
  await page.waitForFunction(() => Module.page.small.zoom === 1);

  // Saved in slot 2 under a name with an é and loaded again, by taps alone: the slot's line, the
  // question of a slot already taken answered no, the page's field for the name with the device's
  // keyboard, the button of the load's letter.
  await tapElement(page, '#touche-echap');
  await expectScreen(page, `${name}-menu_in_progress`, sameAs('menu_saves_game'));
  await tap(page, 'menu', 3);
  await expectScreen(page, `${name}-save_list`, sameAs('save_list'));
  await note('save list', true);
  await tapSlot(page, 1);
  await expectScreen(page, `${name}-overwrite_question`, (p) => helper('diff', join(refs, 'save_list.png'), p) !== '0');
  await note('overwrite question', true);
  await tapElement(page, '#choix-touches button[aria-label="Touche N"]');
  await expectScreen(page, `${name}-save_list_again`, sameAs('save_list'));
  await tapSlot(page, 2);
  await expectScreen(page, `${name}-name_entry`, sameAs('name_entry'));
  await note('name entry', true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'nom', 'the name field has the keyboard');
  await page.keyboard.insertText('Fée 1');
  await expectScreen(page, `${name}-name_typed`, sameAs('name_typed'));
  await tapElement(page, '#nom-valider');
  await expectScreen(page, `${name}-saved`, sameAs('menu_saves_game'));
  const saved = lines(Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/vaurel/vaurel.sauv')))));
  assert.equal(saved[1].split('#')[0], 'Fée 1');
  assert.equal(await page.isVisible('#nom'), false, 'the field goes with the name');
  await tap(page, 'menu', 2);
  await expectScreen(page, `${name}-load_list_again`, (p) => helper('diff', join(refs, 'load_list.png'), p) !== '0');
  await tapSlot(page, 2);
  await waiting(page);
  await tapElement(page, '#choix-touches button[aria-label="Touche C"]');
  await expectScreen(page, `${name}-loaded`, (p) => stationColour(p, 159) === red && redPrompt(p));
  figures.push(`${name} (${width} × ${height} CSS pixels at ${ratio}): ${row.join('; ')}`);
  await context.close();
}

// A whole game on a phone held upright, by taps alone: a new game configured for a human fugitive
// against the five detectives of the computer, saved at the start of its first round under a name
// with an é on a slot's line and loaded again from it, each of his moves a ticket and an offered
// station tapped, and played to its end; every screen of it measured for its capitals and its
// targets.
async function phoneWholeGame(name, width, height, ratio) {
  const { context, page } = await launch(join(work, `profile-${name}`),
    { ...phone, deviceScaleFactor: ratio, viewport: { width, height } });
  await start(page, `${site}?muet`);
  await expectScreen(page, `${name}-welcome`, sameAs('welcome_first'));
  const screens = new Map();
  const note = async (screen) => {
    const m = await measured(page);
    assert.ok(m.pieces > 0, `${name} ${screen}: the small screens' layout shows it`);
    const seen = screens.get(screen) || { capital: Infinity, target: Infinity, count: 0 };
    screens.set(screen, { capital: Math.min(seen.capital, m.capital), target: Math.min(seen.target, m.target),
      count: seen.count + 1 });
    assert.ok(m.target >= 44, `${name} ${screen}: the smallest target is ${m.target} CSS pixels`);
    assert.ok(m.capital >= 12, `${name} ${screen}: capitals of ${m.capital} CSS pixels`);
  };
  await tap(page, 'centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_first'));
  await tap(page, 'menu', 1);
  await waiting(page);
  await tapConfiguration(page, 0, 0);
  for (let line = 1; line <= 5; line++) await tapConfiguration(page, line, 0);
  await note('configuration');
  await tapElement(page, '#touche-entree');

  // The fugitive's moves: the first offered ticket of the strip, then the first offered station
  // shown (the map given back its size first when none is); a press anywhere where the game says
  // "cliquez". Saved and loaded at the first round's prompt, which comes however soon he is found.
  const tickets = ['taxi', 'bus', 'metro', 'black'];
  let moves = 0;
  let saved = false;
  let ended = false;
  for (let n = 0; n < 600 && !ended; n++) {
    await waiting(page);
    const path = await shot(page, `${name}-play`);
    const wait = await page.evaluate(() => ({
      keys: Module.page.small.keys,
      stations: Module.page.small.circles.map((c) => Module.page.small.toPage(c.x, c.y)),
    }));
    if (wait.keys.includes(84)) {
      ended = true;
      await note('end of the game');
      break;
    }
    if (wait.stations.length > 0) {
      await note('destination choice');
      const shown = wait.stations.find((p) => p);
      if (shown) {
        await page.touchscreen.tap(...shown);
        moves += 1;
      } else {
        const area = await page.evaluate(() => Module.page.small.mapBox);
        const box = await page.locator('#plateau').boundingBox();
        await page.touchscreen.tap(box.x + area.w / 2, box.y + area.y + area.h / 2);
        await page.touchscreen.tap(box.x + area.w / 2, box.y + area.y + area.h / 2);
        await page.waitForFunction(() => Module.page.small.zoom === 1);
      }
    } else if (wait.keys.length === 1 && wait.keys[0] === 27 && !saved) {
      // Between rounds: to the menu, saved in slot 2 under "Fée 1", loaded again.
      saved = true;
      await tapElement(page, '#touche-echap');
      await expectScreen(page, `${name}-menu_in_progress`, sameAs('menu_game'));
      await note('menu');
      await tap(page, 'menu', 3);
      await waitingFor(page, 57);
      await note('save list');
      await tapSlot(page, 2);
      await expectScreen(page, `${name}-name_entry`, sameAs('name_entry'));
      await note('name entry');
      await page.keyboard.insertText('Fée 1');
      await expectScreen(page, `${name}-name_typed`, sameAs('name_typed'));
      await tapElement(page, '#nom-valider');
      await expectScreen(page, `${name}-saved`, sameAs('menu_saves_game'));
      const file = lines(Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/vaurel/vaurel.sauv')))));
      assert.equal(file[1].split('#')[0], 'Fée 1', 'saved in slot 2');
      const before = file[1].split('#')[1];
      await tap(page, 'menu', 2);
      await waitingFor(page, 50);
      await note('load list');
      await tapSlot(page, 2);
      await waitingFor(page, 67);
      await note('load question');
      await tapElement(page, '#choix-touches button[aria-label="Touche C"]');
      await waiting(page);
      // The game loaded is the one saved: saved again at once, it is the same record.
      await tapElement(page, '#touche-echap');
      await expectScreen(page, `${name}-menu_loaded`, sameAs('menu_saves_game'));
      await tap(page, 'menu', 3);
      await waitingFor(page, 57);
      await tapSlot(page, 3);
      await expectScreen(page, `${name}-name_entry_2`, sameAs('name_entry'));
      await page.keyboard.insertText('Fée 2');
      await tapElement(page, '#nom-valider');
      await expectScreen(page, `${name}-saved_2`, sameAs('menu_saves_game'));
      const again = lines(Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/vaurel/vaurel.sauv')))));
      assert.equal(again[2].split('#')[1], before, 'the game loaded from slot 2 is the one saved there');
      await tap(page, 'menu', 4);
    } else {
      const offered = tickets.filter((t) => helper('button', path, t) === '0');
      const inGame = await page.evaluate(() => Module.page.small.mapBox !== null);
      if (inGame) await note(offered.length > 0 ? 'ticket choice' : 'game');
      if (offered.length > 0) {
        await tap(page, 'ticket', offered[0]);
      } else {
        await page.touchscreen.tap(...(await anywhere(page)));
      }
    }
    await page.waitForFunction(() => document.getElementById('vaurel').dataset.waiting !== '1', null,
      { timeout: 2000 }).catch(() => {});
  }
  assert.ok(ended, `${name}: the game came to its end (${moves} moves)`);
  assert.ok(saved, `${name}: the game was saved and loaded on its way`);
  await page.touchscreen.tap(...(await anywhere(page)));
  await expectScreen(page, `${name}-menu_after`, sameAs('menu_saves'));
  figures.push(`${name} (${width} × ${height} CSS pixels at ${ratio}), a whole game by taps, ${moves} taps on stations: ` +
    [...screens].map(([s, m]) => `${s} capitals ${m.capital.toFixed(1)}, targets ${m.target.toFixed(1)}`).join('; '));
  await context.close();
}

// A game saved one move before its end as "Poursuite" (the computer fugitive, with taxi tickets only, at station 86,
// the red detective the computer's at 17), loaded and played to its end, by clicks and keys on a
// desktop and by taps on a phone: the end offers the fugitive's route, which shows from the load on,
// steps back and forward by one move, and gives way to the menu.
const endingRecord = '86-0-0-4-0-0/17-0-0-10-2/1-4-8-10-0/2-4-8-10-0/3-4-8-10-0/5-4-8-10-0/0/1/86.1/23/0';
const endingFile = join(work, 'ending.sauv');
writeFileSync(endingFile, Buffer.from(`Poursuite#${endingRecord}\n` + '#\n'.repeat(8), 'latin1'));
const drawn = (path, kind) => helper('pixel', path, ...point('route_edge', kind)) === '000000';
const reportChanged = (before) => (path) => helper('diff', before, path, 720, 195, 270, 60) !== '0';

async function routeAfterTheGame(name, options, touch) {
  const { context, page } = await launch(join(work, `profile-${name}`), options);
  const press = (...at) => (touch ? tap(page, ...at) : click(page, ...at));
  await page.goto(`${site}?muet`);
  await page.waitForSelector('#importer:not([disabled])');
  assert.match(await importFile(page, endingFile), /1 partie importée/);
  if (touch) {
    await tapElement(page, '#commencer');
  } else {
    await startHere(page);
  }
  await waiting(page);
  await press('centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_saves'));
  await press('menu', 2);
  await expectScreen(page, `${name}-load_list`, sameAs('load_list'));
  if (touch) {
    await screenKeyboard(page, '1');
    await expectScreen(page, `${name}-load_question`, sameAs('load_question'));
    await page.keyboard.insertText('c');
  } else {
    await key(page, '1');
    await expectScreen(page, `${name}-load_question`, sameAs('load_question'));
    await key(page, 'c');
  }
  const between = await expectScreen(page, `${name}-game`, redPrompt);
  await press('map');
  await expectScreen(page, `${name}-computer_fugitive`, promptChanged(between));
  await press('map');
  await expectScreen(page, `${name}-end`, (p) => drawn(p, 'offer') && !drawn(p, 'out'));
  if (touch) {
    await tap(page, 'route', 'offer');
  } else {
    await key(page, 't');
  }
  const whole = await expectScreen(page, `${name}-route`, (p) => drawn(p, 'out') && drawn(p, 'back'));
  if (touch) {
    await tap(page, 'route', 'back');
  } else {
    await key(page, 'ArrowLeft');
  }
  const start = await expectScreen(page, `${name}-route_start`, reportChanged(whole));
  if (touch) {
    await tap(page, 'route', 'forward');
  } else {
    await key(page, 'ArrowRight');
  }
  await expectScreen(page, `${name}-route_again`, (p) => !reportChanged(whole)(p) && reportChanged(start)(p));
  if (touch) {
    await tap(page, 'route', 'out');
  } else {
    await key(page, 'Escape');
  }
  await expectScreen(page, `${name}-menu_after`, sameAs('menu_saves'));
  await context.close();
}

// Reload, back or closing during a game asks first; at the menu it does not.
async function leavingAsks() {
  const { context, page } = await launch(join(work, 'profile-leaving'));
  await page.goto(`${site}?muet`);
  await page.waitForSelector('#importer:not([disabled])');
  assert.match(await importFile(page, preparedFile), /1 partie importée/);
  await startHere(page);
  await expectScreen(page, 'leaving-welcome', sameAs('welcome'));
  await click(page, 'centre');
  await expectScreen(page, 'leaving-menu', sameAs('menu_saves'));
  await menuEntry(page, 2);
  await waiting(page);
  await key(page, '1');
  await waiting(page);
  await key(page, 'c');
  const inGame = await expectScreen(page, 'leaving-game', redPrompt);
  const asked = new Promise((resolve) => page.once('dialog', (d) => { resolve(d.type()); d.dismiss(); }));
  await page.evaluate(() => { setTimeout(() => window.location.reload(), 0); });
  assert.equal(await asked, 'beforeunload', 'a reload during a game asks first');
  await expectScreen(page, 'leaving-stayed', (p) => helper('diff', inGame, p) === '0');
  await key(page, 'Escape');
  await expectScreen(page, 'leaving-menu_in_progress', sameAs('menu_saves_game'));
  let dialogs = 0;
  page.on('dialog', (d) => { dialogs++; d.accept(); });
  await page.reload();
  await page.waitForSelector('#commencer:not([disabled])');
  assert.equal(dialogs, 0, 'at the menu the page is left without a question');
  await context.close();
}

// The mute button silences the tones at once and at any moment; ?muet starts muted. The
// full-screen button enters and leaves full screen.
async function soundAndFullScreen() {
  const { context, page } = await launch(join(work, 'profile-mute'));
  await page.goto(site);
  await page.waitForSelector('#commencer:not([disabled])');
  assert.equal(await page.getAttribute('#muet', 'aria-pressed'), 'false');
  await startHere(page);
  await page.waitForFunction(() => window.tones >= 2);
  await page.click('#muet');
  assert.equal(await page.getAttribute('#muet', 'aria-pressed'), 'true');
  await expectScreen(page, 'mute-welcome', sameAs('welcome_first'));
  const played = await page.evaluate(() => ({ tones: window.tones, gain: Module.page.sound.gain.value }));
  assert.ok(played.tones >= 2 && played.tones < 12, `${played.tones} of the 12 tones played before muting`);
  assert.equal(played.gain, 0, 'the tone under way is silenced too');
  await page.click('#muet');
  assert.equal(await page.evaluate(() => Module.page.sound.gain.value), 1);
  await page.goto(`${site}?muet`);
  await page.waitForSelector('#commencer:not([disabled])');
  assert.equal(await page.getAttribute('#muet', 'aria-pressed'), 'true', '?muet starts muted');
  await page.click('#plein-ecran');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  // The button follows the browser's fullscreenchange event, which may come a moment later.
  await page.waitForFunction(() => document.querySelector('#plein-ecran').textContent === 'Quitter le plein écran');
  await page.click('#plein-ecran');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.waitForFunction(() => document.querySelector('#plein-ecran').textContent === 'Plein écran');
  await context.close();
}

// What the page says when it cannot start: opened as a file, without JavaScript, without its
// WebAssembly.
async function failures() {
  let { context, page } = await launch(join(work, 'profile-failures'));
  await page.goto(`file://${process.env.WASM.replace(/vaurel\.wasm$/, 'index.html')}`);
  await page.waitForSelector('#erreur:not([hidden])');
  assert.match(await page.textContent('#erreur'), /doit être servie par un serveur web.*\.\/scripts\/web/s);
  assert.equal(await page.isVisible('#chargement'), false);
  await page.route('**/vaurel.wasm', (route) => route.fulfill({ status: 404, body: 'Introuvable' }));
  await page.goto(site);
  await page.waitForSelector('#erreur:not([hidden])');
  assert.match(await page.textContent('#erreur'), /n'a pas pu être chargé/);
  assert.equal(await page.isVisible('#chargement'), false);
  await context.close();
  ({ context, page } = await launch(join(work, 'profile-noscript'), { javaScriptEnabled: false }));
  await page.goto(site);
  assert.match(await page.textContent('#sans-script'), /autorisez JavaScript/);
  assert.equal(await page.isVisible('#chargement'), false);
  assert.equal(await page.isVisible('#commencer'), false);
  await context.close();
}

// The server answers 400 to a malformed address and goes on serving.
async function serverAnswers() {
  const { hostname, port } = new URL(site);
  const raw = (text) => new Promise((resolve, reject) => {
    const socket = connect(Number(port), hostname, () => socket.write(text));
    let got = '';
    socket.on('data', (d) => { got += d; });
    socket.on('end', () => resolve(got.split('\r\n')[0]));
    socket.on('error', reject);
  });
  for (const address of ['//', '/%E9', '/%00', '/%', 'x', '*']) {
    assert.match(await raw(`GET ${address} HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n`),
      / 400 /, `GET ${address}`);
  }
  assert.match(await raw('GET / HTTP/1.1\r\nbad header\r\n\r\n'), / 400 /, 'a malformed request');
  const page = await fetch(site, { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(page.status, 200, 'still serving');
  const wasm = await fetch(`${site}vaurel.wasm`, { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(wasm.headers.get('content-encoding'), 'gzip');
  const tag = wasm.headers.get('etag');
  const again = await fetch(`${site}vaurel.wasm`, { headers: { 'If-None-Match': tag } });
  assert.equal(again.status, 304, 'the browser keeps what did not change');
}

// A server of its own for FOLDER, on PORT (0: any); resolves to it and its address.
async function ownServer(folder, port) {
  const server = spawn(process.execPath, [new URL('../../scripts/web-server.mjs', import.meta.url).pathname,
    folder, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => server.kill());  // a failed test leaves no server behind
  const address = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));
  return { server, address };
}
async function stopServer(server) {
  server.kill();
  await new Promise((resolve) => server.once('exit', resolve));
}

// After one visit the page starts and plays with no network, from what its service worker kept;
// a new version of the site is taken at the visit after the one that finds it. Chromium finds the
// page installable. Figures: what the first visit and the offline one download.
async function offlineAndInstallable() {
  // A copy of the site served by a server of its own, stopped after the first visit: the network
  // is cut for good. Its next version differs in its page and its service worker's cache name.
  const folder = join(work, 'site-offline');
  cpSync(process.env.WASM.replace(/\/vaurel\.wasm$/, ''), folder, { recursive: true });
  let { server, address } = await ownServer(folder, 0);
  const { context, page } = await launch(join(work, 'profile-offline'));
  // Bytes from the network (bodies as sent, compressed, and headers) for the page and for its
  // service worker, and the files the service worker gave from its cache.
  const downloaded = { network: 0, requests: 0, worker: 0, kept: 0, unreadable: 0 };
  context.on('requestfinished', async (request) => {
    // A service worker that stops (a reload, the context closing) takes its requests' details with
    // it: such a request is counted apart rather than ending the test with an unhandled error.
    try {
      const response = await request.response();
      if (response && response.fromServiceWorker()) {
        downloaded.kept += 1;
        return;
      }
      const sizes = await request.sizes();
      downloaded.network += sizes.responseBodySize + sizes.responseHeadersSize;
      downloaded.requests += 1;
      if (request.serviceWorker()) downloaded.worker += sizes.responseBodySize + sizes.responseHeadersSize;
    } catch (e) {
      downloaded.unreadable += 1;
    }
  });
  await page.goto(address);
  await page.waitForSelector('#commencer:not([disabled])');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium finds the page installable');
  const { errors } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, [], 'the manifest has no error');
  const first = { ...downloaded };
  figures.push(`first visit: ${first.network} bytes in ${first.requests} requests, of which ` +
    `${first.worker} bytes for the service worker keeping the site (answered "unchanged" for what ` +
    'the page had just loaded)' + (first.unreadable ? `, ${first.unreadable} requests unreadable` : ''));

  await stopServer(server);
  await context.setOffline(true);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  Object.assign(downloaded, { network: 0, requests: 0, worker: 0, kept: 0, unreadable: 0 });
  await page.reload();
  await startHere(page);
  await expectScreen(page, 'offline-welcome', sameAs('welcome_first'));
  await click(page, 'centre');
  await expectScreen(page, 'offline-menu', sameAs('menu_first'));
  await menuEntry(page, 1);
  await waiting(page);
  await key(page, 'Enter');
  await expectScreen(page, 'offline-new_game', redPrompt);
  assert.equal(downloaded.network, 0, 'nothing from the network');
  assert.ok(downloaded.kept >= 4, 'the page, its script, the program and its WebAssembly from the cache');
  figures.push(`offline visit: ${downloaded.network} bytes from the network, ${downloaded.kept} files ` +
    'from the service worker\'s cache');

  await context.close();

  // Another day, a new version online: the visit that finds it still shows the kept one, the
  // next shows the new one, and the old cache is gone.
  const worker = join(folder, 'service-worker.js');
  const [oldCache] = readFileSync(worker, 'latin1').match(/vaurel-[0-9a-f]{16}/);
  const newCache = 'vaurel-0000000000000000';
  writeFileSync(worker, readFileSync(worker, 'latin1').replace(oldCache, newCache));
  const index = join(folder, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<title>', '<meta name="version" content="2">\n<title>'));
  ({ server } = await ownServer(folder, new URL(address).port));
  const again = await launch(join(work, 'profile-offline'));
  await again.page.goto(address);
  assert.equal(await again.page.locator('meta[name="version"]').count(), 0, 'the kept version first');
  // The new worker installed (its cache) and the old cache dropped, as caches.keys() last said.
  await again.page.waitForFunction((name) => {
    caches.keys().then((names) => { window.cacheNames = names.join(); });
    return window.cacheNames === name;
  }, newCache, { timeout: 30000, polling: 200 });
  await again.page.goto(address);
  assert.equal(await again.page.locator('meta[name="version"]').count(), 1, 'the new version at the next visit');
  await stopServer(server);
  await again.context.close();
}

// Two tabs save into two slots: neither erases the other's game, an export in either writes what
// the browser holds, and a third tab loads both.
async function twoTabs() {
  const { context, page: first } = await launch(join(work, 'profile-tabs'));
  const second = await context.newPage();
  // Both tabs open before either saves: each reads an empty folder at its start.
  for (const [page, name] of [[first, 'first'], [second, 'second']]) {
    await start(page, `${site}?muet`);
    await expectScreen(page, `tabs-${name}-welcome`, sameAs('welcome_first'));
  }
  const saveNewGame = async (page, name, slot) => {
    await click(page, 'centre');
    await expectScreen(page, `tabs-${name}-menu`, sameAs('menu_first'));
    await menuEntry(page, 1);
    await waiting(page);
    await key(page, 'Enter');
    await expectScreen(page, `tabs-${name}-game`, redPrompt);
    await key(page, 'Escape');
    await expectScreen(page, `tabs-${name}-menu_game`, sameAs('menu_game'));
    await menuEntry(page, 3);
    await waiting(page);
    await key(page, String(slot));
    await expectScreen(page, `tabs-${name}-name_entry`, sameAs('name_entry'));
    await page.keyboard.type(name);
    await key(page, 'Enter');
    await expectScreen(page, `tabs-${name}-saved`, sameAs('menu_saves_game'));
  };
  await saveNewGame(first, 'Un', 1);
  await saveNewGame(second, 'Deux', 2);
  const names = (bytes) => lines(bytes).map((line) => line.split('#')[0]);
  const both = ['Un', 'Deux', '', '', '', '', '', '', ''];
  assert.deepEqual(names(await exported(second)), both, 'the second tab kept the first tab\'s game');
  assert.deepEqual(names(await exported(first)), both, 'the first tab exports what the browser holds');

  const third = await context.newPage();
  await start(third, `${site}?muet`);
  await expectScreen(third, 'tabs-third-welcome', sameAs('welcome'));
  await click(third, 'centre');
  await expectScreen(third, 'tabs-third-menu', sameAs('menu_saves'));
  for (const slot of ['1', '2']) {
    await menuEntry(third, 2);
    await waiting(third);
    await key(third, slot);
    await waiting(third);
    await key(third, 'c');
    await expectScreen(third, `tabs-third-loaded-${slot}`, redPrompt);
    await key(third, 'Escape');
    await expectScreen(third, `tabs-third-menu-${slot}`, sameAs('menu_saves_game'));
  }
  await context.close();
}

// ---- The computer players in a page ------------------------------------------------------

async function planInPage() {
  const { context, page } = await launch(join(work, 'profile-bench'));
  await page.goto(process.env.BENCH);
  await page.waitForFunction(() => document.title.startsWith('plan_us'), null, { timeout: 120000 });
  const [, micros, , pool, , fugitive, , detectives] = (await page.title()).split(' ');
  figures.push(`detectives' worst plan in the page: ${micros} µs (median of 21 batches of 10, pool of ` +
    `${pool} joint moves; budget 1000 µs${Number(micros) <= 1000 ? '' : ', OVER BUDGET'})`);
  assert.ok(Number(pool) > 0, 'the plan weighed joint moves');
  for (const [side, ms] of [['fugitive', fugitive], ['detectives', detectives]]) {
    figures.push(`expert ${side}, slowest decision in the page: ${ms} ms (budget 1000 ms` +
      `${Number(ms) <= 1000 ? '' : ', OVER BUDGET'})`);
    assert.ok(Number(ms) > 0, `the expert ${side} decided`);
  }
  await context.close();
}

const wasm = readFileSync(process.env.WASM);
const gz = gzipSync(wasm, { level: 9 }).length;
figures.push(`vaurel.wasm: ${wasm.length} bytes, ${gz} bytes gzip -9`);
// The look back at the fugitive's route after a game took it past 150 KiB.
assert.ok(gz <= 160 * 1024, `the .wasm is ${gz} bytes compressed`);

await wholeProgram();
await pageSize('small', { viewport: { width: 480, height: 320 }, hasTouch: true }, (box) =>
  assert.ok(box.width < 480 && box.height < 300, 'the canvas fits the small page'), 'address');
await pageSize('large', { viewport: { width: 1600, height: 1000 }, deviceScaleFactor: 2 }, (box) => {
  assert.ok(box.width * 2 > 3 * windowWidth, 'larger than the largest whole scale that fits, 3');
  assert.ok(Math.abs(box.width / box.height - windowWidth / windowHeight) < 0.01, 'the proportions kept');
}, 'file');
await windowSize(900, 600);
await windowSize(1366, 657);
await windowSize(1920, 1080);
await windowSize(1280, 720, 1.25);
await windowSize(1280, 720, 2);
await windowSize(2000, 1300);
await phoneLandscape();
await phoneLayout('phone-upright', 390, 844, 3);
await phoneLayout('phone-sideways', 844, 390, 3);
await phoneLayout('small-phone', 360, 740, 2);
await phoneWholeGame('phone-whole-game', 390, 844, 3);
await routeAfterTheGame('route-desktop', {}, false);
await routeAfterTheGame('route-phone', { ...phone, viewport: { width: 844, height: 390 } }, true);
await leavingAsks();
await soundAndFullScreen();
await failures();
await serverAnswers();
await offlineAndInstallable();
await twoTabs();
await planInPage();
for (const f of figures) console.log(`web: ${f}`);
console.log('web: ok');
