// The page's side of the game's platform (src/ui/web_platform.cpp), linked into the programs as
// emscripten's --js-library: every function the C++ calls to draw, wait, take input, sound,
// talk to the game server and keep the saved games, and nothing else. Each shares its state with
// the page's own scripts through the page's one object, Module.page (web/page.js): `input` (the
// queue of raw input and the waits' resolvers, the drawing context), `kinds` (the raw input's
// kinds, as the C++ numbers them), `small` (the layout for small screens, web/petit-ecran.js),
// `audio`, `sound` and `muted`, and the hooks the page sets: `gameOver`, `gameShown`, `send`,
// `takeFolder` and `leaveFolder`.
//
// A function whose C++ caller waits for the browser (input, a frame shown, a tone, a message, the
// browser's storage) returns through Asyncify and is listed in ASYNCIFY_IMPORTS (web/web.cmake).
mergeInto(LibraryManager.library, {
  // Opens the game's picture of width × height game pixels on the page. Everything the page's
  // listeners share lives in Module.page.input: the queue of raw input, the resolver of a pending
  // wait and the drawing context. Listeners are installed once per page; the game may be started
  // again after it ended.
  //
  // The canvas "vaurel" holds the game's picture at one game pixel per canvas pixel. Where the space
  // gives a whole number of device pixels per game pixel, the browser enlarges it itself, pixel for
  // pixel; elsewhere the canvas "vaurel-vue" shows it at exactly the device pixels of its place,
  // resampled here, and "vaurel" stays on top of it, transparent, for tools that read the picture.
  page_open: function(width, height) {
    var v = Module.page.input;
    var kinds = Module.page.kinds;
    var canvas = document.getElementById('vaurel');
    var view = document.getElementById('vaurel-vue');
    var area = document.getElementById('plateau');
    canvas.width = width;
    canvas.height = height;
    canvas.hidden = false;
    v.context = canvas.getContext('2d');
    v.image = v.context.createImageData(width, height);
    v.viewContext = view.getContext('2d');
    v.placed = null;
    v.queue.length = 0;
    v.pointers = 0;
    v.running = true;
    v.resized = false;

    // Weights of an average over areas: destination pixel X covers the source pixels from X * n / m
    // to (X + 1) * n / m, each by the share of it that it covers.
    v.shares = function(n, m) {
      var step = n / m;
      var first = new Int32Array(m);
      var count = new Int32Array(m);
      var weights = [];
      for (var X = 0; X < m; X++) {
        var a = X * step;
        var b = Math.min((X + 1) * step, n);
        var i0 = Math.floor(a);
        first[X] = i0;
        for (var i = i0; i < b; i++) weights.push((Math.min(b, i + 1) - Math.max(a, i)) / step);
        count[X] = Math.ceil(b) - i0;
      }
      return {first : first, count : count, weights : new Float32Array(weights)};
    };
    // A smaller picture averages the game's pixels instead of dropping rows and columns; only the
    // rows the changed source rows reach are computed again.
    v.shrink = function(first, count) {
      var w = v.image.width, h = v.image.height, W = v.placed.width, H = v.placed.height;
      var r = v.reduced;
      if (!r || r.W != W || r.H != H) {
        r = v.reduced = {
          W : W,
          H : H,
          across : v.shares(w, W),
          down : v.shares(h, H),
          rows : new Float32Array(h * W * 3),
          out : v.viewContext.createImageData(W, H)
        };
        first = 0;
        count = h;
      }
      var source = v.image.data;
      var across = r.across;
      for (var y = first; y < first + count; y++) {
        var k = 0;
        for (var X = 0; X < W; X++) {
          var red = 0, green = 0, blue = 0;
          var at = (y * w + across.first[X]) * 4;
          for (var t = 0; t < across.count[X]; t++, k++, at += 4) {
            var share = across.weights[k];
            red += source[at] * share;
            green += source[at + 1] * share;
            blue += source[at + 2] * share;
          }
          var o = (y * W + X) * 3;
          r.rows[o] = red;
          r.rows[o + 1] = green;
          r.rows[o + 2] = blue;
        }
      }
      var down = r.down;
      var Y0 = Math.max(0, Math.floor(first * H / h) - 1);
      var Y1 = Math.min(H - 1, Math.ceil((first + count) * H / h));
      var out = r.out.data;
      var k = 0;
      for (var Y = 0; Y < Y0; Y++) k += down.count[Y];
      for (var Y = Y0; Y <= Y1; Y++) {
        var k0 = k;
        for (var X = 0; X < W; X++) {
          var red = 0, green = 0, blue = 0;
          k = k0;
          for (var t = 0, row = down.first[Y]; t < down.count[Y]; t++, k++, row++) {
            var share = down.weights[k];
            var o = (row * W + X) * 3;
            red += r.rows[o] * share;
            green += r.rows[o + 1] * share;
            blue += r.rows[o + 2] * share;
          }
          var p = (Y * W + X) * 4;
          out[p] = Math.round(red);
          out[p + 1] = Math.round(green);
          out[p + 2] = Math.round(blue);
          out[p + 3] = 255;
        }
      }
      v.viewContext.putImageData(r.out, 0, 0, 0, Y0, W, Y1 - Y0 + 1);
    };
    // A larger picture stays sharp: each game pixel becomes a square of the largest whole number of
    // device pixels that fits, and only the last, smaller step is smoothed.
    v.enlarge = function(first, count) {
      var w = v.image.width, h = v.image.height, W = v.placed.width, H = v.placed.height;
      var k = Math.max(1, Math.floor(Math.min(W / w, H / h)));
      // Only the band of the changed rows is drawn again, one row more on each side for the
      // smoothing; the clip leaves the same pixels as drawing it all.
      var band = function(context, height) {
        var top = Math.max(0, Math.floor((first - 1) * height / h));
        var bottom = Math.min(height, Math.ceil((first + count + 1) * height / h));
        context.save();
        context.beginPath();
        context.rect(0, top, context.canvas.width, bottom - top);
        context.clip();
      };
      var source = canvas;
      if (k > 1) {
        if (!v.big || v.big.width != k * w) {
          v.big = document.createElement('canvas');
          v.big.width = k * w;
          v.big.height = k * h;
        }
        var big = v.big.getContext('2d');
        big.imageSmoothingEnabled = false;
        band(big, k * h);
        big.drawImage(canvas, 0, 0, k * w, k * h);
        big.restore();
        source = v.big;
      }
      var view = v.viewContext;
      view.imageSmoothingEnabled = true;
      view.imageSmoothingQuality = 'low';
      band(view, H);
      view.drawImage(source, 0, 0, W, H);
      view.restore();
    };
    v.render = function(first, count) {
      if (Module.page.small && Module.page.small.on) return Module.page.small.render();
      if (!v.placed || !v.placed.resampled) return;
      if (v.placed.width < v.image.width) {
        v.shrink(first, count);
      } else {
        v.enlarge(first, count);
      }
    };
    if (v.listening) return;
    v.listening = true;

    v.push = function(e) {
      if (!v.running) return;
      v.queue.push(e);
      if (v.queue.length > 65536) v.queue.shift();
      canvas.removeAttribute('data-waiting');
      if (v.wake) {
        var wake = v.wake;
        v.wake = null;
        wake();
      }
    };
    var pointer = function(kind, e) {
      var r = area.getBoundingClientRect();
      var ratio = window.devicePixelRatio || 1;
      v.push({
        kind : kind,
        x : Math.floor((e.clientX - r.left) * ratio),
        y : Math.floor((e.clientY - r.top) * ratio),
        held : v.pointers > 0,
        key : 0,
        // About 9 CSS pixels: a fingertip's width around the zone it aims at.
        reach : e.pointerType == 'touch' ? Math.round(9 * ratio) : 0
      });
    };
    // On a small screen the page's own layout (web/petit-ecran.js) reads the touches: taps, pinches
    // and drags, and hands the game the taps at the game's own pixels.
    var small = function(e) { return Module.page.small && Module.page.small.on && Module.page.small.pointer(e); };
    area.addEventListener(
        'pointerdown', function(e) {
          if (!v.running) return;
          e.preventDefault();
          if (small(e)) return;
          v.pointers++;
          try {
            area.setPointerCapture(e.pointerId);
          } catch (ignored) {
          }
          pointer(kinds.press, e);
        });
    var release = function(e) {
      if (v.running && small(e)) return;
      if (!v.running || v.pointers == 0) return;
      v.pointers--;
      pointer(kinds.release, e);
    };
    area.addEventListener('pointerup', release);
    area.addEventListener('pointercancel', release);
    area.addEventListener(
        'pointermove', function(e) {
          if (v.running) small(e);
        });
    area.addEventListener(
        'contextmenu', function(e) { e.preventDefault(); });
    var key = function(code) {
      v.push({kind : kinds.key, x : 0, y : 0, held : v.pointers > 0, key : code, reach : 0});
    };

    // Keys that type a Latin-1 character, Enter, Escape, Backspace and the left and right arrows go to
    // the game; every other key (shortcuts, function keys, Tab) stays with the browser, and so do the
    // keys of the page's own fields and Enter and space on a button reached with Tab.
    var code_of = function(e) {
      if (e.ctrlKey || e.metaKey || e.altKey) return -1;
      if (e.key == 'Enter') return 13;
      if (e.key == 'Escape') return 27;
      if (e.key == 'Backspace') return 8;
      // Codes no Latin-1 text uses, as the look back at the fugitive's route reads them.
      if (e.key == 'ArrowLeft') return 28;
      if (e.key == 'ArrowRight') return 29;
      if (e.key.length != 1) return -1;
      var c = e.key.charCodeAt(0);
      return c >= 32 && c <= 255 && c != 127 ? c : -1;
    };
    var typing = document.getElementById('clavier-texte');
    document.addEventListener(
        'keydown', function(e) {
          if (!v.running) return;
          var t = e.target;
          if (t && t != typing && (t.tagName == 'INPUT' || t.tagName == 'TEXTAREA' || t.tagName == 'SELECT'))
            return;
          var code = code_of(e);
          if (code < 0) return;
          if (t && (t.tagName == 'BUTTON' || t.tagName == 'A') && (code == 13 || code == 32)) return;
          e.preventDefault();
          key(code);
        });
    // A screen keyboard types into the hidden text field without telling which key it was.
    if (typing) {
      typing.addEventListener(
          'input', function(e) {
            if (e.inputType == 'deleteContentBackward') {
              key(8);
            } else if (e.inputType == 'insertLineBreak') {
              key(13);
            } else if (e.data) {
              for (var i = 0; i < e.data.length; i++) {
                var c = e.data.charCodeAt(i);
                if (c >= 32 && c <= 255 && c != 127) key(c);
              }
            }
            typing.value = "";
          });
    }
    // The page's own Escape and Enter, for screens without a keyboard.
    [ [ 'touche-echap', 27 ], [ 'touche-entree', 13 ] ].forEach(function(pair) {
      var button = document.getElementById(pair[0]);
      if (button) {
        button.addEventListener(
            'click', function() {
              button.blur();
              if (v.running) key(pair[1]);
            });
      }
    });
    // The area changes with the window, and also when the bar beside it wraps, the device turns or
    // a screen keyboard opens.
    var resized = function() {
      v.resized = true;
      v.push({kind : kinds.resize, x : 0, y : 0, held : false, key : 0, reach : 0});
    };
    if (window.ResizeObserver) {
      new ResizeObserver(resized).observe(area);
    } else {
      window.addEventListener('resize', resized);
    }
  },

  // Hides the canvas and lets the page say that the game is over.
  page_close: function() {
    var v = Module.page.input;
    v.running = false;
    v.queue.length = 0;
    Module.page.inProgress = false;
    var canvas = document.getElementById('vaurel');
    canvas.removeAttribute('data-waiting');
    canvas.hidden = true;
    document.getElementById('vaurel-vue').hidden = true;
    if (Module.page.gameOver) Module.page.gameOver();
  },

  // The page's title, from UTF-8.
  page_title: function(utf8) { document.title = UTF8ToString(utf8); },

  // Whether a game is under way: leaving the page then asks first.
  page_playing: function(playing) { Module.page.inProgress = playing != 0; },

  // What the wait under way takes: its keys (Latin-1 codes) and its round zones (x, y, r triples),
  // for the page's buttons and the marks of the small screens' layout (web/petit-ecran.js).
  page_choices: function(keys, key_count, circles, circle_count) {
    if (!Module.page.small) return;
    var k = [], c = [];
    for (var i = 0; i < key_count; i++) k.push(HEAPU8[keys + i]);
    for (var j = 0; j < circle_count; j++) c.push(HEAP32[(circles >> 2) + j]);
    Module.page.small.choices(k, c);
  },

  // Whether the game screen (the map, the panel) is what the game shows, for the small screens' layout.
  page_game_screen: function(shown) {
    Module.page.input.gameScreen = shown != 0;
  },

  // The game's area in whole device pixels; true when it changed since the last call. The page's own
  // layout for small screens maps touches to the game's pixels itself: the area is then the game's.
  page_area_size: function(size) {
    var v = Module.page.input;
    var area = document.getElementById('plateau');
    var ratio = window.devicePixelRatio || 1;
    var box = area.getBoundingClientRect();
    var small = Module.page.small && Module.page.small.on;
    var canvas = document.getElementById('vaurel');
    HEAP32[size >> 2] = small ? canvas.width : Math.floor(box.width * ratio);
    HEAP32[(size >> 2) + 1] = small ? canvas.height : Math.floor(box.height * ratio);
    var changed = v.resized;
    v.resized = false;
    return changed ? 1 : 0;
  },

  // Places the picture on the area, in device pixels: the game's canvas itself at a whole number of
  // device pixels per game pixel, its resampled view at any other size.
  page_place_canvas: function(x, y, width, height) {
    var v = Module.page.input;
    var canvas = document.getElementById('vaurel');
    var view = document.getElementById('vaurel-vue');
    var ratio = window.devicePixelRatio || 1;
    if (Module.page.small && Module.page.small.on) return Module.page.small.place();
    var scale = width / canvas.width;
    var whole = scale == Math.floor(scale) && height == scale * canvas.height;
    [ canvas, view ].forEach(function(c) {
      c.style.left = (x / ratio) + 'px';
      c.style.top = (y / ratio) + 'px';
      c.style.width = (width / ratio) + 'px';
      c.style.height = (height / ratio) + 'px';
    });
    v.placed = {width : width, height : height, resampled : !whole};
    canvas.style.opacity = whole ? "" : "0";
    view.hidden = whole;
    if (!whole) {
      if (view.width != width) view.width = width;
      if (view.height != height) view.height = height;
      v.reduced = null;
      v.render(0, canvas.height);
    }
  },

  // Writes one raw event into out (kind, x, y, held, key, reach); false when none is queued.
  page_take_event: function(out) {
    var v = Module.page.input;
    var e = v.queue.shift();
    if (!e) return 0;
    var i = out >> 2;
    HEAP32[i] = e.kind;
    HEAP32[i + 1] = e.x;
    HEAP32[i + 2] = e.y;
    HEAP32[i + 3] = e.held ? 1 : 0;
    HEAP32[i + 4] = e.key;
    HEAP32[i + 5] = e.reach;
    return 1;
  },

  // Blocks until input arrives; meanwhile the canvas says that the game is waiting.
  page_wait_input: function() {
    return Asyncify.handleAsync(async function() {
      var v = Module.page.input;
      if (v.queue.length > 0) return;
      var canvas = document.getElementById('vaurel');
      canvas.setAttribute('data-waiting', '1');
      await new Promise(function(resolve) { v.wake = resolve; });
    });
  },

  // Puts rows of a frame (RGBA bytes, rows first_row to first_row + row_count - 1) on the canvas and
  // returns once the browser has had the chance to paint them: at the next animation frame, or soon
  // anyway when the page is hidden and frames stop.
  page_show: function(rgba, first_row, row_count) {
    return Asyncify.handleAsync(async function() {
      var v = Module.page.input;
      var row_bytes = v.image.width * 4;
      v.image.data.set(HEAPU8.subarray(rgba, rgba + row_count * row_bytes), first_row * row_bytes);
      v.context.putImageData(v.image, 0, 0, 0, first_row, v.image.width, row_count);
      v.render(first_row, row_count);
      await new Promise(function(resolve) {
        var done = false;
        var finish = function() {
          if (!done) {
            done = true;
            resolve();
          }
        };
        requestAnimationFrame(finish);
        setTimeout(finish, 100);
      });
      // A game across devices notes when a server's view reached the screen (web/salon.js).
      if (Module.page.gameShown) Module.page.gameShown();
    });
  },

  // A sine with short fades at both ends, played by the page's audio context when it runs (the start
  // button made it) through the page's volume, which its mute button turns down; returns when the
  // tone has ended, silent when there is no sound or the page is muted.
  page_tone: function(frequency_hz, duration_ms) {
    return Asyncify.handleAsync(async function() {
      var audio = Module.page.audio;
      var seconds = Math.max(duration_ms, 0) / 1000;
      // The start click asked the audio to start, which it does in its own time: on a busy machine the
      // first notes of the opening come before it runs. Wait for it a little, not for ever.
      if (audio && audio.state == 'suspended') {
        await Promise.race([audio.resume().catch(function() {}),
                            new Promise(function(resolve) { setTimeout(resolve, 250); })]);
      }
      if (audio && audio.state == 'running' && !Module.page.muted && frequency_hz > 0 && seconds > 0) {
        var start = audio.currentTime;
        var fade = Math.min(0.005, seconds / 2);
        var oscillator = audio.createOscillator();
        var gain = audio.createGain();
        oscillator.type = 'sine';
        oscillator.frequency.value = frequency_hz;
        gain.gain.setValueAtTime(0, start);
        gain.gain.linearRampToValueAtTime(0.3, start + fade);
        gain.gain.setValueAtTime(0.3, start + seconds - fade);
        gain.gain.linearRampToValueAtTime(0, start + seconds);
        oscillator.connect(gain);
        gain.connect(Module.page.sound || audio.destination);
        oscillator.start(start);
        oscillator.stop(start + seconds);
      }
      await new Promise(function(resolve) { setTimeout(resolve, seconds * 1000); });
    });
  },

  // A game played across devices: the page's connection to the game server (web/salon.js) queues
  // each message it hands the game in Module.page.input.messages and wakes a wait for one; this
  // takes the first, as a UTF-8 string the C++ frees, or 0 when none is queued.
  page_take_message: function() {
    var v = Module.page.input;
    var m = v.messages.shift();
    if (m === undefined || m === null) return 0;
    // What is taken no longer interrupts a wait for input; a later message does.
    if (v.messages.length == 0) v.queue = v.queue.filter(function(e) { return e.kind != Module.page.kinds.message; });
    var size = lengthBytesUTF8(m) + 1;
    var text = _malloc(size);
    stringToUTF8(m, text, size);
    return text;
  },

  // Waits until a message is queued.
  page_wait_message: function() {
    return Asyncify.handleAsync(async function() {
      var v = Module.page.input;
      if (v.messages.length > 0) return;
      await new Promise(function(resolve) { v.wakeMessage = resolve; });
    });
  },

  // Hands the page a message for the game server (JSON, UTF-8).
  page_send: function(json) {
    if (Module.page.send) Module.page.send(UTF8ToString(json));
  },

  // Takes the working folder for a change, under the lock that all the page's tabs share, and reads
  // it back from the browser's storage (web/pre.js); 1 when it was read.
  page_take_files: function() {
    return Asyncify.handleAsync(async function() {
      return (await Module.page.takeFolder()) ? 1 : 0;
    });
  },

  // Copies the working folder into the browser's storage and lets it go; returns when it is stored,
  // 1 when it was.
  page_store_files: function() {
    return Asyncify.handleAsync(async function() {
      return (await Module.page.leaveFolder(true)) ? 1 : 0;
    });
  },
});
