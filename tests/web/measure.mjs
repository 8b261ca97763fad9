// What the small screens' layout (web/petit-ecran.js) shows, for the browser tests.

// What the small screens' layout shows, as drawn on its view: the smallest capital of the game's
// texts (9 game pixels high in its font; the buttons of the strip are pictures) and the smallest
// target (a button of the strip; a line of a screen other than the game's: its height, and its
// width when it is alone on its line; a box whose words wrap: its lines together), both in CSS
// pixels, over the pieces of the screen that are on it; the map is neither.
export async function measured(page) {
  return page.evaluate(() => {
    const r = window.devicePixelRatio;
    const area = document.getElementById('plateau').getBoundingClientRect();
    const shown = Module.page.small.pieces.filter((p) => !p.map && p.y - Module.page.small.scroll < area.height);
    const height = (p) => {
      if (!p.box) return p.h;
      const box = Module.page.small.pieces.filter((q) => q.box === p.box);
      return Math.max(...box.map((q) => q.y + q.h)) - Math.min(...box.map((q) => q.y));
    };
    const target = (p) => (p.box ? height(p) : p.button || p.alone ? Math.min(p.hw || p.w, p.h) : p.h);
    // The game screen's prompt, move report and status panel are texts, not targets.
    const targets = shown.filter((p) => p.button || p.line !== undefined);
    const least = targets.reduce((a, p) => (!a || target(p) < target(a) ? p : a), null);
    return {
      capital: Math.min(...shown.filter((p) => !p.button).map((p) => (9 * p.k) / r)),
      target: least ? target(least) : Infinity,
      // The smallest target, for a failure's message: where it lies on the game's screen.
      least: least && `${least.sw}×${least.sh} game pixels at ${least.sx},${least.sy} shown ${least.w}×${least.h}`,
      map: Module.page.small.mapBox ? [Module.page.small.mapBox.w, Module.page.small.mapBox.h] : null,
      pieces: shown.length,
      targets: targets.length,
    };
  });
}
