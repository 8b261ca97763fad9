// A game played across devices, in headless Chromium against the real vaurel-serveur started here:
// a desktop makes the room by clicks on the game's own form (after a choice it refuses, in red,
// creating nothing) and holds the red and yellow detectives, a phone-sized touch screen
// holds the fugitive, a third device holds the violet detective, the computer the blue one. They
// play a whole game to its end by clicks and taps on the game screen; the phone's page is reloaded
// and the server killed (kill -9) and started again in the middle. Every frame the detectives'
// devices receive is kept and checked: the fugitive's station is in none before it is public.
// Once it is over, every device, a watcher's included, gets the fugitive's route and shows it on the
// map. Also the form by taps alone on a phone held either way, and its way back to the start; the
// invitations' copy and share buttons, the creating device going to the game by itself once every
// invited device has come, a watcher by the room's code, a link opened a second time, a wrong
// link, the server unreachable for a while, and the time from a move on one device to its display on
// the others (median, over loopback).
//
// Environment: SITE_FOLDER (build-web/site), SERVER (the vaurel-serveur program), SCREENS (the
// e2e_screens program), CHROMIUM (default /usr/bin/chromium).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { networkInterfaces, tmpdir } from 'node:os';
import { join } from 'node:path';
import pw from 'playwright-core';
import { measured } from './measure.mjs';

const screens = process.env.SCREENS;
const work = mkdtempSync(join(tmpdir(), 'vaurel-plusieurs-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

const helper = (...args) => execFileSync(screens, args.map(String), { encoding: 'latin1' }).trim();
const point = (...name) => helper('point', ...name).split(' ').map(Number);
const [, , windowWidth, windowHeight] = helper('geometry').split(' ').map(Number);
const stations = [];
for (let n = 0; n < 199; n++) stations.push(point('station', n));
const tickets = Object.fromEntries(['metro', 'bus', 'taxi', 'black', 'double'].map((k) => [k, point('ticket', k)]));
const discs = [0, 1, 2, 3, 4].map((d) => point('detective', d));
// The buttons of the look back at the fugitive's route, and the left edges that are black when drawn.
const routeButtons = Object.fromEntries(['offer', 'back', 'out'].map((k) => [k, point('route', k)]));
const routeEdges = Object.fromEntries(['offer', 'out'].map((k) => [k, point('route_edge', k)]));
// The room's form: the boxes of its lines 0 to 8, and the device boxes of the roles 0 to 5.
const formLines = [0, 1, 2, 3, 4, 5, 6, 7, 8].map((n) => point('salon', n));
const formDevices = [0, 1, 2, 3, 4, 5].map((n) => point('salon_appareil', n));

// ---- The server ----------------------------------------------------------------------------

let server = null;
async function startServer(port) {
  const child = spawn(process.env.SERVER, ['--donnees', join(work, 'donnees'), '--site', process.env.SITE_FOLDER,
    '--port', String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => child.kill('SIGKILL'));
  const line = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(String(d))));
  server = child;
  return Number(/:(\d+)\//.exec(line)[1]);
}
async function killServer() {
  server.kill('SIGKILL');
  await new Promise((resolve) => server.once('exit', resolve));
}

const port = await startServer(0);
const site = `http://127.0.0.1:${port}/`;

// A server on every address of this computer: a room made from its page on 127.0.0.1 gets links on an
// address other devices reach, which opens the page; on a computer off any network, the page says the
// links open only here.
{
  const lan = Object.values(networkInterfaces()).flat().filter((i) => !i.internal && i.family === 'IPv4'
    && !i.address.startsWith('169.254.')).map((i) => i.address);
  const child = spawn(process.env.SERVER, ['--donnees', join(work, 'donnees-reseau'), '--site', process.env.SITE_FOLDER,
    '--port', '0', '--adresse', '0.0.0.0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => child.kill('SIGKILL'));
  const line = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(String(d))));
  const wide = Number(/:(\d+)\//.exec(line)[1]);
  const browser = await pw.chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'], headless: true });
  const page = await (await browser.newContext({ viewport: { width: 1100, height: 720 } })).newPage();
  await page.goto(`http://127.0.0.1:${wide}/`);
  await page.click('#plusieurs:not([disabled])');
  await page.waitForSelector('#creer-salon:visible');
  await page.waitForSelector('#vaurel[data-waiting="1"]');
  await page.click('#creer-salon');
  await page.waitForSelector('#lien-vaurel');
  const made = new URL(await page.getAttribute('#lien-vaurel', 'href'));
  const note = await page.textContent('#liens-note');
  if (lan.length > 0) {
    assert.ok(lan.includes(made.hostname) && made.port === String(wide), `the link ${made} is on the network`);
    assert.match(note, /sur le réseau local/);
    const other = await (await browser.newContext()).newPage();
    await other.goto(made.href);
    await other.waitForSelector('#commencer:not([disabled])');
    console.log(`plusieurs: a room made on 127.0.0.1 invites on ${made.origin}, which opens the page`);
  } else {
    assert.equal(made.hostname, '127.0.0.1');
    assert.match(note, /ne s'ouvrent que sur cet ordinateur/);
    console.log('plusieurs: off any network, the links open only on this computer, and the page says so');
  }
  await browser.close();
  child.kill('SIGKILL');
}

// ---- The devices -----------------------------------------------------------------------------

const browser = await pw.chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
  headless: true,
});
async function device(options = {}, init = null) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 }, ...options });
  if (init) await context.addInitScript(init);
  const d = { context, frames: [], sockets: 0, touch: !!options.hasTouch };
  await openPage(d);
  return d;
}
// A page of the device, every frame it receives recorded.
async function openPage(d) {
  d.page = await d.context.newPage();
  d.page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  d.page.on('websocket', (ws) => {
    d.sockets += 1;
    ws.on('framereceived', (f) => d.frames.push(String(f.payload)));
  });
}
// The desktop has the system's share sheet, stubbed: what it is asked to share is kept.
const desktop = await device({ permissions: ['clipboard-read', 'clipboard-write'] }, () => {
  Object.defineProperty(navigator, 'share', { value: (data) => { window.shared = data; return Promise.resolve(); } });
});
// The fugitive's phone, held upright, counts its vibrations and the tones of its turns (880 Hz).
const phone = await device({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
  deviceScaleFactor: 3 }, () => {
  window.vibrations = 0;
  window.turnTones = 0;
  Object.defineProperty(navigator, 'vibrate', { value: () => { window.vibrations++; return true; } });
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    if (this.frequency.value === 880) window.turnTones++;
    return start.apply(this, args);
  };
});
const third = await device();

