#include "ui/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ui/latin1.h"
#include "ui/window_fit.h"

namespace {

// Raw input as the page queues it: presses and releases at device pixels of the game's area (the
// element "plateau"), keys already as Latin-1 codes, and changes of the area's size. A press by a
// finger carries the finger's reach, in device pixels.
enum RawKind : int { raw_press = 0, raw_release = 1, raw_key = 2, raw_resize = 3, raw_message = 4 };

// Everything the page's listeners share lives in Module.vaurel: the queue of raw input, the
// resolver of a pending wait and the drawing context. Listeners are installed once per page; the
// game may be started again after it ended.
//
// The canvas "vaurel" holds the game's picture at one game pixel per canvas pixel. Where the space
// gives a whole number of device pixels per game pixel, the browser enlarges it itself, pixel for
// pixel; elsewhere the canvas "vaurel-vue" shows it at exactly the device pixels of its place,
// resampled here, and "vaurel" stays on top of it, transparent, for tools that read the picture.
EM_JS(void, page_open, (int width, int height), {
  var v = Module.vaurel || (Module.vaurel = {queue : [], wake : null, pointers : 0, running : false});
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
    if (Module.small && Module.small.on) return Module.small.render();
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
  var small = function(e) { return Module.small && Module.small.on && Module.small.pointer(e); };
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
        pointer(0, e);
      });
  var release = function(e) {
    if (v.running && small(e)) return;
    if (!v.running || v.pointers == 0) return;
    v.pointers--;
    pointer(1, e);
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
    v.push({kind : 2, x : 0, y : 0, held : v.pointers > 0, key : code, reach : 0});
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
    v.push({kind : 3, x : 0, y : 0, held : false, key : 0, reach : 0});
  };
  if (window.ResizeObserver) {
    new ResizeObserver(resized).observe(area);
  } else {
    window.addEventListener('resize', resized);
  }
});

// Hides the canvas and lets the page say that the game is over.
EM_JS(void, page_close, (), {
  var v = Module.vaurel;
  if (!v) return;
  v.running = false;
  v.queue.length = 0;
  Module.gameInProgress = false;
  var canvas = document.getElementById('vaurel');
  canvas.removeAttribute('data-waiting');
  canvas.hidden = true;
  document.getElementById('vaurel-vue').hidden = true;
  if (Module.gameOver) Module.gameOver();
});

EM_JS(void, page_title, (const char* utf8), { document.title = UTF8ToString(utf8); });

EM_JS(void, page_playing, (int playing), { Module.gameInProgress = playing != 0; });

// What the wait under way takes: its keys (Latin-1 codes) and its round zones (x, y, r triples),
// for the page's buttons and the marks of the small screens' layout (web/petit-ecran.js).
EM_JS(void, page_choices, (const unsigned char* keys, int key_count, const int* circles, int circle_count), {
  if (!Module.small) return;
  var k = [], c = [];
  for (var i = 0; i < key_count; i++) k.push(HEAPU8[keys + i]);
  for (var j = 0; j < circle_count; j++) c.push(HEAP32[(circles >> 2) + j]);
  Module.small.choices(k, c);
});

EM_JS(void, page_game_screen, (int shown), {
  if (Module.vaurel) Module.vaurel.gameScreen = shown != 0;
});

// The game's area in whole device pixels; true when it changed since the last call. The page's own
// layout for small screens maps touches to the game's pixels itself: the area is then the game's.
EM_JS(int, page_area_size, (int* size), {
  var v = Module.vaurel;
  var area = document.getElementById('plateau');
  var ratio = window.devicePixelRatio || 1;
  var box = area.getBoundingClientRect();
  var small = Module.small && Module.small.on;
  var canvas = document.getElementById('vaurel');
  HEAP32[size >> 2] = small ? canvas.width : Math.floor(box.width * ratio);
  HEAP32[(size >> 2) + 1] = small ? canvas.height : Math.floor(box.height * ratio);
  var changed = v.resized;
  v.resized = false;
  return changed ? 1 : 0;
});

// Places the picture on the area, in device pixels: the game's canvas itself at a whole number of
// device pixels per game pixel, its resampled view at any other size.
EM_JS(void, page_place_canvas, (int x, int y, int width, int height), {
  var v = Module.vaurel;
  var canvas = document.getElementById('vaurel');
  var view = document.getElementById('vaurel-vue');
  var ratio = window.devicePixelRatio || 1;
  if (Module.small && Module.small.on) return Module.small.place();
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
});

