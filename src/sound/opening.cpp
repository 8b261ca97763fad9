/*
 * Plays a short start-up drawing step by step, each step followed by its notes, or by a pause when
 * muted. The steps share the surface's colour, line width and current point, so a step can go on
 * from where the one before it stopped, and their order matters. Afterwards the drawing is cleared
 * and the text put in its place.
 */
#include "sound/opening.h"

#include <filesystem>
#include <system_error>

#include "ui/graphics2.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

// What a and b mean depends on op: a alone is the colour or the width, both are an offset from the
// drawing's corner for move and line, and a width and height for fill.
struct Stroke {
  enum Op { colour, width, move, line, fill };
  Op op;
  int a = 0;
  int b = 0;
};

struct Note {
  int frequency_hz;
  int duration_ms;
};

// One step: its strokes, then its notes when sounding or its pause when muted.
struct Step {
  // The counts must match the entries given: an entry left out is zero-filled, which reads as a
  // stroke setting colour 0, and only the count keeps it from being drawn.
  Stroke strokes[4];
  int stroke_count;
  Note notes[2];
  int note_count;
  // In seconds, whereas the notes are in milliseconds.
  double muted_pause;
};

// B4 A#4 B4 A#4 G#4 F4 F#4 A#4 G#4 G4 D4 F#4: 1.8 s of tones, or 2.6 s of pauses when muted.
constexpr Step steps[] = {
    {{{Stroke::colour, 0x0000FF}, {Stroke::fill, 157, 122}}, 2, {{494, 100}}, 1, 0.2},
    {{{Stroke::width, 3}, {Stroke::colour, 0xFF0000}, {Stroke::move, 5, 16}, {Stroke::line, 59, 91}},
     4,
     {{466, 100}},
     1,
     0.2},
    {{{Stroke::line, 79, 14}}, 1, {{494, 100}}, 1, 0.2},
    {{{Stroke::line, 26, 46}}, 1, {{466, 100}}, 1, 0.2},
    {{{Stroke::line, 70, 50}}, 1, {{415, 100}}, 1, 0.2},
    {{{Stroke::colour, 0xFFFF00}, {Stroke::move, 67, 65}, {Stroke::line, 123, 101}}, 3, {{349, 300}}, 1, 0.2},
    {{{Stroke::move, 96, 85}, {Stroke::line, 85, 103}}, 2, {{370, 100}}, 1, 0.2},
    {{{Stroke::colour, 0x00FF00}, {Stroke::move, 79, 14}, {Stroke::line, 124, 83}}, 3, {{466, 100}}, 1, 0.2},
    {{{Stroke::line, 149, 8}}, 1, {{415, 100}}, 1, 0.2},
    {{{Stroke::colour, 0xFFFF00}, {Stroke::move, 59, 91}, {Stroke::line, 117, 116}}, 3, {{392, 300}}, 1, 0.0},
    {{{Stroke::width, 1}}, 1, {{294, 100}, {370, 300}}, 2, 0.8},
};

void draw_stroke(Surface& s, const Stroke& stroke, Point origin) {
  switch (stroke.op) {
    case Stroke::colour:
      set_color(s, static_cast<std::uint32_t>(stroke.a));
      break;
    case Stroke::width:
      set_line_width(s, stroke.a);
      break;
    case Stroke::move:
      move_to(s, origin.x + stroke.a, origin.y + stroke.b);
      break;
    case Stroke::line:
      line_to(s, origin.x + stroke.a, origin.y + stroke.b);
      break;
    case Stroke::fill:
      fill_rectangle(s, origin.x, origin.y, stroke.a, stroke.b);
      break;
  }
}

}  // namespace

// "/games/vaurel-muet.bin" gives "vaurel-muet", and ".muet" stays whole. The result is a view into
// the argument, so it must not outlive those characters.
std::string_view program_base_name(std::string_view started_as) {
  std::string_view name = started_as;
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // A leading dot marks a hidden file, not an extension.
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

bool opening_muted(std::string_view started_as) {
  std::error_code error;
  // The error_code form does not throw when the file cannot be checked: it gives false, and the
  // name decides.
  if (std::filesystem::exists(no_sound_file_name, error)) return true;
  const std::string_view name = program_base_name(started_as);
  constexpr std::string_view muet = "muet";
  // The size is compared first because the subtraction would wrap round for a shorter name. The
  // match is on exact case, at the end of the name.
  return name.size() >= muet.size() && name.substr(name.size() - muet.size()) == muet;
}

void play_opening(Surface& s, std::string_view started_as, std::string_view text) {
  const bool muted = opening_muted(started_as);
  const Point remembered = current_point(s);
  // Half of the 157 by 122 background, rounded down, which centres it: on a 640 by 480 surface the
  // corner is at 242, 179.
  const Point origin{surface_width(s) / 2 - 78, surface_height(s) / 2 - 61};
  for (const Step& step : steps) {
    for (int i = 0; i < step.stroke_count; ++i) draw_stroke(s, step.strokes[i], origin);
    present(s);  // each stroke is seen before its note sounds
    if (muted) {
      // A step with no pause runs straight into the next, so the tenth step's lines are seen
      // during the last step's 0.8 s.
      if (step.muted_pause > 0.0) wait_seconds(s, step.muted_pause);
    } else {
      for (int i = 0; i < step.note_count; ++i)
        beep(s, step.notes[i].frequency_hz, step.notes[i].duration_ms);
    }
  }
  clear_surface(s);
  set_color(s, 0x0000FF);
  draw_screen_text(s, 0, text);
  // Comes after the strokes and the text, so that neither can move the point away again.
  move_to(s, remembered.x, remembered.y);
  set_line_width(s, 1);
}

}  // namespace vaurel
