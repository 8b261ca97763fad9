// The page's own layout for small screens (a phone held either way), beside the game's 1000 × 603
// screen, which larger screens show as it is. The game still draws its whole screen on the canvas
// "vaurel"; this shows its parts on "vaurel-vue" each at a scale of its own and hands the game the
// taps at the game's own pixels:
// - on the game screen, the map at the whole width (upright) or height (sideways), enlarged by a
//   pinch or a double tap and moved by a finger, at a whole number of device pixels per game pixel
//   once the fingers leave it, so that it stays sharp; the prompt, the move report and the status
//   panel at a scale where a capital letter is at least 12 CSS pixels high; each button of the
//   strip under the map (tickets, "2x", display switches, detectives' discs) at least 44 CSS
//   pixels high;
// - on the other screens (welcome, menu, configuration, dialogs, the room's form), each line of
//   the screen at that scale, its words wrapped to the width when the line is too long, and every
//   line at least 44 CSS pixels high, so that a line of the menu or of the configuration is a
//   finger's target.
// A part that does not fit below the map scrolls under a finger. Loaded after page.js.
'use strict';

(function() {
  var legible = 12 / 9;  // CSS pixels per game pixel for a capital (9 game pixels) of 12 CSS pixels
  var finger = 44;       // CSS pixels of a target
  var smallest = 0.75;   // the game's screen shown smaller than this, in CSS pixels per game pixel
  var map = {x: 10, y: 10, w: 700, h: 529};  // the map on the game's screen, rows from the top
  var column = {x: 720, w: 270};             // the right column of the game screen
  var boxes = [[409, 602], [348, 407], [0, 328]];  // its prompt, move report and status panel
  var strip = {x: 8, y: 548, w: 706, h: 46};  // the buttons of the panel strip under the map

  var small = {
    on: false,
    pieces: [],  // {sx, sy, sw, sh: game pixels, rows from the top; x, y, w, h: CSS pixels in
                 // the area; k: device pixels per game pixel; panel: scrolls with the panel}
    zoom: 1,     // the map's enlargement over its size at rest
    ox: 0,       // the game pixel of the map at the left of its box
    oy: 0,       // and at its top
    scroll: 0,   // how far the panel is scrolled, CSS pixels
    panelHeight: 0,
    panelRoom: 0,
  };
  Module.page.small = small;  // read by the platform (web/plateforme.js), and by tools and tests

  function ratio() { return window.devicePixelRatio || 1; }
  function area() { return document.getElementById('plateau'); }
  function source() { return document.getElementById('vaurel'); }

  // Whether the game's screen, at the largest size the page gives it, is too small to read.
  small.wanted = function(width, height) { return Math.min(width / 1000, height / 603) < smallest; };

  // ---- What the game drew ------------------------------------------------------------------

  function frame() {
    var v = Module.page.input;
    return v && v.image ? v.image : null;
  }
  // Which rows (or columns) of the rectangle hold anything but white.
  function used(image, x0, y0, w, h, across) {
    var d = image.data, W = image.width;
    var n = across ? w : h;
    var out = new Uint8Array(n);
    for (var y = y0; y < y0 + h; y++) {
      for (var x = x0; x < x0 + w; x++) {
        var i = (y * W + x) * 4;
        if (d[i] != 255 || d[i + 1] != 255 || d[i + 2] != 255) out[across ? x - x0 : y - y0] = 1;
      }
    }
    return out;
  }
  // The runs of used entries, split where at least `gap` unused ones lie between.
  function runs(flags, start, gap) {
    var out = [];
    var first = -1, last = -1;
    for (var i = 0; i < flags.length; i++) {
      if (!flags[i]) continue;
      if (first >= 0 && i - last > gap) {
        out.push([start + first, start + last]);
        first = -1;
      }
      if (first < 0) first = i;
      last = i;
    }
    if (first >= 0) out.push([start + first, start + last]);
    return out;
  }

  // Whether the `cut` columns at each end of the piece (sx, top, w, h) hold no letter: past its
  // three outer columns (the box's outline and shade), each column is the same as the next one in.
  function plainEnds(image, sx, w, top, h, cut) {
    var d = image.data, W = image.width;
    var same = function(x, y) {
      for (var i = 0; i < 3; i++) if (d[(y * W + x) * 4 + i] != d[(y * W + x + 1) * 4 + i]) return false;
      return true;
    };
    for (var y = top + 3; y < top + h - 3; y++) {
      for (var c = 3; c <= cut + 2; c++) {
        if (!same(sx + c, y) || !same(sx + w - 2 - c, y)) return false;
      }
    }
    return true;
  }

  // ---- Where each part goes ------------------------------------------------------------------

  // The text's scale, in device pixels per game pixel, for a column of `width` game pixels in
  // `room` CSS pixels: a whole number when it fits, for sharp letters.
  function textScale(width, room) {
    var r = ratio();
    var whole = Math.ceil(legible * r - 1e-6);
    if ((width * whole) / r <= room) return whole;
    return Math.min(legible * r, (room * r) / width);
  }

  // Lays items out in lines across `width` CSS pixels from (x, y), each line centred; returns the
  // height taken. An item: {sx, sy, sw, sh, k, tall (its least height), gap (before it, CSS),
  // first (it begins a line)}.
  function flow(items, x, y, width, out) {
    var r = ratio();
    var lines = [];
    var line = null;
    items.forEach(function(item) {
      var w = (item.sw * item.k) / r;
      var h = Math.max((item.sh * item.k) / r, item.tall || 0);
      var gap = line && line.items.length ? item.gap || 0 : 0;
      if (!line || item.first || (line.items.length && line.w + gap + w > width)) {
        line = {items: [], w: 0, h: 0};
        lines.push(line);
        gap = 0;
      }
      line.items.push({item: item, at: line.w + gap, w: w, h: h});
      line.w += gap + w;
      line.h = Math.max(line.h, h);
    });
    var top = y;
    lines.forEach(function(l) {
      var left = x + Math.max(0, (width - l.w) / 2);
      // What a finger hits of each piece (hx, hw) reaches halfway to its neighbours and the line's
      // ends: the whole line answers a finger.
      l.items.forEach(function(p, n) {
        var it = p.item;
        var from = n == 0 ? x : left + (l.items[n - 1].at + l.items[n - 1].w + p.at) / 2;
        var next = l.items[n + 1];
        var to = next ? left + (p.at + p.w + next.at) / 2 : x + width;
        out.push({sx: it.sx, sy: it.sy, sw: it.sw, sh: it.sh, k: it.k, panel: true, button: it.button, box: it.box, line: it.line,
                  alone: l.items.length == 1, x: left + p.at, y: top, w: p.w, h: l.h, hx: from, hw: to - from});
      });
      top += l.h;
    });
    return top - y;
  }

  // A rectangle of the screen as lines (runs of used rows), each line cut into words (runs of used
  // columns with a space between) when it is too long for the width, as items of flow().
  function lines(image, x0, y0, w, h, width, items) {
    var r = ratio();
    var k = textScale(270, width);
    var all = runs(used(image, x0, y0, w, h, false), y0, 1);
    small.lineCount = all.length;
    all.forEach(function(rows, line) {
      var top = Math.max(y0, rows[0] - 1), bottom = Math.min(y0 + h - 1, rows[1] + 1);
      var lh = bottom - top + 1;
      var cols = runs(used(image, x0, top, w, lh, true), x0, 0);
      if (!cols.length) return;
      var left = cols[0][0], right = cols[cols.length - 1][1];
      var words = (right - left + 1) * k / r <= width || lh > 30 ? [[left, right]]
                                                                : runs(used(image, x0, top, w, lh, true), x0, 7);
      words.forEach(function(word, n) {
        var sx = word[0] - 1, ww = word[1] - word[0] + 3;
        var kw = Math.min(k, (width * r) / ww);
        // A box too wide for the width at a legible scale (a menu entry) loses the plain ends of its
        // inside, as many columns on each side as it must, if no text lies there.
        [k, legible * r].some(function(kl) {
          var cut = Math.ceil((ww - (width * r) / kl) / 2);
          if (kw >= kl || cut <= 0 || 2 * cut + 4 > ww) return false;
          if (!plainEnds(image, sx, ww, top, lh, cut)) return false;
          sx += cut;
          ww -= 2 * cut;
          kw = kl;
          return true;
        });
        // A box whose words do not fit even so (a long line of the configuration) keeps its outline
        // round its words, which wrap inside it on lines of 28 CSS pixels: the whole box is the target.
        if (kw < legible * r - 1e-6 && words.length == 1 && boxed(image, left, right, rows[0], rows[1])) {
          var inside = rows[1] - rows[0] - 1;
          var group = {};
          var parts = runs(used(image, left + 1, rows[0] + 1, right - left - 1, inside, true), left + 1, 7);
          var across = parts.reduce(function(sum, word) { return sum + ((word[1] - word[0] + 11) * k) / r; }, 0);
          parts.forEach(function(word, m) {
            items.push({sx: word[0] - 1, sy: rows[0] + 1, sw: word[1] - word[0] + 3, sh: inside, k: k,
                        tall: across - (8 * k) / r > width ? 28 : finger, gap: (8 * k) / r, first: m == 0, box: group,
                        line: line});
          });
          return;
        }
        items.push({sx: sx, sy: top, sw: ww, sh: lh, k: kw, tall: finger, gap: (8 * kw) / r, first: n == 0,
                    line: line});
      });
    });
  }

  // Whether the rows top to bottom, columns left to right, are a box's outline: its first and last
  // rows and columns all drawn.
  function boxed(image, left, right, top, bottom) {
    if (bottom - top < 4 || right - left < 4) return false;
    var edge = function(x0, y0, w, h) {
      var f = used(image, x0, y0, w, h, w > 1);
      return f.every(function(u) { return u; });
    };
    return edge(left, top, right - left + 1, 1) && edge(left, bottom, right - left + 1, 1) &&
           edge(left, top, 1, bottom - top + 1) && edge(right, top, 1, bottom - top + 1);
  }

  function compose() {
    var image = frame();
    var box = area().getBoundingClientRect();
    var W = box.width, H = box.height, r = ratio();
    var pieces = [];
    var items = [];
    var panel = {x: 0, y: 0, w: W, h: H};
    small.mapBox = null;
    if (image && Module.page.input.gameScreen) {
      var upright = H >= W;
      var room = upright ? W : Math.min(0.55 * W, (270 * Math.ceil(legible * r)) / r);
      var kt = textScale(column.w, room);
      var mw, mh;
      if (upright) {
        mw = W;
        mh = (W * map.h) / map.w;
        panel = {x: 0, y: mh, w: W, h: H - mh};
      } else {
        var cw = (column.w * kt) / r;
        mw = Math.min(W - cw, (H * map.w) / map.h);
        mh = (mw * map.h) / map.w;
        panel = {x: mw, y: 0, w: W - mw, h: H};
      }
      small.mapBox = {x: 0, y: upright ? 0 : (H - mh) / 2, w: mw, h: mh, k0: (mw * r) / map.w};
      var textBox = function(rows) {
        var ys = runs(used(image, column.x, rows[0], column.w, rows[1] - rows[0] + 1, false), rows[0], 1000);
        if (!ys.length) return;
        var top = Math.max(rows[0], ys[0][0] - 2), bottom = Math.min(rows[1], ys[0][1] + 2);
        items.push({sx: column.x, sy: top, sw: column.w, sh: bottom - top + 1, k: kt, first: true});
      };
      textBox(boxes[0]);
      // Each button of the strip alone, a finger high.
      var first = true;
      runs(used(image, strip.x, strip.y, strip.w, strip.h, true), strip.x, 3).forEach(function(cols) {
        var cw = cols[1] - cols[0] + 1;
        var ys = runs(used(image, cols[0], strip.y, cw, strip.h, false), strip.y, 1000)[0];
        var sh = ys[1] - ys[0] + 1;
        if (sh < 8 || cw < 8) return;  // the end of a ring round a station by the map's edge
        var k = Math.max(r, Math.ceil((finger * r) / Math.min(sh, cw) - 1e-6));
        items.push({sx: cols[0], sy: ys[0], sw: cw, sh: sh, k: Math.min(k, (panel.w * r) / cw), gap: 6,
                    first: first, button: true});
        first = false;
      });
      textBox(boxes[1]);
      textBox(boxes[2]);
    } else if (image) {
      lines(image, 0, 0, image.width, image.height, W, items);
    }
    small.panelHeight = flow(items, panel.x, panel.y, panel.w, pieces);
    small.panelRoom = panel.h;
    small.scroll = Math.max(0, Math.min(small.scroll, small.panelHeight - panel.h));
    if (small.mapBox) {
      var m = small.mapBox;
      var k = m.k0 * small.zoom;
      if (Math.abs(k - Math.round(k)) < 1e-6) k = Math.round(k);
      var sw = (m.w * r) / k, sh = (m.h * r) / k;
      small.ox = Math.max(0, Math.min(small.ox, map.w - sw));
      small.oy = Math.max(0, Math.min(small.oy, map.h - sh));
      pieces.unshift({sx: map.x + small.ox, sy: map.y + small.oy, sw: sw, sh: sh, k: k, map: true,
                      x: m.x, y: m.y, w: m.w, h: m.h});
    }
    small.pieces = pieces;
  }

  // Where a piece's picture lies, in CSS pixels of the area: centred in its box.
  function inner(p) {
    var r = ratio();
    var w = (p.sw * p.k) / r, h = (p.sh * p.k) / r;
    return {x: p.x + (p.w - w) / 2, y: p.y + (p.h - h) / 2 - (p.panel ? small.scroll : 0), w: w, h: h};
  }

  // ---- Drawing -----------------------------------------------------------------------------

  var enlarged = null;
  function draw(context, p) {
    var r = ratio();
    var at = inner(p);
    var sx = Math.floor(p.sx), sy = Math.floor(p.sy);
    var dx = Math.round((at.x - ((p.sx - sx) * p.k) / r) * r), dy = Math.round((at.y - ((p.sy - sy) * p.k) / r) * r);
    // A column and a row more for a piece that starts between pixels; a word of a box takes none of
    // the outline after it.
    var more = p.box ? 0 : 1;
    var sw = Math.min(Math.ceil(p.sw + p.sx - sx) + more, source().width - sx);
    var sh = Math.min(Math.ceil(p.sh + p.sy - sy) + more, source().height - sy);
    context.save();
    context.beginPath();
    // A word of a box shows nothing of the outline around it, which is drawn apart.
    var clip = p.box ? at : {x: p.x, y: p.y - (p.panel ? small.scroll : 0), w: p.w, h: p.h};
    context.rect(Math.round(clip.x * r), Math.round(clip.y * r), Math.round(clip.w * r), Math.round(clip.h * r));
    context.clip();
    var whole = Math.floor(p.k);
    if (whole == p.k || whole < 1) {
      // A whole number of device pixels per game pixel: each game pixel a square of them.
      context.imageSmoothingEnabled = whole != p.k;
      context.drawImage(source(), sx, sy, sw, sh, dx, dy, sw * p.k, sh * p.k);
    } else {
      // Sharp up to the largest whole scale, then smoothed for the rest.
      if (!enlarged) enlarged = document.createElement('canvas');
      if (enlarged.width < sw * whole) enlarged.width = sw * whole;
      if (enlarged.height < sh * whole) enlarged.height = sh * whole;
      var e = enlarged.getContext('2d');
      e.imageSmoothingEnabled = false;
      e.drawImage(source(), sx, sy, sw, sh, 0, 0, sw * whole, sh * whole);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = 'low';
      context.drawImage(enlarged, 0, 0, sw * whole, sh * whole, dx, dy, sw * p.k, sh * p.k);
    }
    context.restore();
  }

  small.render = function() {
    if (!small.on || !frame()) return;
    compose();
    var view = document.getElementById('vaurel-vue');
    var context = view.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, view.width, view.height);
    small.pieces.forEach(function(p) { draw(context, p); });
    outlines(context);
    marks(context);
  };

  // The outline of each box whose words were wrapped, one game pixel wide round them.
  function outlines(context) {
    var r = ratio(), seen = [];
    small.pieces.forEach(function(p) {
      if (!p.box || seen.indexOf(p.box) >= 0) return;
      seen.push(p.box);
      var x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      small.pieces.forEach(function(q) {
        if (q.box != p.box) return;
        var at = inner(q);
        x0 = Math.min(x0, at.x);
        y0 = Math.min(y0, at.y);
        x1 = Math.max(x1, at.x + at.w);
        y1 = Math.max(y1, at.y + at.h);
      });
      var line = p.k / r;
      context.fillStyle = '#000';
      [[x0 - line, y0 - line, x1 - x0 + 2 * line, line], [x0 - line, y1, x1 - x0 + 2 * line, line],
       [x0 - line, y0, line, y1 - y0], [x1, y0, line, y1 - y0]].forEach(function(e) {
        context.fillRect(Math.round(e[0] * r), Math.round(e[1] * r), Math.round(e[2] * r), Math.round(e[3] * r));
      });
    });
  }

  // ---- What the game waits for -------------------------------------------------------------

  // The stations a finger may choose, marked on the map: a ring round each, on the view only.
  function offeredStations() {
    return small.circles.filter(function(c) {
      return c.x >= map.x && c.x < map.x + map.w && c.y >= map.y && c.y < map.y + map.h;
    });
  }
  function marks(context) {
    var m = small.pieces[0];
    if (!m || !m.map) return;
    var r = ratio();
    offeredStations().forEach(function(c) {
      var x = (m.x + ((c.x + 0.5 - m.sx) * m.k) / r) * r, y = (m.y + ((c.y + 0.5 - m.sy) * m.k) / r) * r;
      var radius = Math.max(((c.r + 2) * m.k) / r, 8) * r;
      context.lineWidth = 2 * r;
      context.strokeStyle = '#000';
      context.beginPath();
      context.arc(x, y, radius + r, 0, 2 * Math.PI);
      context.stroke();
      context.strokeStyle = '#fff';
      context.beginPath();
      context.arc(x, y, radius - r, 0, 2 * Math.PI);
      context.stroke();
    });
  }

  small.circles = [];
  small.keys = [];
  // Called by the platform at each wait: the keys it takes (Latin-1 codes) and its round zones as
  // x, y, r in the game's coordinates from the bottom.
  small.choices = function(keys, circles) {
    var height = source().height;
    small.keys = keys;
    small.circles = [];
    for (var i = 0; i + 2 < circles.length; i += 3) {
      small.circles.push({x: circles[i], y: height - 1 - circles[i + 1], r: circles[i + 2]});
    }
    // Between two waits (a key taken, the next screen drawn) the offer stays, so that the field
    // of a name keeps the keyboard; it goes when no wait follows soon.
    clearTimeout(small.hideLater);
    if (keys.length > 0) {
      offerKeys(keys);
    } else {
      small.hideLater = setTimeout(function() { offerKeys([]); }, 400);
    }
    if (small.on) small.render();
  };

  function pressKey(code) {
    var v = Module.page.input;
    if (v && v.push) v.push({kind: Module.page.kinds.key, x: 0, y: 0, held: false, key: code, reach: 0});
  }

  // On a touch screen the keys the game takes are buttons (the slots' digits, the letters of its
  // questions); a name is typed in a text field of the page, with the device's own keyboard,
  // which the page opens only then. The field keeps to the characters the game takes, and hands
  // it each change as the keys that make it.
  var nameField = document.getElementById('nom');
  var typed = '';
  var nameLetters = null;
  function offerKeys(keys) {
    var box = document.getElementById('choix');
    var list = document.getElementById('choix-touches');
    if (!box) return;
    var touch = document.body.classList.contains('tactile');
    var letters = keys.filter(function(k) { return (k >= 65 && k <= 90) || (k >= 97 && k <= 122); });
    // A name is being typed: every letter is taken, or Backspace (the name is not empty).
    var naming = letters.length >= 52 || keys.indexOf(8) >= 0;
    list.textContent = '';
    var shown = {};
    keys.forEach(function(k) {
      var c = String.fromCharCode(k);
      var upper = c.toUpperCase();
      // Escape, Enter and Backspace have buttons of their own; the arrows (28, 29) and other
      // codes under 32 type no character and have the screen's own buttons.
      // In the small screens' layout the slots' digits are the list's own lines.
      if (naming || k < 32 || shown[upper] || (small.on && k >= 49 && k <= 57)) return;
      shown[upper] = true;
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = upper;
      button.setAttribute('aria-label', 'Touche ' + upper);
      button.addEventListener('click', function() {
        button.blur();
        pressKey(keys.indexOf(upper.charCodeAt(0)) >= 0 ? upper.charCodeAt(0) : k);
      });
      list.appendChild(button);
    });
    if (letters.length >= 52) {
      nameLetters = {};
      keys.forEach(function(k) { if (k != 8 && k != 13) nameLetters[k] = true; });
    }
    // Without Backspace the game's name is empty: a new name begins.
    if (!naming || keys.indexOf(8) < 0) {
      typed = '';
      nameField.value = '';
    }
    if (!naming && document.activeElement == nameField) nameField.blur();
    document.getElementById('nom-saisie').hidden = !touch || !naming;
    // Across devices, the page's Escape and Enter only while the game takes them.
    if (document.body.classList.contains('plusieurs')) {
      document.getElementById('touche-echap').hidden = keys.indexOf(27) < 0;
      document.getElementById('touche-entree').hidden = keys.indexOf(13) < 0;
    }
    box.hidden = !touch || (!naming && list.childNodes.length == 0);
    if (touch && naming && document.activeElement != nameField) nameField.focus();
  }
  if (nameField) {
    nameField.addEventListener('input', function() {
      var wanted = '';
      for (var i = 0; i < nameField.value.length && wanted.length < 30; i++) {
        var c = nameField.value.charCodeAt(i);
        if (nameLetters && nameLetters[c]) wanted += nameField.value[i];
      }
      var same = 0;
      while (same < typed.length && same < wanted.length && typed[same] == wanted[same]) same++;
      for (var j = typed.length; j > same; j--) pressKey(8);
      for (var n = same; n < wanted.length; n++) pressKey(wanted.charCodeAt(n));
      typed = wanted;
      if (nameField.value != wanted) nameField.value = wanted;
    });
    var done = function() {
      if (typed.length > 0) pressKey(13);
    };
    nameField.addEventListener('keydown', function(e) {
      if (e.key == 'Enter') {
        e.preventDefault();
        done();
      }
    });
    document.getElementById('nom-valider').addEventListener('click', done);
  }

  // The view covers the area at one canvas pixel a device pixel; the game's canvas lies under it
  // at the size of the whole screen, transparent, for tools that read the picture.
  small.place = function() {
    var box = area().getBoundingClientRect();
    var r = ratio();
    var canvas = source();
    var view = document.getElementById('vaurel-vue');
    var scale = Math.min(box.width / canvas.width, box.height / canvas.height);
    canvas.style.left = (box.width - canvas.width * scale) / 2 + 'px';
    canvas.style.top = (box.height - canvas.height * scale) / 2 + 'px';
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
    canvas.style.opacity = '0';
    view.style.left = view.style.top = '0px';
    view.style.width = box.width + 'px';
    view.style.height = box.height + 'px';
    var w = Math.round(box.width * r), h = Math.round(box.height * r);
    if (view.width != w) view.width = w;
    if (view.height != h) view.height = h;
    view.hidden = false;
    small.render();
  };

  // ---- Touches -----------------------------------------------------------------------------

  // The piece under a point of the area (CSS pixels), or null.
  function pieceAt(x, y) {
    for (var i = small.pieces.length - 1; i >= 0; i--) {
      var p = small.pieces[i];
      var top = p.y - (p.panel ? small.scroll : 0);
      var hx = p.hx === undefined ? p.x : p.hx, hw = p.hw === undefined ? p.w : p.hw;
      if (x >= hx && x < hx + hw && y >= top && y < top + p.h) return p;
    }
    return null;
  }
  // The slot a line of the load or save list stands for, as the digit the list waits for, or 0:
  // the list's nine slots are the screen's last nine lines.
  function slotKey(p) {
    if (!p || p.line === undefined) return 0;
    var code = 48 + 9 - (small.lineCount - 1 - p.line);
    return code >= 49 && code <= 57 && small.keys.indexOf(code) >= 0 ? code : 0;
  }
  small.slotKey = function(x, y) { return slotKey(pieceAt(x, y)); };

  // The game's pixel under a point of the area (CSS pixels), and a finger's reach there.
  function gameAt(x, y) {
    var p = pieceAt(x, y);
    if (p) {
      var at = inner(p), r = ratio();
      var gx = p.sx + ((x - at.x) * r) / p.k, gy = p.sy + ((y - at.y) * r) / p.k;
      return {x: Math.floor(Math.max(p.sx, Math.min(gx, p.sx + p.sw - 1))),
              y: Math.floor(Math.max(p.sy, Math.min(gy, p.sy + p.sh - 1))),
              reach: Math.ceil((9 * r) / p.k)};
    }
    // Nowhere in the game: a corner no button takes, which a "click anywhere" still takes.
    return {x: source().width - 1, y: 0, reach: 0};
  }
  // Where the game's pixel (column, row) is shown, in CSS pixels of the page; null when nowhere.
  small.toPage = function(column, row) {
    var box = area().getBoundingClientRect();
    for (var i = 0; i < small.pieces.length; i++) {
      var p = small.pieces[i];
      if (column < p.sx || column >= p.sx + p.sw || row < p.sy || row >= p.sy + p.sh) continue;
      var at = inner(p), r = ratio();
      var x = at.x + ((column + 0.5 - p.sx) * p.k) / r, y = at.y + ((row + 0.5 - p.sy) * p.k) / r;
      var top = p.y - (p.panel ? small.scroll : 0);
      if (x < p.x || x >= p.x + p.w || y < top || y >= top + p.h || y < 0 || y >= box.height) continue;
      return [box.left + x, box.top + y];
    }
    return null;
  };

  // A point of the page where nothing of the game is shown, or null: a press there takes only a
  // "click anywhere".
  small.blank = function() {
    var box = area().getBoundingClientRect();
    for (var y = box.height - 20; y > 0; y -= 11) {
      for (var x = 20; x < box.width - 20; x += 11) {
        if (gameAt(x, y).reach == 0 && !inMap(x, y)) return [box.left + x, box.top + y];
      }
    }
    return null;
  };

  function inMap(x, y) {
    var m = small.mapBox;
    return !!m && x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h;
  }
  function mapScale() { return small.mapBox.k0 * small.zoom; }
  // Enlarges the map to `zoom`, the game pixel under the area's point (x, y) staying there.
  function zoomAt(zoom, x, y, gx, gy) {
    var m = small.mapBox, r = ratio();
    var most = (4 * r) / m.k0;
    small.zoom = Math.max(1, Math.min(zoom, Math.max(1, most)));
    small.ox = gx - ((x - m.x) * r) / mapScale();
    small.oy = gy - ((y - m.y) * r) / mapScale();
  }
  function mapPoint(x, y) {
    var m = small.mapBox, r = ratio();
    return {x: small.ox + ((x - m.x) * r) / mapScale(), y: small.oy + ((y - m.y) * r) / mapScale()};
  }
  // Once the fingers leave it, the map takes the nearest whole number of device pixels per game
  // pixel, around the same centre.
  function settle() {
    var m = small.mapBox;
    if (!m) return;
    var cx = m.x + m.w / 2, cy = m.y + m.h / 2;
    var centre = mapPoint(cx, cy);
    var whole = Math.round(mapScale());
    zoomAt(whole <= m.k0 + 1e-6 ? 1 : whole / m.k0, cx, cy, centre.x, centre.y);
  }

  var fingers = {};
  var gesture = null;
  var lastTap = null;
  var pendingTap = null;

  // A tap on the map while stations are offered: on a station's own zone, or on the one station
  // within a finger's reach, that station; near several, the map is enlarged round them until
  // they lie a finger apart, and nothing is chosen.
  function onMap(point, x, y) {
    var gap = function(c) { return Math.hypot(point.x - c.x, point.y - c.y) - c.r; };
    var near = offeredStations().filter(function(c) { return gap(c) <= point.reach; });
    var inside = near.filter(function(c) { return gap(c) <= 0; });
    if (inside.length == 1 || near.length == 1) {
      var c = inside.length == 1 ? inside[0] : near[0];
      return tap({x: c.x, y: c.y, reach: 0});
    }
    if (near.length < 2) return tap(point);
    var closest = Infinity, cx = 0, cy = 0;
    near.forEach(function(a, i) {
      cx += a.x / near.length;
      cy += a.y / near.length;
      near.forEach(function(b, j) {
        if (j > i) closest = Math.min(closest, Math.hypot(a.x - b.x, a.y - b.y));
      });
    });
    var m = small.mapBox, r = ratio();
    var whole = Math.max(Math.ceil((finger * r) / Math.max(closest, 1)), Math.floor(mapScale()) + 1);
    zoomAt(whole / m.k0, x, y, cx - map.x, cy - map.y);
    small.render();
  }

  function tap(point) {
    var v = Module.page.input;
    if (!v || !v.push) return;
    v.push({kind: Module.page.kinds.press, x: point.x, y: point.y, held: false, key: 0, reach: point.reach});
    v.push({kind: Module.page.kinds.release, x: point.x, y: point.y, held: false, key: 0, reach: 0});
  }
  function toggleZoom(x, y) {
    var m = small.mapBox;
    var g = mapPoint(x, y);
    if (small.zoom > 1) {
      zoomAt(1, x, y, g.x, g.y);
    } else {
      var whole = Math.max(Math.ceil(2 * m.k0), Math.ceil(legible * ratio()));
      zoomAt(whole / m.k0, x, y, g.x, g.y);
    }
    small.render();
  }

  // Every pointer of the area comes here while the layout is on; returns true (the event is taken).
  small.pointer = function(e) {
    var box = area().getBoundingClientRect();
    var x = e.clientX - box.left, y = e.clientY - box.top;
    var ids;
    if (e.type == 'pointerdown') {
      try {
        area().setPointerCapture(e.pointerId);
      } catch (ignored) {
      }
      fingers[e.pointerId] = {x: x, y: y};
      ids = Object.keys(fingers);
      if (ids.length == 1) {
        gesture = {kind: 'tap', map: inMap(x, y), x0: x, y0: y, scroll0: small.scroll, ox0: small.ox, oy0: small.oy};
      } else if (ids.length == 2 && small.mapBox && gesture && gesture.map) {
        var a = fingers[ids[0]], b = fingers[ids[1]];
        var mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        gesture = {kind: 'pinch', d0: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)), zoom0: small.zoom,
                   anchor: mapPoint(mx, my), map: true};
      } else {
        gesture = {kind: 'none'};
      }
      return true;
    }
    var finger = fingers[e.pointerId];
    if (!finger) return true;
    finger.x = x;
    finger.y = y;
    if (e.type == 'pointermove') {
      if (!gesture) return true;
      if (gesture.kind == 'tap' && Math.hypot(x - gesture.x0, y - gesture.y0) > 10) {
        gesture.kind = gesture.map ? (small.zoom > 1 ? 'pan' : 'none')
                                   : small.panelHeight > small.panelRoom ? 'scroll' : 'none';
      }
      if (gesture.kind == 'pan') {
        var k = mapScale(), r = ratio();
        small.ox = gesture.ox0 - ((x - gesture.x0) * r) / k;
        small.oy = gesture.oy0 - ((y - gesture.y0) * r) / k;
        small.render();
      } else if (gesture.kind == 'scroll') {
        small.scroll = gesture.scroll0 - (y - gesture.y0);
        small.render();
      } else if (gesture.kind == 'pinch') {
        ids = Object.keys(fingers);
        if (ids.length < 2) return true;
        var p = fingers[ids[0]], q = fingers[ids[1]];
        zoomAt((gesture.zoom0 * Math.hypot(p.x - q.x, p.y - q.y)) / gesture.d0, (p.x + q.x) / 2, (p.y + q.y) / 2,
               gesture.anchor.x, gesture.anchor.y);
        small.render();
      }
      return true;
    }
    // Up or cancelled.
    delete fingers[e.pointerId];
    var left = Object.keys(fingers).length;
    if (gesture && gesture.kind == 'tap' && e.type == 'pointerup' && left == 0) {
      var now = performance.now();
      var point = gameAt(x, y);
      if (gesture.map) {
        // A second tap soon after the first, near it, enlarges the map or gives it back its size;
        // a single tap on the map goes to the game once no second one came.
        if (lastTap && now - lastTap.t < 300 && Math.hypot(x - lastTap.x, y - lastTap.y) < 30) {
          if (pendingTap) clearTimeout(pendingTap.timer);
          pendingTap = null;
          lastTap = null;
          toggleZoom(x, y);
        } else {
          // A tap still held back goes first.
          if (pendingTap) pendingTap.go();
          lastTap = {t: now, x: x, y: y};
          var held = {go: function() {
            clearTimeout(held.timer);
            if (pendingTap == held) pendingTap = null;
            onMap(point, x, y);
          }};
          held.timer = setTimeout(held.go, 300);
          pendingTap = held;
        }
      } else {
        lastTap = null;
        var slot = slotKey(pieceAt(x, y));
        if (slot) {
          pressKey(slot);
        } else {
          tap(point);
        }
      }
    }
    if (gesture && gesture.kind == 'pinch' && left < 2) {
      settle();
      small.render();
      gesture = {kind: 'none'};
    }
    if (left == 0) gesture = null;
    return true;
  };

  // Turned on and off by the page's arrangement (web/page.js); the game places its picture again.
  small.turn = function(on) {
    if (small.on == on) return;
    small.on = on;
    var v = Module.page.input;
    if (!on) {
      document.getElementById('vaurel').style.opacity = '';
    }
    if (v && v.push) {
      v.resized = true;
      v.push({kind: Module.page.kinds.resize, x: 0, y: 0, held: false, key: 0, reach: 0});
    }
  };
})();

arrange();