// Writes one raw event into out (kind, x, y, held, key, reach); false when none is queued.
EM_JS(int, page_take_event, (int* out), {
  var v = Module.vaurel;
  var e = v && v.queue.shift();
  if (!e) return 0;
  var i = out >> 2;
  HEAP32[i] = e.kind;
  HEAP32[i + 1] = e.x;
  HEAP32[i + 2] = e.y;
  HEAP32[i + 3] = e.held ? 1 : 0;
  HEAP32[i + 4] = e.key;
  HEAP32[i + 5] = e.reach;
  return 1;
});

// Blocks until input arrives; meanwhile the canvas says that the game is waiting.
EM_ASYNC_JS(void, page_wait_input, (), {
  var v = Module.vaurel;
  if (v.queue.length > 0) return;
  var canvas = document.getElementById('vaurel');
  canvas.setAttribute('data-waiting', '1');
  await new Promise(function(resolve) { v.wake = resolve; });
});

// Puts rows of a frame (RGBA bytes, rows first_row to first_row + row_count - 1) on the canvas and
// returns once the browser has had the chance to paint them: at the next animation frame, or soon
// anyway when the page is hidden and frames stop.
EM_ASYNC_JS(void, page_show, (const unsigned char* rgba, int first_row, int row_count), {
  var v = Module.vaurel;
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
  if (Module.gameShown) Module.gameShown();
});

// A sine with short fades at both ends, played by the page's audio context when it runs (the start
// button made it) through the page's volume, which its mute button turns down; returns when the
// tone has ended, silent when there is no sound or the page is muted.
EM_ASYNC_JS(void, page_tone, (int frequency_hz, int duration_ms), {
  var audio = Module.audioContext;
  var seconds = Math.max(duration_ms, 0) / 1000;
  // The start click asked the audio to start, which it does in its own time: on a busy machine the
  // first notes of the opening come before it runs. Wait for it a little, not for ever.
  if (audio && audio.state == 'suspended') {
    await Promise.race([audio.resume().catch(function() {}),
                        new Promise(function(resolve) { setTimeout(resolve, 250); })]);
  }
  if (audio && audio.state == 'running' && !Module.muted && frequency_hz > 0 && seconds > 0) {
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
    gain.connect(Module.soundOut || audio.destination);
    oscillator.start(start);
    oscillator.stop(start + seconds);
  }
  await new Promise(function(resolve) { setTimeout(resolve, seconds * 1000); });
});

// A game played across devices: the page's connection to the game server (web/page.js) queues
// each message in its compact form in Module.vaurel.messages and wakes a wait for one.
EM_JS(char*, page_take_message, (), {
  var v = Module.vaurel;
  var m = v && v.messages && v.messages.shift();
  if (m === undefined || m === null) return 0;
  // What is taken no longer interrupts a wait for input; a later message does.
  if (v.messages.length == 0) v.queue = v.queue.filter(function(e) { return e.kind != 4; });
  var size = lengthBytesUTF8(m) + 1;
  var text = _malloc(size);
  stringToUTF8(m, text, size);
  return text;
});

EM_ASYNC_JS(void, page_wait_message, (), {
  var v = Module.vaurel;
  v.messages = v.messages || [];
  if (v.messages.length > 0) return;
  await new Promise(function(resolve) { v.wakeMessage = resolve; });
});

EM_JS(void, page_send, (const char* json), {
  if (Module.sendToServer) Module.sendToServer(UTF8ToString(json));
});

// Takes the working folder for a change, under the lock that all the page's tabs share, and reads
// it back from the browser's storage (web/pre.js); 1 when it was read.
EM_ASYNC_JS(int, page_take_files, (), { return (await Module.takeFolder()) ? 1 : 0; });

// Copies the working folder into the browser's storage and lets it go; returns when it is stored,
// 1 when it was.
EM_ASYNC_JS(int, page_store_files, (), { return (await Module.leaveFolder(true)) ? 1 : 0; });

}  // namespace

namespace vaurel {

namespace {

struct WebPlatform final : Platform {
  int area_width = 0;
  int area_height = 0;
  Viewport view;
  Point mouse{0, 0};                 // where the last press or release was; keys are typed there
  std::vector<std::uint32_t> shown;  // the frame last put on the canvas
  std::vector<std::uint32_t> rgba;   // the same as the canvas takes it, 4 bytes a pixel

  void open_window(int width, int height, int, int) override {
    area_width = width;
    area_height = height;
    shown.clear();
    page_open(width, height);
    place();
  }

