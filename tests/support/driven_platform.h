// A headless platform that tests steer while the program runs, remembering the screen at each tone and pause.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "wrapped_platform.h"

namespace vaurel::testing {

// What the player heard or waited through, with the screen as it was then.
struct Signal {
  bool is_tone = false;
  int frequency_hz = 0;
  int duration_ms = 0;
  double pause_seconds = 0;  // a silent pause: all the sleeps of one wait
  std::vector<std::uint32_t> frame;
};

struct DrivenPlatform final : WrappedPlatform {
  // Called when the program waits for input and nothing is scripted; it may script more. When it
  // scripts nothing the scenario ends (the wait throws ScenarioEnded).
  std::function<void(DrivenPlatform&)> driver;
  std::vector<Signal> signals;
  std::size_t waits_for_input = 0;
  // When set, the frame on screen at each wait for input, in order.
  bool keep_frames = false;
  std::size_t frames_to_keep = 1000;
  std::vector<std::vector<std::uint32_t>> frames_at_waits;

  // The frame last shown, at game coordinates (lower-left origin).
  std::uint32_t shown(int x, int y) const {
    return inner.frame[static_cast<std::size_t>((inner.frame_rows - 1 - y) * inner.frame_columns + x)];
  }

  void present(const std::uint32_t* pixels, int width, int height) override {
    inner.present(pixels, width, height);
    fresh_frame = true;
  }
  std::optional<PlatformEvent> next_event(bool wait) override {
    if (wait) {
      ++waits_for_input;
      if (keep_frames && frames_at_waits.size() < frames_to_keep) frames_at_waits.push_back(inner.frame);
      if (inner.scripted.empty() && inner.arrived.empty() && driver) driver(*this);
    }
    return inner.next_event(wait);
  }
  void sleep_seconds(double seconds) override {
    // A wait shows its frame first, so the sleeps after one present belong to one pause.
    if (fresh_frame || signals.empty() || signals.back().is_tone) {
      signals.push_back({false, 0, 0, 0, inner.frame});
      fresh_frame = false;
    }
    signals.back().pause_seconds += seconds;
    inner.sleep_seconds(seconds);
  }
  void beep(int frequency_hz, int duration_ms) override {
    signals.push_back({true, frequency_hz, duration_ms, 0, inner.frame});
    fresh_frame = false;
    inner.beep(frequency_hz, duration_ms);
  }

 private:
  bool fresh_frame = false;
};

// A fresh temporary folder made the working directory for the test's length.
struct WorkingFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path path;
  WorkingFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vaurel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp", std::error_code());
    path = pattern;
    std::filesystem::current_path(path);
  }
  ~WorkingFolder() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
};

}  // namespace vaurel::testing
