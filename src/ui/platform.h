// The one seam of the program: what lies under the drawing surface (the SDL2 window and the
// browser page for players, the headless scripted platform for tests and tools).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaurel {

// One raw input event as a platform delivers it; y already counts from the bottom. Releases and
// moves of the mouse only move the point where the next key counts as a click.
struct PlatformEvent {
  // message: the game server's next message is waiting (Platform::next_message); only a game
  // played across devices asks for it.
  enum Kind { button_press, key_press, quit, message };
  Kind kind = button_press;
  int x = 0;
  int y = 0;
  bool button_down = false;  // a mouse button is held at the time of the event
  unsigned char key = 0;     // Latin-1 code of a key press
  // A finger covers more than a mouse's pixel: a press that hits no zone still picks the nearest
  // round one (a station) whose edge lies within this many pixels. 0 for a mouse: exact zones.
  int reach = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void open_window(int width, int height, int x, int y) = 0;
  virtual void close_window() = 0;
  // The drawing area actually obtained, frame excluded.
  virtual int window_width() const = 0;
  virtual int window_height() const = 0;
  virtual void set_title(std::string_view latin1_title) = 0;
  // Shows the framebuffer (0xRRGGBB, top row first, width × height).
  virtual void present(const std::uint32_t* pixels, int width, int height) = 0;
  // The next event, waiting for one when wait is true; nothing when none is left
  // (the headless platform then ends the scenario by throwing).
  virtual std::optional<PlatformEvent> next_event(bool wait) = 0;
  // Seconds since some fixed point; virtual on the headless platform.
  virtual double clock_seconds() = 0;
  // Pauses without spinning; input arriving meanwhile stays queued.
  virtual void sleep_seconds(double seconds) = 0;
  // Seconds since the epoch, for the random seed.
  virtual std::int64_t wall_clock_seconds() = 0;
  // A tone of f Hz for d ms; returns when it has ended (silent pause without audio).
  virtual void beep(int frequency_hz, int duration_ms) = 0;
  // A game is being played (true) or the program is back at its menu (false): the browser page
  // then asks before it is left, since leaving would lose the game.
  virtual void playing(bool) {}
  // The game screen (map, panel strip, right column) is on the surface from now on (true), or
  // another screen is (false): the browser page lays the game screen's areas out apart on a
  // small screen.
  virtual void game_screen(bool) {}
  // What the wait under way takes besides presses in its zones: the characters of its key zones,
  // and its round zones as circle_count triples x, y, r (surface coordinates); none once it has
  // returned. The browser page offers the keys as buttons on a screen without a keyboard, and
  // marks the stations a finger may choose.
  virtual void choices(const unsigned char* /*keys*/, int /*key_count*/, const int* /*circles*/,
                       int /*circle_count*/) {}
  // A game played across devices: the next message from the game server, in its compact form
  // (flow/remote_game.h), waiting for one when wait is true; and a move sent to the server, as the
  // server's JSON text. Platforms without a server have no messages and send nothing.
  virtual std::optional<std::string> next_message(bool /*wait*/) { return std::nullopt; }
  virtual void send(std::string_view /*json*/) {}
};

}  // namespace vaurel