  void close_window() override { page_close(); }

  int window_width() const override { return area_width; }
  int window_height() const override { return area_height; }

  void set_title(std::string_view latin1_title) override {
    page_title(utf8_from_latin1(latin1_title).c_str());
  }

  void place() {
    int size[2] = {0, 0};
    page_area_size(size);
    view = fit_viewport(size[0], size[1], area_width, area_height);
    page_place_canvas(view.x, view.y, view.width, view.height);
  }

  // Only the rows that changed since the last frame are put again; an unchanged frame is not
  // waited for.
  void present(const std::uint32_t* pixels, int width, int height) override {
    if (width != area_width || height != area_height) return;
    // The opening draws without reading input: a new size is taken up here too.
    int size[2] = {0, 0};
    if (page_area_size(size) != 0) place();
    const auto w = static_cast<std::size_t>(width);
    const std::size_t count = w * static_cast<std::size_t>(height);
    int first = 0;
    int last = height - 1;
    if (shown.size() == count) {
      const auto row_same = [&](int row) {
        const std::size_t at = w * static_cast<std::size_t>(row);
        return std::equal(pixels + at, pixels + at + w, shown.begin() + static_cast<std::ptrdiff_t>(at));
      };
      while (first < height && row_same(first)) ++first;
      if (first == height) return;
      while (row_same(last)) --last;
    }
    shown.assign(pixels, pixels + count);
    rgba.resize(count);
    const std::size_t begin = w * static_cast<std::size_t>(first);
    const std::size_t end = w * static_cast<std::size_t>(last + 1);
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t p = pixels[i];  // 0xRRGGBB to the bytes R, G, B, 255
      rgba[i] = 0xFF000000U | ((p & 0xFFU) << 16U) | (p & 0xFF00U) | ((p >> 16U) & 0xFFU);
    }
    page_show(reinterpret_cast<const unsigned char*>(rgba.data() + begin), first, last - first + 1);
  }

  std::optional<PlatformEvent> next_event(bool wait) override {
    for (;;) {
      int raw[6] = {0, 0, 0, 0, 0, 0};
      while (page_take_event(raw) != 0) {
        if (raw[0] == raw_resize) {
          place();
          continue;
        }
        if (raw[0] == raw_message) {
          PlatformEvent e;
          e.kind = PlatformEvent::message;
          return e;
        }
        if (raw[0] != raw_key) mouse = window_to_area(view, area_width, area_height, raw[1], raw[2]);
        if (raw[0] == raw_release) continue;
        PlatformEvent e;
        e.kind = raw[0] == raw_press ? PlatformEvent::button_press : PlatformEvent::key_press;
        e.x = mouse.x;
        e.y = mouse.y;
        e.button_down = raw[3] != 0 || e.kind == PlatformEvent::button_press;
        e.key = static_cast<unsigned char>(raw[4]);
        // The finger's reach from device pixels to the game's pixels, rounded up.
        if (e.kind == PlatformEvent::button_press && raw[5] > 0 && view.width > 0)
          e.reach = (raw[5] * area_width + view.width - 1) / view.width;
        return e;
      }
      if (!wait) return std::nullopt;
      page_wait_input();
    }
  }

  double clock_seconds() override { return emscripten_get_now() / 1000.0; }

  void sleep_seconds(double seconds) override {
    emscripten_sleep(static_cast<unsigned>(std::lround(std::max(seconds, 0.0) * 1000.0)));
  }

  std::int64_t wall_clock_seconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }

  void beep(int frequency_hz, int duration_ms) override { page_tone(frequency_hz, duration_ms); }

  void playing(bool in_progress) override { page_playing(in_progress ? 1 : 0); }

  void game_screen(bool shown) override { page_game_screen(shown ? 1 : 0); }

  void choices(const unsigned char* keys, int key_count, const int* circles, int circle_count) override {
    page_choices(keys, key_count, circles, 3 * circle_count);
  }

  std::optional<std::string> next_message(bool wait) override {
    for (;;) {
      if (char* text = page_take_message()) {
        std::string m(text);
        std::free(text);
        return m;
      }
      if (!wait) return std::nullopt;
      page_wait_message();
    }
  }

  void send(std::string_view json) override { page_send(std::string(json).c_str()); }
};

}  // namespace

std::unique_ptr<Platform> make_web_platform() { return std::make_unique<WebPlatform>(); }

bool take_page_folder() { return page_take_files() != 0; }

bool store_page_folder() { return page_store_files() != 0; }

}  // namespace vaurel
