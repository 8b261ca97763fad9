// The browser page in headless Chromium, played like a person would: the start button, the
// opening and the welcome, a new game configured by clicks, saving under a name with an accented
// letter, the import of a prepared game, a human detective's move clicked on its station, a browser
// restart and a reload that find the saved games, loading, deleting, quitting and starting again;
// the export and import of the saved-games file; presses at two page sizes; and the budgets (size
// of the .wasm, start to welcome, the detectives' worst plan in a page), which are printed.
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
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import pw from 'playwright-core';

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
// the page and whatever its scale.
async function pointAt(page, [column, row]) {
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
    sound: Module.audioContext && Module.audioContext.state === 'running',
  }));
  // Without an audio device (Firefox here) the tones are silent pauses of the same length.
  assert.equal(timing.tones, timing.sound ? 12 : 0, 'the opening plays twelve tones');
  // Timings are reported against their budget, never a reason to fail: a loaded machine is slow.
  figures.push(`start click to welcome: ${Math.round(timing.ms)} ms (opening 1800 ms of tones; ` +
    `budget 2300 ms${timing.ms <= 2300 ? '' : ', OVER BUDGET'})`);
  await click(page, 'centre');
  await expectScreen(page, 'menu_first', sameAs('menu_first'));
  await page.click('#exporter');
  assert.match(await page.textContent('#message'), /rien à exporter/);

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
    ? async (...named) => page.touchscreen.tap(...(await pointAt(page, point(...named))))
    : async (...named) => click(page, ...named);
  await press('centre');
  await expectScreen(page, `${name}-menu`, sameAs('menu_saves'));
  // Between the first two entries, a press leaves the menu as it is; on the second, it loads.
  await press('menu_gap', 1);
  await expectScreen(page, `${name}-menu_still`, sameAs('menu_saves'));
  await press('menu', 2);
  await expectScreen(page, `${name}-load_list`, sameAs('load_list'));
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
assert.ok(gz <= 150 * 1024, `the .wasm is ${gz} bytes compressed`);

await wholeProgram();
await pageSize('small', { viewport: { width: 480, height: 320 }, hasTouch: true }, (box) =>
  assert.ok(box.width < 480 && box.height < 300, 'the canvas fits the small page'), 'address');
await pageSize('large', { viewport: { width: 1600, height: 1000 }, deviceScaleFactor: 2 }, (box) => {
  assert.equal((box.width * 2) % windowWidth, 0, 'a whole-number scale of device pixels');
  assert.ok(box.width * 2 >= 3 * windowWidth, 'the largest whole scale that fits');
}, 'file');
await planInPage();
for (const f of figures) console.log(`web: ${f}`);
console.log('web: ok');