const view = (d) => d.page.evaluate(() => (window.Module && Module.page.salon ? Module.page.salon.view : null));
const state = (d) => d.page.locator('#etat-salon').textContent();

// Where the page shows the game's pixel [column, row]: on the canvas, or wherever the small
// screens' layout shows it.
async function pointAt(page, [column, row]) {
  // A pixel that layout does not show (a button not drawn) is a tap where nothing is shown.
  const shown = await page.evaluate(([c, r]) => (Module.page.small.on ? Module.page.small.toPage(c, r) || Module.page.small.blank() : false),
    [column, row]);
  if (shown !== false) return shown;
  const box = await page.locator('#vaurel').boundingBox();
  return [box.x + ((column + 0.5) * box.width) / windowWidth, box.y + ((row + 0.5) * box.height) / windowHeight];
}
async function press(d, at) {
  const [x, y] = await pointAt(d.page, at);
  if (d.touch) {
    await d.page.touchscreen.tap(x, y);
  } else {
    await d.page.mouse.click(x, y);
  }
}
// The game waits for input: the page marks its canvas meanwhile.
const waiting = (d) => d.page.waitForSelector('#vaurel[data-waiting="1"]');

// The form, from the start screen's entry: the page starts again with the program that draws it.
async function openForm(d) {
  await d.page.click('#plusieurs:not([disabled])');
  await d.page.waitForSelector('#creer-salon:visible');
  await waiting(d);
}
// Pixels of the form's message lines, under its last box, in the screen's red and blue.
const underBoxes = formLines[8][1] + 10;
const messageColours = (d) => d.page.evaluate((top) => {
  const canvas = document.getElementById('vaurel');
  const data = canvas.getContext('2d').getImageData(0, top, canvas.width, canvas.height - top).data;
  const n = { red: 0, blue: 0 };
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] === 255 && data[i + 1] === 0 && data[i + 2] === 0) n.red += 1;
    if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 255) n.blue += 1;
  }
  return n;
}, underBoxes);

