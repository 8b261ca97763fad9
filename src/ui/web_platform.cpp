#include "ui/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "ui/latin1.h"
#include "ui/window_fit.h"

namespace {

// Raw input as the page queues it: presses and releases at device pixels of the game's area (the
// element "plateau"), keys already as Latin-1 codes, and changes of the area's size.
enum RawKind : int { raw_press = 0, raw_release = 1, raw_key = 2, raw_resize = 3 };

// Everything the page's listeners share lives in Module.vaurel: the queue of raw input, the
// resolver of a pending wait and the drawing context. Listeners are installed once per page; the
// game may be started again after it ended.
EM_JS(void, page_open, (int width, int height), {
  var v = Module.vaurel || (Module.vaurel = {queue : [], wake : null, pointers : 0, running : false});
  var canvas = document.getElementById('vaurel');
  var area = document.getElementById('plateau');
  canvas.width = width;
  canvas.height = height;
  canvas.hidden = false;
  v.context = canvas.getContext('2d');
  v.image = v.context.createImageData(width, height);
  v.queue.length = 0;
  v.pointers = 0;
  v.running = true;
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
      key : 0
    });
  };
  area.addEventListener(
      'pointerdown', function(e) {
        if (!v.running) return;
        e.preventDefault();
        v.pointers++;
        try {
          area.setPointerCapture(e.pointerId);
        } catch (ignored) {
        }
        pointer(0, e);
      });
  var release = function(e) {
    if (!v.running || v.pointers == 0) return;
    v.pointers--;
    pointer(1, e);
  };
  area.addEventListener('pointerup', release);
  area.addEventListener('pointercancel', release);
  area.addEventListener(
      'contextmenu', function(e) { e.preventDefault(); });

  // Keys that type a Latin-1 character, and Enter, Escape and Backspace, go to the game; every
  // other key (shortcuts, function keys, Tab) stays with the browser, and so do the keys of the
  // page's own fields and Enter and space on a button reached with Tab.
  var code_of = function(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return -1;
    if (e.key == 'Enter') return 13;
    if (e.key == 'Escape') return 27;
    if (e.key == 'Backspace') return 8;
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
        v.push({kind : 2, x : 0, y : 0, held : v.pointers > 0, key : code});
      });
  // A screen keyboard types into the hidden text field without telling which key it was.
  if (typing) {
    typing.addEventListener(
        'input', function(e) {
          if (e.inputType == 'deleteContentBackward') {
            v.push({kind : 2, x : 0, y : 0, held : false, key : 8});
          } else if (e.inputType == 'insertLineBreak') {
            v.push({kind : 2, x : 0, y : 0, held : false, key : 13});
          } else if (e.data) {
            for (var i = 0; i < e.data.length; i++) {
              var c = e.data.charCodeAt(i);
              if (c >= 32 && c <= 255 && c != 127) v.push({kind : 2, x : 0, y : 0, held : false, key : c});
            }
          }
          typing.value = "";
        });
  }
  window.addEventListener(
      'resize', function() { v.push({kind : 3, x : 0, y : 0, held : false, key : 0}); });
});

// Hides the canvas and lets the page say that the game is over.
EM_JS(void, page_close, (), {
  var v = Module.vaurel;
  if (!v) return;
  v.running = false;
  v.queue.length = 0;
  var canvas = document.getElementById('vaurel');
  canvas.removeAttribute('data-waiting');
  canvas.hidden = true;
  if (Module.gameOver) Module.gameOver();
});

EM_JS(void, page_title, (const char* utf8), { document.title = UTF8ToString(utf8); });

// The game's area in device pixels.
EM_JS(void, page_area_size, (int* size), {
  var area = document.getElementById('plateau');
  var ratio = window.devicePixelRatio || 1;
  HEAP32[size >> 2] = Math.round(area.clientWidth * ratio);
  HEAP32[(size >> 2) + 1] = Math.round(area.clientHeight * ratio);
});

// Places the canvas on the area, in device pixels; scaling never smooths.
EM_JS(void, page_place_canvas, (int x, int y, int width, int height), {
  var style = document.getElementById('vaurel').style;
  var ratio = window.devicePixelRatio || 1;
  style.left = (x / ratio) + 'px';
  style.top = (y / ratio) + 'px';
  style.width = (width / ratio) + 'px';
  style.height = (height / ratio) + 'px';
});

// Writes one raw event into out (kind, x, y, held, key); false when none is queued.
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
});

// A sine with short fades at both ends, played by the page's audio context when it runs (the start
// button made it); returns when the tone has ended, silent when there is no sound.
EM_ASYNC_JS(void, page_tone, (int frequency_hz, int duration_ms), {
  var audio = Module.audioContext;
  var seconds = Math.max(duration_ms, 0) / 1000;
  if (audio && audio.state == 'running' && frequency_hz > 0 && seconds > 0) {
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
    gain.connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(start + seconds);
  }
  await new Promise(function(resolve) { setTimeout(resolve, seconds * 1000); });
});

// Copies the working folder into the browser's storage; returns when it is stored, 1 when it was.
EM_ASYNC_JS(int, page_store_files, (), {
  return await new Promise(function(resolve) {
    FS.syncfs(
        false, function(error) { resolve(error ? 0 : 1); });
  });
});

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
    view = sharp_viewport(size[0], size[1], area_width, area_height);
    page_place_canvas(view.x, view.y, view.width, view.height);
  }

  // Only the rows that changed since the last frame are put again; an unchanged frame is not
  // waited for.
  void present(const std::uint32_t* pixels, int width, int height) override {
    if (width != area_width || height != area_height) return;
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
      int raw[5] = {0, 0, 0, 0, 0};
      while (page_take_event(raw) != 0) {
        if (raw[0] == raw_resize) {
          place();
          continue;
        }
        if (raw[0] != raw_key) mouse = window_to_area(view, area_width, area_height, raw[1], raw[2]);
        if (raw[0] == raw_release) continue;
        PlatformEvent e;
        e.kind = raw[0] == raw_press ? PlatformEvent::button_press : PlatformEvent::key_press;
        e.x = mouse.x;
        e.y = mouse.y;
        e.button_down = raw[3] != 0 || e.kind == PlatformEvent::button_press;
        e.key = static_cast<unsigned char>(raw[4]);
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
};

}  // namespace

std::unique_ptr<Platform> make_web_platform() { return std::make_unique<WebPlatform>(); }

bool store_page_folder() { return page_store_files() != 0; }

}  // namespace vaurel
