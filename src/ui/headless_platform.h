// The platform of tests and tools: scripted presses and keys, a virtual clock, a log of the
// tones played and the last frame shown, which can be written to a PNG file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/platform.h"

namespace vaurel {

// Thrown by a wait that finds no scripted input left: the scenario is over, and the test
// goes on to look at the state, the frame and the tones.
struct ScenarioEnded : std::runtime_error {
  ScenarioEnded() : std::runtime_error("the scenario has no scripted input left") {}
};

struct Tone {
  int frequency_hz = 0;
  int duration_ms = 0;
  double started_at = 0;  // on the virtual clock
};

struct WindowRequest {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
};

struct HeadlessPlatform final : Platform {
  // Scripted input, handed out one event at a time as the program waits for input.
  void press(int x, int y);
  void type(unsigned char key);
  void type(std::string_view latin1);
  // A key typed while a mouse button is held down at (x, y).
  void type_while_held(unsigned char key, int x, int y);
  void script(const PlatformEvent& e);
  // Input made while the program was busy: already there when it next looks.
  void arrive_now(const PlatformEvent& e);

  // Writes the last frame shown; false when the file cannot be written.
  bool write_png(const std::string& path) const;

  // What the pretend window frame takes from a requested size (none by default).
  int frame_width = 0;
  int frame_height = 0;
  std::int64_t wall_clock = 1'700'000'000;

  // What the program did, for tests to look at.
  std::deque<PlatformEvent> scripted;
  std::deque<PlatformEvent> arrived;
  std::vector<WindowRequest> opened;  // every open_window request, in order
  bool is_open = false;
  std::string title;  // Latin-1
  std::vector<Tone> tones;
  std::vector<std::uint32_t> frame;  // last frame shown, top row first
  int frame_columns = 0;
  int frame_rows = 0;
  std::size_t presents = 0;
  double now = 0;  // the virtual clock, in seconds

  void open_window(int width, int height, int x, int y) override;
  void close_window() override;
  int window_width() const override;
  int window_height() const override;
  void set_title(std::string_view latin1_title) override;
  void present(const std::uint32_t* pixels, int width, int height) override;
  std::optional<PlatformEvent> next_event(bool wait) override;
  double clock_seconds() override;
  void sleep_seconds(double seconds) override;
  std::int64_t wall_clock_seconds() override;
  void beep(int frequency_hz, int duration_ms) override;
  // Scripted messages from the game server, handed out one at a time; a wait that finds none left
  // ends the scenario. What the program sends is kept in `sent`.
  std::deque<std::string> messages;
  std::vector<std::string> sent;
  std::optional<std::string> next_message(bool wait) override;
  void send(std::string_view json) override;
};

}  // namespace vaurel
