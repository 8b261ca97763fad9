// The headless platform behind a thin wrapper: a test platform overrides only what it watches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/headless_platform.h"

namespace vaurel {

// Passes each platform call through, arguments unchanged, to a headless platform it owns, and
// returns what that gives back. Windows, input, clock, sound and messages therefore act on the
// state held in inner, and a test scripts or inspects them there. A derived platform that replaces
// one call must itself call inner, or this struct's version, if that call's effect is still
// wanted.
struct WrappedPlatform : Platform {
  // Held by value, so each wrapper starts with its own platform and shares no events or clock with
  // another.
  HeadlessPlatform inner;

  void open_window(int width, int height, int x, int y) override { inner.open_window(width, height, x, y); }
  void close_window() override { inner.close_window(); }
  int window_width() const override { return inner.window_width(); }
  int window_height() const override { return inner.window_height(); }
  void set_title(std::string_view latin1_title) override { inner.set_title(latin1_title); }
  void present(const std::uint32_t* pixels, int width, int height) override {
    inner.present(pixels, width, height);
  }
  std::optional<PlatformEvent> next_event(bool wait) override { return inner.next_event(wait); }
  double clock_seconds() override { return inner.clock_seconds(); }
  void sleep_seconds(double seconds) override { inner.sleep_seconds(seconds); }
  std::int64_t wall_clock_seconds() override { return inner.wall_clock_seconds(); }
  void beep(int frequency_hz, int duration_ms) override { inner.beep(frequency_hz, duration_ms); }
  std::optional<std::string> next_message(bool wait) override { return inner.next_message(wait); }
  void send(std::string_view json) override { inner.send(json); }
};

}  // namespace vaurel
