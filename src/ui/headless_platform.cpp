/*
 * Plays the part of a window without opening one: input comes from queues, output is kept in
 * public fields, and time is a number that moves only on a sleep or a beep. Nothing here blocks; a
 * wait that finds its queues empty throws ScenarioEnded, which unwinds out of the program's input
 * loops.
 */
#include "ui/headless_platform.h"

#include <algorithm>
#include <utility>

#include "ui/png_export.h"

namespace vaurel {

void HeadlessPlatform::press(int x, int y) { script({PlatformEvent::button_press, x, y, true, 0}); }

void HeadlessPlatform::type(unsigned char key) { script({PlatformEvent::key_press, 0, 0, false, key}); }

void HeadlessPlatform::type(std::string_view latin1) {
  for (char c : latin1) type(static_cast<unsigned char>(c));
}

void HeadlessPlatform::type_while_held(unsigned char key, int x, int y) {
  script({PlatformEvent::key_press, x, y, true, key});
}

void HeadlessPlatform::script(const PlatformEvent& e) { scripted.push_back(e); }

void HeadlessPlatform::arrive_now(const PlatformEvent& e) { arrived.push_back(e); }

bool HeadlessPlatform::write_png(const std::string& path) const {
  // Nothing has been presented yet, so there is no picture to write.
  if (frame.empty()) return false;
  return vaurel::write_png(path, frame.data(), frame_columns, frame_rows);
}

void HeadlessPlatform::open_window(int width, int height, int x, int y) {
  opened.push_back({width, height, x, y});
  is_open = true;
}

void HeadlessPlatform::close_window() { is_open = false; }

// With frame_width 8, a request for 800 measures 792; open_game_window then asks for 808 and gets
// its 800.
int HeadlessPlatform::window_width() const {
  return opened.empty() ? 0 : std::max(opened.back().width - frame_width, 0);
}

int HeadlessPlatform::window_height() const {
  return opened.empty() ? 0 : std::max(opened.back().height - frame_height, 0);
}

void HeadlessPlatform::set_title(std::string_view latin1_title) { title = latin1_title; }

void HeadlessPlatform::present(const std::uint32_t* pixels, int width, int height) {
  // Copies the pixels, so the frame stays as shown while the caller draws on.
  frame.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  frame_columns = width;
  frame_rows = height;
  ++presents;
}

std::optional<PlatformEvent> HeadlessPlatform::next_event(bool wait) {
  if (!arrived.empty()) {
    const PlatformEvent e = arrived.front();
    arrived.pop_front();
    return e;
  }
  // A mere poll leaves the scripted queue alone; only arrive_now input can reach it.
  if (!wait) return std::nullopt;
  if (scripted.empty()) throw ScenarioEnded();
  const PlatformEvent e = scripted.front();
  scripted.pop_front();
  return e;
}

std::optional<std::string> HeadlessPlatform::next_message(bool wait) {
  if (messages.empty()) {
    if (wait) throw ScenarioEnded();
    return std::nullopt;
  }
  std::string m = std::move(messages.front());
  messages.pop_front();
  return m;
}

void HeadlessPlatform::send(std::string_view json) { sent.emplace_back(json); }

double HeadlessPlatform::clock_seconds() { return now; }

// A negative duration counts as zero, so the clock cannot run backwards.
void HeadlessPlatform::sleep_seconds(double seconds) { now += std::max(seconds, 0.0); }

std::int64_t HeadlessPlatform::wall_clock_seconds() { return wall_clock; }

void HeadlessPlatform::beep(int frequency_hz, int duration_ms) {
  // Stamped before the clock advances: a 500 ms tone at 2.0 starts at 2.0 and leaves the clock at
  // 2.5.
  tones.push_back({frequency_hz, duration_ms, now});
  now += std::max(duration_ms, 0) / 1000.0;
}

}  // namespace vaurel
