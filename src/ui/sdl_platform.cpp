#include "ui/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/latin1.h"
#include "ui/window_fit.h"

namespace vaurel {

namespace {

constexpr std::size_t max_pending = 65536;
constexpr int sample_rate = 48000;
constexpr double fade_seconds = 0.005;

struct SdlPlatform final : Platform {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int area_width = 0;
  int area_height = 0;
  bool has_frame = false;
  std::string title_utf8;
  std::deque<PlatformEvent> pending;
  Point mouse{0, 0};
  unsigned buttons_held = 0;  // one bit per SDL button
  bool closed = false;        // the player closed the window: every event from now on is the quit
  bool audio_tried = false;
  SDL_AudioDeviceID audio = 0;
  int audio_buffer_frames = 0;

  SdlPlatform() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      throw std::runtime_error(std::string("SDL cannot start its video: ") + SDL_GetError());
    }
  }

  ~SdlPlatform() override {
    destroy_window();
    if (audio != 0) SDL_CloseAudioDevice(audio);
    SDL_Quit();
  }

  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  void destroy_window() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    has_frame = false;
  }

  void open_window(int width, int height, int x, int y) override {
    destroy_window();
    // SDL sizes the drawing area itself, frame excluded, so one opening gives the exact size.
    window = SDL_CreateWindow(title_utf8.c_str(), x, y, width, height, SDL_WINDOW_RESIZABLE);
    if (window == nullptr)
      throw std::runtime_error(std::string("SDL cannot open a window: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) throw std::runtime_error(std::string("SDL cannot draw: ") + SDL_GetError());
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr)
      throw std::runtime_error(std::string("SDL cannot make a texture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    area_width = width;
    area_height = height;
    SDL_StartTextInput();
    pump();
  }

  void close_window() override { destroy_window(); }

  // The program keeps its own size whatever the player makes of the window.
  int window_width() const override { return area_width; }
  int window_height() const override { return area_height; }

  void set_title(std::string_view latin1_title) override {
    title_utf8 = utf8_from_latin1(latin1_title);
    if (window != nullptr) SDL_SetWindowTitle(window, title_utf8.c_str());
  }

  void render() {
    if (renderer == nullptr) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (has_frame) {
      int out_w = 0;
      int out_h = 0;
      SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
      const Viewport v = fit_viewport(out_w, out_h, area_width, area_height);
      const SDL_Rect dst{v.x, v.y, v.width, v.height};
      SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
  }

  void present(const std::uint32_t* pixels, int width, int height) override {
    if (texture == nullptr || width != area_width || height != area_height) return;
    SDL_UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(std::uint32_t)));
    has_frame = true;
    render();
    pump();
  }

  Point to_area(int window_x, int window_y) const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return window_to_area(fit_viewport(w, h, area_width, area_height), area_width, area_height, window_x,
                          window_y);
  }

  void push(PlatformEvent::Kind kind, unsigned char key = 0) {
    pending.push_back(
        {kind, mouse.x, mouse.y, buttons_held != 0 || kind == PlatformEvent::button_press, key});
    while (pending.size() > max_pending) pending.pop_front();
  }

  // F11 and Alt+Enter switch between the window and the full screen; the game never sees them.
  static bool full_screen_key(const SDL_Keysym& k) {
    return k.sym == SDLK_F11 || ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0);
  }

  // The desktop's own resolution: the picture is scaled with its proportions kept, as in a
  // resized window, and presses are mapped back the same way.
  void toggle_full_screen() {
    if (window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    render();
  }

  static int key_code(SDL_Keycode sym) {
    switch (sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        return 13;
      case SDLK_ESCAPE:
        return 27;
      case SDLK_BACKSPACE:
        return 8;
      // Codes no Latin-1 text uses, as the look back at the fugitive's route reads them.
      case SDLK_LEFT:
        return 28;
      case SDLK_RIGHT:
        return 29;
      default:
        return -1;
    }
  }

  void handle(const SDL_Event& e) {
    if (closed) return;
    switch (e.type) {
      case SDL_QUIT:
        // The window goes at once; the input still pending no longer matters.
        destroy_window();
        pending.clear();
        closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          render();
        break;
      case SDL_MOUSEMOTION:
        mouse = to_area(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        mouse = to_area(e.button.x, e.button.y);
        buttons_held |= 1U << (e.button.button % 32U);
        push(PlatformEvent::button_press);
        break;
      case SDL_MOUSEBUTTONUP:
        mouse = to_area(e.button.x, e.button.y);
        buttons_held &= ~(1U << (e.button.button % 32U));
        break;
      case SDL_TEXTINPUT:
        // Printable characters come only from here (UTF-8); those beyond Latin-1 are dropped.
        for (char c : latin1_from_utf8(e.text.text)) {
          const auto code = static_cast<unsigned char>(c);
          if (code >= 32 && code != 127) push(PlatformEvent::key_press, code);
        }
        break;
      case SDL_KEYDOWN:
        if (full_screen_key(e.key.keysym)) {
          if (e.key.repeat == 0) toggle_full_screen();
        } else if (const int code = key_code(e.key.keysym.sym); code >= 0) {
          push(PlatformEvent::key_press, static_cast<unsigned char>(code));
        }
        break;
      default:
        break;
    }
  }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
  }

  std::optional<PlatformEvent> next_event(bool wait) override {
    pump();
    while (pending.empty() && !closed && wait) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100) != 0) handle(e);
      pump();
    }
    if (closed) return PlatformEvent{PlatformEvent::quit};
    if (pending.empty()) return std::nullopt;
    const PlatformEvent e = pending.front();
    pending.pop_front();
    return e;
  }

  double clock_seconds() override {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }

  // Sleeps in short steps, keeping the window alive and the input queued.
  void sleep_seconds(double seconds) override {
    const double end = clock_seconds() + seconds;
    for (;;) {
      pump();
      const double left = end - clock_seconds();
      if (left <= 0) return;
      SDL_Delay(static_cast<Uint32>(std::clamp(left * 1000.0, 1.0, 10.0)));
    }
  }

  std::int64_t wall_clock_seconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }

  void open_audio() {
    audio_tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio == 0) return;
    audio_buffer_frames = have.samples;
    SDL_PauseAudioDevice(audio, 0);
  }

  void beep(int frequency_hz, int duration_ms) override {
    const double seconds = std::max(duration_ms, 0) / 1000.0;
    if (!audio_tried) open_audio();
    if (audio == 0 || frequency_hz <= 0 || duration_ms <= 0) {
      sleep_seconds(seconds);  // no sound: the same pause, silent
      return;
    }
    // A sine with short fades at both ends, so the tone starts and stops without a click.
    const auto frames = static_cast<std::size_t>(std::lround(seconds * sample_rate));
    const double fade = std::min(fade_seconds * sample_rate, frames / 2.0);
    std::vector<float> samples(frames);
    constexpr double two_pi = 6.283185307179586;
    for (std::size_t i = 0; i < frames; ++i) {
      const double from_edge = std::min(static_cast<double>(i), static_cast<double>(frames - 1 - i));
      const double envelope = fade > 0 ? std::min(1.0, from_edge / fade) : 1.0;
      samples[i] = static_cast<float>(0.3 * envelope * std::sin(two_pi * frequency_hz * i / sample_rate));
    }
    const double start = clock_seconds();
    SDL_QueueAudio(audio, samples.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
    // A device that stops taking samples must not hang the program: give up a second late.
    while (SDL_GetQueuedAudioSize(audio) > 0 && clock_seconds() < start + seconds + 1.0) sleep_seconds(0.002);
    SDL_ClearQueuedAudio(audio);
    // The device still holds its last buffer; the tone ends when that has played too.
    const double end =
        std::max(start + seconds, clock_seconds() + static_cast<double>(audio_buffer_frames) / sample_rate);
    sleep_seconds(end - clock_seconds());
  }
};

}  // namespace

std::unique_ptr<Platform> make_sdl_platform() { return std::make_unique<SdlPlatform>(); }

}  // namespace vaurel
