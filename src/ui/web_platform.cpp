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

// The page's side of the platform, in web/plateforme.js (linked with --js-library), where each
// function is described; those that wait for the browser return through Asyncify.
extern "C" {
void page_open(int width, int height);
void page_close();
void page_title(const char* utf8);
void page_playing(int playing);
void page_choices(const unsigned char* keys, int key_count, const int* circles, int circle_count);
void page_game_screen(int shown);
int page_area_size(int* size);
void page_place_canvas(int x, int y, int width, int height);
int page_take_event(int* out);
void page_wait_input();
void page_show(const unsigned char* rgba, int first_row, int row_count);
void page_tone(int frequency_hz, int duration_ms);
char* page_take_message();
void page_wait_message();
void page_send(const char* json);
int page_take_files();
int page_store_files();
}

namespace {

// Raw input as the page queues it: presses and releases at device pixels of the game's area (the
// element "plateau"), keys already as Latin-1 codes, and changes of the area's size. A press by a
// finger carries the finger's reach, in device pixels. The page names them alike (Module.page.kinds,
// web/page.js).
enum RawKind : int { raw_press = 0, raw_release = 1, raw_key = 2, raw_resize = 3, raw_message = 4 };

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