// ---- The room ------------------------------------------------------------------------------

await desktop.page.goto(site);
await openForm(desktop);
// The fugitive brought from device A to this one, where red and yellow play: refused in red, and the
// page's button makes nothing.
for (let i = 0; i < 5; i++) await press(desktop, formDevices[0]);
await waiting(desktop);
let colours = await messageColours(desktop);
assert.ok(colours.red > 0 && colours.blue === 0, `the refusal is said in red (${JSON.stringify(colours)})`);
await desktop.page.click('#creer-salon');
await waiting(desktop);
await desktop.page.waitForTimeout(300);
assert.equal(desktop.sockets, 0, 'a refused form makes no room');
assert.equal(await desktop.page.isVisible('#invitation'), false);
// The fugitive on A again; violet a person on B, blue the computer, the computer confirmé.
for (const [at, times] of [[formDevices[0], 1], [formLines[3], 1], [formDevices[3], 2], [formLines[4], 2],
  [formLines[8], 1]]) {
  for (let i = 0; i < times; i++) await press(desktop, at);
}
await waiting(desktop);
colours = await messageColours(desktop);
assert.ok(colours.blue > 0 && colours.red === 0, `the form accepts, in blue (${JSON.stringify(colours)})`);
await desktop.page.click('#creer-salon');
await desktop.page.waitForSelector('#code-salon:not(:empty)');
const link = async (role) => desktop.page.getAttribute(`#lien-${role}`, 'href');
const fugitiveLink = await link('vaurel');
const violetLink = await link('violet');
const code = await desktop.page.textContent('#code-salon');
const watchLink = await link('regarder');
assert.match(code, /^[2-9A-HJKMNP-Z]{8}$/, 'the watch code');
assert.equal(fugitiveLink.split('#')[0], site, 'the links open the page of this server');
await desktop.page.waitForSelector('#liens img.qr[src^="data:image/"]');  // a QR code of each link
await desktop.page.waitForSelector('#qr-regarder[src^="data:image/"]');  // and of the watch link
// This server serves this computer only: the page, on its own address, says the links open only here.
assert.match(await desktop.page.textContent('#liens-note'), /ne s'ouvrent que sur cet ordinateur/);

// Copying a link: by the clipboard's interface, or where the page has none (served over plain http on
// the home network) by the older copy command. Sharing it, where the system has a share sheet; a
// browser without one shows no share button.
const plain = await device({}, () => {
  Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined });
  document.addEventListener('copy', () => { window.copied = String(window.getSelection()); });
});
await plain.page.goto(site);
await openForm(plain);
await plain.page.click('#creer-salon');
await plain.page.waitForSelector('#lien-vaurel');
assert.equal(await plain.page.locator('.partager').count(), 0, 'no share button without a share sheet');
for (const [d, role, copied] of [
  [desktop, 'violet', () => navigator.clipboard.readText()],
  [plain, 'vaurel', () => window.copied]]) {
  const box = d.page.locator('#liens li', { has: d.page.locator(`#lien-${role}`) });
  await box.locator('.copier').click();
  await box.locator('.copier', { hasText: 'Lien copié' }).waitFor();
  assert.equal(await d.page.evaluate(copied), await d.page.getAttribute(`#lien-${role}`, 'href'), `copy (${role})`);
}
await plain.context.close();
await desktop.page.locator('#liens li', { has: desktop.page.locator('#lien-violet') }).locator('.partager').click();
assert.equal(await desktop.page.evaluate(() => window.shared.url), violetLink, 'the share sheet gets the seat\'s link');

