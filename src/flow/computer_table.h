// Computer players through the game's own round loop without a window, for the simulator, the
// benchmarks and the tests that play whole games: every wait for a press is answered at once.
#pragma once

#include "flow/table.h"
#include "ui/headless_platform.h"

namespace vaurel {

// The headless platform with an endless supply of presses, and no frame kept (nobody looks). Only for
// games in which the computer plays every role: a press in a corner answers no chooser.
struct ClickingPlatform final : Platform {
  HeadlessPlatform inner;
  // Every prompt, pause and drawing call of the loop still runs; with a one-pixel drawing area their
  // pixels cost nothing, which makes thousands of games a matter of seconds.
  bool full_screen = false;

  void open_window(int width, int height, int x, int y) override { inner.open_window(width, height, x, y); }
  void close_window() override { inner.close_window(); }
  int window_width() const override { return full_screen ? inner.window_width() : 1; }
  int window_height() const override { return full_screen ? inner.window_height() : 1; }
  void set_title(std::string_view latin1_title) override { inner.set_title(latin1_title); }
  void present(const std::uint32_t*, int, int) override {}
  std::optional<PlatformEvent> next_event(bool wait) override;
  double clock_seconds() override { return inner.clock_seconds(); }
  void sleep_seconds(double seconds) override { inner.sleep_seconds(seconds); }
  std::int64_t wall_clock_seconds() override { return inner.wall_clock_seconds(); }
  void beep(int frequency_hz, int duration_ms) override { inner.beep(frequency_hz, duration_ms); }
};

// A table on that platform around the caller's game and generator.
struct ComputerTable {
  ClickingPlatform platform;
  Surface surface;
  SaveSlots save_slots;
  Table table;

  ComputerTable(const BoardGraph& board, const Pictures& pictures, GameState& game, Random& random,
                RoundWatch watch = {}, bool full_screen = false);
  ComputerTable(const ComputerTable&) = delete;
  ComputerTable& operator=(const ComputerTable&) = delete;
};

}  // namespace vaurel
