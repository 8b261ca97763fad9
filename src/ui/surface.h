// The drawing surface: a 1000 × 603 framebuffer with colour, line width and current point,
// raster operations, the built-in 8 × 13 Latin-1 font, pictures, queued input and tones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "model/board.h"
#include "ui/platform.h"

namespace vaurel {

// Input as the program sees it (Latin-1 key codes: 8 Backspace, 13 Enter, 27 Escape).
struct EventStatus {
  int mouse_x = 0;
  int mouse_y = 0;
  bool button = false;
  bool key_pressed = false;
  unsigned char key = 0;
  int reach = 0;  // of a press, as the platform gives it
};

// Kinds a wait may ask for, as bit flags.
enum EventKinds : unsigned {
  button_down_events = 1U,
  key_events = 4U,
};

// Thrown by the surface as soon as it learns that the player closed the window, whatever the
// program was doing: the program unwinds to its start-up, which ends the run with status 0. Not a
// std::exception, so that nothing catching the file errors can take it for one.
struct QuitRequested {};

// Thrown by a wait when a message from the game server arrives, on a surface whose
// `messages_interrupt` is set: a game played across devices then shows the newer view at once,
// whatever this device was choosing. Elsewhere such events are dropped.
struct MessageArrived {};

struct Size {
  int width = 0;
  int height = 0;
};

// A picture matrix, top row first; -1 is a transparent pixel, other values 0xRRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::int32_t> pixels;
};

// Origin (0, 0) is the lower-left pixel, y upwards.
struct Surface {
  Platform* platform = nullptr;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // stored top row first, like a screen
  std::uint32_t colour = 0x000000;
  int line_width = 1;
  Point current{0, 0};
  unsigned queued_kinds = 0;        // kinds asked for by some wait so far
  std::deque<PlatformEvent> queue;  // at most max_queued_events kept, oldest dropped
  bool messages_interrupt = false;
};

inline constexpr std::size_t max_queued_events = 255;

Surface make_surface(Platform& platform);

void open_window(Surface& s, int width, int height, int x, int y);
void close_window(Surface& s);
void set_title(Surface& s, std::string_view latin1_title);
int surface_width(const Surface& s);
int surface_height(const Surface& s);
// Puts what is drawn on screen; waits do it themselves.
void present(Surface& s);

void clear_surface(Surface& s);
void set_color(Surface& s, std::uint32_t colour);
void set_line_width(Surface& s, int width);
void move_to(Surface& s, int x, int y);
Point current_point(const Surface& s);
void line_to(Surface& s, int x, int y);
void plot(Surface& s, int x, int y);
std::uint32_t pixel_color(const Surface& s, int x, int y);
void draw_rectangle(Surface& s, int x, int y, int w, int h);
void fill_rectangle(Surface& s, int x, int y, int w, int h);
void draw_circle(Surface& s, int x, int y, int r);
void fill_circle(Surface& s, int x, int y, int r);
void fill_polygon(Surface& s, const std::vector<Point>& points);

// Latin-1 text in the fixed 8 × 13 font, no background, from the current point,
// which then moves right by the text's width.
void draw_text(Surface& s, std::string_view latin1);
Size text_size(const Surface& s, std::string_view latin1);

Picture make_picture(int width, int height, std::vector<std::int32_t> matrix);
void draw_picture(Surface& s, const Picture& p, int x, int y);
// Pixels outside the drawing area come back transparent (-1).
Picture capture_picture(const Surface& s, int x, int y, int w, int h);
inline const std::vector<std::int32_t>& picture_pixels(const Picture& p) { return p.pixels; }

// Blocks until an event of one of the asked kinds; shows the frame first. Throws QuitRequested
// once the window is closed, as does present().
EventStatus wait_event(Surface& s, unsigned kinds);
void beep(Surface& s, int frequency_hz, int duration_ms);

}  // namespace vaurel