// On a phone the form is made by taps alone, held upright or sideways; its Retour goes back to the
// start, with the single-screen game.
for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
  const small = await device({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  await small.page.goto(site);
  await openForm(small);
  // Each line of the form a finger high in the small screens' layout, its capitals legible.
  const form = await measured(small.page);
  assert.ok(form.target >= 44, `the form's lines are ${form.target} CSS pixels high`);
  assert.ok(form.capital >= 12, `the form's capitals are ${form.capital} CSS pixels high`);
  console.log(`plusieurs: the form at ${viewport.width}×${viewport.height}: capitals ${form.capital.toFixed(1)}, ` +
    `targets ${form.target.toFixed(1)} CSS pixels`);
  if (viewport.width < viewport.height) {
    await small.page.tap('#salon-retour');
    await small.page.waitForSelector('#commencer:visible:not([disabled])');
    assert.equal(await small.page.evaluate(() => Module.page.salon.program), false, 'back to the single-screen game');
    await openForm(small);
  }
  // Black tickets off, the computer expert.
  for (const at of [formLines[6], formLines[8], formLines[8]]) await press(small, at);
  await waiting(small);
  await small.page.tap('#creer-salon');
  await small.page.waitForSelector('#lien-vaurel');
  await small.page.waitForFunction(() => Module.page.salon.view);
  const made = (await view(small)).configuration;
  assert.equal(made.black_tickets, false);
  assert.equal(made.niveau, 'expert');
  await small.context.close();
}

// The creating device sees which invited devices have come, and goes to the game by itself once all
// have. Until then no device plays: the phone, there first, waits too.
const seatState = () => desktop.page.evaluate(() => [1, 2].map((n) => document.getElementById(`place-${n}`).textContent));
assert.deepEqual(await seatState(), ['En attente de cet appareil…', 'En attente de cet appareil…']);
assert.match(await state(desktop), /En attente des joueurs invités \(2 appareils\)/);
const creatorReloads = desktop.page.waitForEvent('framenavigated');

// Joining by a link asks for the start click first.
for (const [d, address] of [[phone, fugitiveLink], [third, violetLink]]) {
  await d.page.goto(address);
  await d.page.waitForSelector('#commencer:not([disabled])');
  assert.ok(!(await d.page.url()).includes('jeton'), 'the token leaves the address bar');
  await d.page.click('#commencer');
  if (d === phone) {
    await desktop.page.waitForFunction(() => document.getElementById('place-1').textContent === 'Connecté');
    assert.deepEqual(await seatState(), ['Connecté', 'En attente de cet appareil…']);
    await phone.page.waitForFunction(() => Module.page.salon && Module.page.salon.view && Module.page.salon.presence);
    assert.match(await state(phone), /En attente des joueurs invités \(1 appareil\)/);
    assert.equal(await phone.page.evaluate(() => Module.page.salon.handedAwaiting), true, 'the phone\'s turn waits');
  }
}
await creatorReloads;
for (const d of [desktop, phone, third]) await d.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
assert.equal(await desktop.page.isVisible('#plateau'), true, 'the creating device is at the game');
assert.match(await desktop.page.textContent('#code-partie'), new RegExp(code));
assert.equal(await phone.page.evaluate(() => Module.page.salon.handedAwaiting), false, 'the game has begun');
assert.equal((await view(phone)).sieges.vaurel, true);
assert.deepEqual((await view(desktop)).sieges.detectives, [0, 1]);
assert.deepEqual((await view(third)).sieges.detectives, [2]);

// A link already held by another device is refused; a wrong link too.
for (const [address, words] of [[violetLink, /déjà utilisé par un autre appareil/],
  [`${site}#salle=${code}&jeton=${'0'.repeat(32)}`, /n'ouvre aucune partie/]]) {
  const other = await device();
  await other.page.goto(address);
  await other.page.click('#commencer:not([disabled])');
  await other.page.waitForSelector('#erreur:not([hidden])');
  assert.match(await other.page.textContent('#erreur'), words);
  await other.context.close();
}

// A watcher by the code, from the start screen's form.
const watcher = await device();
await watcher.page.goto(site);
await watcher.page.click('#plusieurs:not([disabled])');
await watcher.page.waitForSelector('#regarder-form:visible');
await watcher.page.fill('#regarder-code', code.toLowerCase());
await watcher.page.click('#regarder');
await watcher.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
// One by the start screen's own field: the field, then its button.
const startWatcher = await device();
await startWatcher.page.goto(site);
await startWatcher.page.fill('#code-accueil', code);
await startWatcher.page.click('#regarder-accueil button');
await startWatcher.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
assert.equal((await view(startWatcher)).salle, code);
await startWatcher.context.close();
// And one by the watch link.
const linkWatcher = await device();
await linkWatcher.page.goto(watchLink);
await linkWatcher.page.click('#commencer:not([disabled])');
await linkWatcher.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
assert.deepEqual((await view(linkWatcher)).sieges, { vaurel: false, detectives: [] });

// The device that came by its link opens it again: the link is spent, and the device comes back to its
// seat with the secret it was given.
const secretBefore = await third.page.evaluate(() => JSON.parse(localStorage.getItem('vaurel-salon')).jeton);
await third.page.goto('about:blank');
await third.page.goto(violetLink);
await third.page.click('#commencer:not([disabled])');
await third.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
assert.deepEqual((await view(third)).sieges.detectives, [2]);
assert.equal(await third.page.evaluate(() => JSON.parse(localStorage.getItem('vaurel-salon')).jeton), secretBefore);

// A link opens its seat once: the device that came by it got a secret of its own. One that loses it
// (its storage cleared) is invited again by the creating device; every device is told, the new link
// opens the seat, and neither the old link nor the lost secret does any more.
const lostSecret = await third.page.evaluate(() => JSON.parse(localStorage.getItem('vaurel-salon')).jeton);
assert.ok(!violetLink.includes(lostSecret), 'the device shows a secret of its own, not its link\'s token');
await third.page.evaluate(() => localStorage.clear());
await third.page.close();
await desktop.page.waitForSelector('#reinviter:not([hidden]) button.reinviter');
assert.match(await desktop.page.textContent('#reinviter'), /Inviter de nouveau le détective violet/);
await desktop.page.click('#reinviter button.reinviter');
await desktop.page.waitForSelector('#nouveaux-liens:not([hidden]) .lien');
const newVioletLink = await desktop.page.getAttribute('#nouveaux-liens .lien', 'href');
assert.notEqual(newVioletLink, violetLink);
for (const d of [phone, watcher, linkWatcher]) {
  const told = () => d.frames.some((f) => JSON.parse(f).type === 'nouvelle_invitation');
  for (let i = 0; i < 100 && !told(); i++) await d.page.waitForTimeout(20);
  assert.ok(told(), 'every device and watcher is told of the new invitation');
}
for (const [address, words] of [[violetLink, /n'ouvre aucune partie/],
  [`${site}#salle=${code}&jeton=${lostSecret}`, /n'ouvre aucune partie/]]) {
  const other = await device();
  await other.page.goto(address);
  await other.page.click('#commencer:not([disabled])');
  await other.page.waitForSelector('#erreur:not([hidden])');
  assert.match(await other.page.textContent('#erreur'), words);
  await other.context.close();
}
await openPage(third);
await third.page.goto(newVioletLink);
await third.page.click('#commencer:not([disabled])');
await third.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
assert.deepEqual((await view(third)).sieges.detectives, [2]);
await desktop.page.waitForSelector('#reinviter', { state: 'hidden' });

// ---- The game --------------------------------------------------------------------------------

// The device whose turn it is, and its view.
async function mover() {
  for (;;) {
    for (const d of [phone, desktop, third]) {
      const v = await view(d);
      if (v && v.a_jouer) return { d, v };
      if (v && v.tour === 'fin') return { d: null, v };
    }
    await desktop.page.waitForTimeout(20);
  }
}
const ticketOrder = ['taxi', 'bus', 'metro', 'black'];
const choose = (destinations) => ticketOrder.find((k) => destinations[k] && destinations[k].length > 0);

let moves = 0;
// The fugitive's turns since the phone's page was last loaded, each signalled by a vibration and a tone
// (but while the browser keeps the page silent: come back by itself, it has had no touch yet).
let phoneTurns = 0;
// The phone's screen at every move, whoever plays: the smallest capital and target of its game.
const phoneScreen = { capital: Infinity, target: Infinity, samples: 0 };
async function turnLine(d) {
  const b = await d.page.locator('#etat-salon').boundingBox();
  const size = d.page.viewportSize();
  assert.ok(b && b.height > 0 && b.y >= 0 && b.y + b.height <= size.height && b.x >= 0 && b.x < size.width,
    'the turn line is on the screen');
  // A page just loaded again shows its game once the program has drawn it.
  await d.page.waitForFunction(() => Module.page.small.pieces.length > 0);
  const m = await measured(d.page);
  assert.ok(m.capital >= 12 && m.target >= 44, `the phone's game: capitals ${m.capital}, targets ${m.target} (${m.least})`);
  phoneScreen.capital = Math.min(phoneScreen.capital, m.capital);
  phoneScreen.target = Math.min(phoneScreen.target, m.target);
  phoneScreen.samples += 1;
}
let reloaded = false;
let restarted = false;
let left = false;
// Taps on the fugitive's phone while the detectives play: the moves' count when they were made, then
// whether his next turn was seen untouched by them.
let stale = null;
let staleChecked = false;
// Plays the game to its end; when asked, reloads the phone, closes the third device's page and opens it
// again, and kills and restarts the server, in the middle.
async function playGame(interrupt) {
  for (;;) {
    const { d, v } = await mover();
    if (!d) {
      stale = null;  // the game ended first: another game tries again
      break;
    }
    if (stale !== null && d === phone) {
      // Taps made while his turn was not offered answered an older screen: they play nothing now.
      await phone.page.waitForTimeout(700);
      const now = await view(phone);
      assert.equal(now.coups_joues, stale, 'taps made during the detectives\' turn played the fugitive\'s move');
      assert.ok(now.a_jouer && now.a_jouer.joueur === 'vaurel' && now.a_jouer.etapes_jouees.length === 0);
      stale = null;
      staleChecked = true;
    }
    if (restarted && !staleChecked && stale === null && d !== phone && v.tour === 'detectives') {
      await press(phone, tickets.taxi);
      // Each tap far from the one before, or a moment after it: two close taps in a row are a double
      // tap, which enlarges the small screens' map instead.
      const left = stations.slice();
      for (let at = left.pop(); at; ) {
        await press(phone, at);
        left.sort((p, q) => Math.hypot(p[0] - at[0], p[1] - at[1]) - Math.hypot(q[0] - at[0], q[1] - at[1]));
        const next = left.pop();
        if (next && Math.hypot(next[0] - at[0], next[1] - at[1]) < 100) await phone.page.waitForTimeout(320);
        at = next;
      }
      assert.equal(await phone.page.evaluate(() => Module.page.small.zoom), 1, 'the taps did not enlarge the map');
      stale = v.coups_joues;
    }
    const before = JSON.stringify(v);
    await turnLine(phone);
    if (d === phone && v.a_jouer.etapes_jouees && v.a_jouer.etapes_jouees.length === 0) {
      phoneTurns += 1;
      await phone.page.waitForFunction((n) => window.vibrations >= n
        && window.turnTones + (Module.page.salon.silentTurns || 0) >= n, phoneTurns);
      assert.equal(await state(phone), 'À vous de jouer.');
    }
    await waiting(d);
    if (v.a_jouer.joueur === 'vaurel') {
      const a = v.a_jouer;
      if (a.doit_passer || (a.coup_double_oblige && !a.coup_double_en_cours)) {
        await press(d, point('centre'));
      } else {
        const k = choose(a.destinations);
        await press(d, tickets[k]);
        await waiting(d);
        await press(d, stations[a.destinations[k][0]]);
      }
    } else {
      const mine = v.a_jouer.detectives;
      const who = mine[0];
      if (mine.length > 1) {
        await press(d, discs[who.numero]);
        await waiting(d);
      }
      const k = choose(who.destinations);
      await press(d, tickets[k]);
      await waiting(d);
      await press(d, stations[who.destinations[k][0]]);
    }
    moves += 1;
    if (process.env.VERBOSE) console.log(`move ${moves}: ${v.tour}, ${JSON.stringify(v.a_jouer)}`);
    await d.page.waitForFunction((b) => JSON.stringify(Module.page.salon.view) !== b, before);

    if (interrupt && !reloaded && v.coups_joues >= 1 && v.tour === 'detectives') {
      // The phone comes back to its seat by itself.
      reloaded = true;
      phoneTurns = 0;
      await phone.page.reload();
      await phone.page.waitForFunction(() => Module.page.salon && Module.page.salon.view && Module.page.salon.view.sieges.vaurel);
    }
    if (interrupt && reloaded && !left && v.coups_joues >= 2 && v.tour === 'detectives') {
      // The others hear that a player left and wait for him; his device comes back to its seat.
      left = true;
      await third.page.close();
      await desktop.page.waitForFunction(() =>
        /Un joueur s'est déconnecté : la partie l'attend/.test(document.getElementById('etat-salon').textContent));
      await openPage(third);
      await third.page.goto(site);
      await third.page.waitForFunction(() => Module.page.salon && Module.page.salon.view);
    }
    if (interrupt && left && !restarted && v.coups_joues >= 3 && v.tour === 'detectives') {
      // Reconnecting at once, then, after a few failed tries, the server said unreachable.
      restarted = true;
      await killServer();
      await desktop.page.waitForFunction(() => /reconnexion/.test(document.getElementById('etat-salon').textContent));
      await desktop.page.waitForFunction(() => /Le serveur est injoignable/.test(document.getElementById('etat-salon').textContent),
        null, { timeout: 20000 });
      await startServer(port);
      for (const x of [desktop, phone, third]) {
        await x.page.waitForFunction(() => !/reconnexion|injoignable/.test(document.getElementById('etat-salon').textContent));
      }
    }
  }
}
await playGame(true);
// A game that ended before all of it happened: another one, until it has.
while (!(reloaded && left && restarted && staleChecked)) {
  await desktop.page.click('#rejouer');
  for (const d of [desktop, phone, third]) await d.page.waitForFunction(() => Module.page.salon.view.tour !== 'fin');
  await playGame(true);
}
const end = await view(desktop);
assert.equal(end.tour, 'fin');
assert.equal(end.configuration.niveau, 'confirme', 'the computer plays at the level the room was made with');
for (const d of [desktop, phone, third, watcher, linkWatcher]) {
  await d.page.waitForFunction(() => Module.page.salon.view.tour === 'fin');
  assert.match(await state(d), /La partie est terminée/);
}
assert.equal(await desktop.page.isVisible('#rejouer'), true, 'a seat may ask for another game');

// No frame to the detectives' devices or the watcher names the fugitive's station before it is public.
for (const d of [desktop, third, watcher, linkWatcher]) {
  assert.ok(d.frames.length > 10, 'frames were recorded');
  for (const text of d.frames) {
    const m = JSON.parse(text);
    if (m.type !== 'vue') continue;
    assert.equal(m.vaurel.station, undefined, 'no station of the fugitive');
    assert.ok(!m.a_jouer || m.a_jouer.joueur !== 'vaurel', 'no turn of the fugitive');
    if (m.tour !== 'fin') assert.ok(!text.includes('station_vaurel'), 'no end yet');
    // He shows himself after his 3rd, 8th, 13th, 18th and 24th moves only.
    for (const a of m.apparitions) assert.ok(a.coup === 0 || [3, 8, 13, 18, 24].includes(a.coup));
  }
}

// Every device, the fugitive's and the watchers' included, is told his route with the end, and never
// before; on each the end offers to look at it (T on the desktop, taps and clicks on the others),
// back by a move, and Escape or its button comes back to the end, where "Rejouer" still is.
for (const d of [desktop, phone, third, watcher, linkWatcher]) {
  for (const text of d.frames) {
    const m = JSON.parse(text);
    if (m.type !== 'vue') continue;
    if (m.tour !== 'fin') {
      assert.ok(!text.includes('trajet'), 'no route before the end');
    } else {
      const steps = m.fin.trajet.coups;
      assert.ok(steps.length > 0 && steps[steps.length - 1].coup === m.coups_joues, 'the whole route at the end');
    }
  }
}
const edge = (d, kind) => d.page.evaluate(([x, y]) =>
  Array.from(document.getElementById('vaurel').getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3)).join(),
[routeEdges[kind][0], routeEdges[kind][1]]);
const canvas = (d) => d.page.evaluate(() => document.getElementById('vaurel').toDataURL());
async function lookBack(d, byKeys) {
  await waiting(d);
  await d.page.waitForFunction(([x, y]) => Array.from(document.getElementById('vaurel').getContext('2d')
    .getImageData(x, y, 1, 1).data.slice(0, 3)).join() === '0,0,0', routeEdges.offer);
  assert.equal(await edge(d, 'out'), '255,255,255', 'the end screen, with its offer');
  if (byKeys) await d.page.keyboard.press('t'); else await press(d, routeButtons.offer);
  await d.page.waitForFunction(([x, y]) => Array.from(document.getElementById('vaurel').getContext('2d')
    .getImageData(x, y, 1, 1).data.slice(0, 3)).join() === '0,0,0', routeEdges.out);
  await waiting(d);
  const whole = await canvas(d);
  if (byKeys) await d.page.keyboard.press('ArrowLeft'); else await press(d, routeButtons.back);
  await d.page.waitForFunction((before) => document.getElementById('vaurel').toDataURL() !== before, whole);
  if (byKeys) await d.page.keyboard.press('Escape'); else await press(d, routeButtons.out);
  await d.page.waitForFunction(([x, y]) => Array.from(document.getElementById('vaurel').getContext('2d')
    .getImageData(x, y, 1, 1).data.slice(0, 3)).join() === '255,255,255', routeEdges.out);
  assert.equal(await edge(d, 'offer'), '0,0,0', 'back at the end, which offers the route again');
}
await lookBack(desktop, true);
await lookBack(phone, false);
await lookBack(watcher, false);
assert.equal(await desktop.page.isVisible('#rejouer'), true, '"Rejouer" is still there');

// From a move on one device to its display on the others.
const sent = [];
const shown = [];
for (const d of [desktop, phone, third]) {
  const t = await d.page.evaluate(() => ({ sent: Module.page.salon.sentAt, shown: Module.page.salon.shownAt }));
  sent.push(...t.sent.map((at) => ({ at, d })));
  shown.push(...t.shown.map((at) => ({ at, d })));
}
const delays = [];
for (const s of sent) {
  for (const d of [desktop, phone, third]) {
    if (d === s.d) continue;
    const next = shown.filter((x) => x.d === d && x.at >= s.at).map((x) => x.at);
    if (next.length > 0) delays.push(Math.min(...next) - s.at);
  }
}
delays.sort((a, b) => a - b);
const median = delays[Math.floor(delays.length / 2)];
console.log(`plusieurs: ${moves} moves by clicks and taps; from a move to its display on the other devices: ` +
  `median ${median.toFixed(1)} ms over ${delays.length} displays (goal 100 ms${median <= 100 ? '' : ', OVER'})`);

// Another game in the same room, with the same seats, to its end.
const firstGameMoves = moves;
await desktop.page.click('#rejouer');
for (const d of [desktop, phone, third, watcher]) {
  await d.page.waitForFunction(() => Module.page.salon.view.tour === 'vaurel' && Module.page.salon.view.coups_joues === 0);
}
assert.equal((await view(phone)).sieges.vaurel, true);
await playGame(false);
assert.equal((await view(watcher)).tour, 'fin');
console.log(`plusieurs: a second game in the same room, ${moves - firstGameMoves} moves`);

// Leaving a room asks first; declined, the device stays at the game.
let asked = 0;
watcher.page.on('dialog', (dialog) => { asked += 1; if (asked === 1) { dialog.dismiss(); } else { dialog.accept(); } });
await watcher.page.click('#quitter-salon');
assert.equal(asked, 1, 'leaving asks first');
assert.equal(await watcher.page.isVisible('#plateau'), true, 'declined: still at the game');
await Promise.all([watcher.page.waitForEvent('framenavigated'), watcher.page.click('#quitter-salon')]);
await watcher.page.waitForSelector('#commencer:not([disabled])');
assert.equal(await watcher.page.evaluate(() => localStorage.getItem('vaurel-salon')), null, 'the seat forgotten');
const signals = await phone.page.evaluate(() => [window.vibrations, window.turnTones]);
assert.ok(signals[1] >= 1 && signals[1] >= signals[0] - 1, `tones at his turns: ${signals}`);
console.log(`plusieurs: the fugitive's phone upright, its game at ${phoneScreen.samples} moves: capitals ` +
  `${phoneScreen.capital.toFixed(1)}, targets ${phoneScreen.target.toFixed(1)} CSS pixels`);
console.log(`plusieurs: the fugitive's phone upright, the turn line on its screen at every move; since its ` +
  `reload ${signals[0]} vibrations and ${signals[1]} tones at his turns`);

await browser.close();
server.kill('SIGKILL');
console.log('plusieurs: ok');
