/*
 * Checks when the opening is muted, then plays it on a driven platform that records the screen at
 * each tone or pause. Each recorded frame is probed for the strokes due by that step and for the
 * absence of later ones. The muted run must show the same drawing with pauses in place of notes.
 * Both runs must end on the same final text screen.
 */
#include "sound/opening.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/driven_platform.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {
namespace {

using testing::DrivenPlatform;
using testing::Signal;
using testing::WorkingFolder;

TEST(OpeningMuted, ByTheNameTheProgramWasStartedUnder) {
  const WorkingFolder folder;
  struct Case {
    const char* started_as;
    bool muted;
  };
  // The folders go first, then the last extension alone, and what is left must end in lower-case
  // "muet". So "jeumuet.tar.gz" becomes "jeumuet.tar" and is not muted.
  const Case cases[] = {
      {"muet.exe", true},
      {"jeumuet.exe", true},
      {"/usr/games/vaurelmuet", true},
      {"./muet", true},
      {"Muet.exe", false},
      {"mue.exe", false},
      {"jeu.muet", false},  // "muet" is the extension, removed first
      {"./vaurel", false},
      {"", false},
      {"/tmp/muet/vaurel", false},
      {"/tmp/x.muet/jeu", false},
      {"jeumuet.tar.gz", false},
  };
  for (const Case& c : cases) EXPECT_EQ(opening_muted(c.started_as), c.muted) << c.started_as;
}

TEST(OpeningMuted, ByANoSoundFileWhateverTheName) {
  const WorkingFolder folder;
  EXPECT_FALSE(opening_muted("vaurel"));
  // Empty on purpose: the file's presence is enough, whatever it holds.
  std::ofstream("nosound.txt") << "";
  for (const char* name : {"vaurel", "jeu.muet", "Muet.exe", "muet"})
    EXPECT_TRUE(opening_muted(name)) << name;
}

// A point on each stroke of the opening, in card coordinates, far from every other stroke, with the
// step that draws the stroke.
struct StrokeProbe {
  int step;
  Point on_stroke;
  std::uint32_t colour;
};
constexpr StrokeProbe strokes[] = {
    {2, {42, 68}, 0xFF0000},  {3, {73, 37}, 0xFF0000},  {4, {52, 30}, 0xFF0000},
    {5, {52, 48}, 0xFF0000},  {6, {83, 75}, 0xFFFF00},  {7, {91, 92}, 0xFFFF00},
    {8, {101, 48}, 0x00FF00}, {9, {141, 30}, 0x00FF00}, {10, {99, 108}, 0xFFFF00},
};
constexpr Point origin{422, 240};  // (1000 / 2 - 78, 603 / 2 - 61)

// Frames store the top row first while game coordinates start at the lower left, hence the flip:
// the card's origin (422, 240) is at index 362 * 1000 + 422. Holds only for the 1000 by 603 window
// opened below.
std::uint32_t at(const std::vector<std::uint32_t>& frame, int x, int y) {
  return frame[static_cast<std::size_t>((602 - y) * 1000 + x)];
}

// The screen at the k-th signal (1-based step) shows the card and the strokes of steps up to k,
// and none of the later ones, whose points are still blue card.
void expect_strokes_up_to(const Signal& signal, int step) {
  EXPECT_EQ(at(signal.frame, origin.x, origin.y), 0x0000FFU) << "step " << step;
  // The card's last pixel, as it is 157 wide and 122 high; one further along both axes is already
  // background.
  EXPECT_EQ(at(signal.frame, origin.x + 156, origin.y + 121), 0x0000FFU) << "step " << step;
  EXPECT_EQ(at(signal.frame, origin.x + 157, origin.y + 122), 0xFFFFFFU) << "step " << step;
  for (const StrokeProbe& p : strokes) {
    const int x = origin.x + p.on_stroke.x;
    const int y = origin.y + p.on_stroke.y;
    EXPECT_EQ(at(signal.frame, x, y), p.step <= step ? p.colour : 0x0000FFU)
        << "stroke of step " << p.step << " at signal of step " << step;
  }
}

// The member order matters: the folder comes first so that the run starts in an empty working
// directory, and the platform must exist before the surface made from it.
struct OpeningRun {
  WorkingFolder folder;
  DrivenPlatform platform;
  Surface s = make_surface(platform);
  std::string text{"Bienvenue dans Le vaurel\nTrois lignes\n\nCliquez pour continuer"_l1};
  OpeningRun() {
    open_window(s, 1000, 603, 10, 10);
    // An unusual colour and point, so that leftovers or a failure to restore the point show up at
    // the end.
    set_color(s, 0x123456);
    move_to(s, 7, 9);
  }
  void expect_ends_on_the_text() {
    EXPECT_EQ(current_point(s), (Point{7, 9}));
    EXPECT_EQ(s.line_width, 1);
    // The reference screen is drawn on a platform of its own, so it adds nothing to the run's
    // signals or clock.
    DrivenPlatform other;
    Surface expected = make_surface(other);
    open_window(expected, 1000, 603, 10, 10);
    set_color(expected, 0x0000FF);
    draw_screen_text(expected, 0, text);
    EXPECT_TRUE(s.pixels == expected.pixels) << "the window shows the text in blue, and nothing else";
  }
};

TEST(PlayOpening, TwelveNotesEachAfterItsStroke) {
  OpeningRun run;
  play_opening(run.s, "vaurel", run.text);

  struct Note {
    int step, frequency_hz, duration_ms;
  };
  // Step 11 sounds two notes over the same finished drawing, which makes twelve notes for eleven
  // steps.
  const Note notes[] = {{1, 494, 100}, {2, 466, 100},  {3, 494, 100},  {4, 466, 100},
                        {5, 415, 100}, {6, 349, 300},  {7, 370, 100},  {8, 466, 100},
                        {9, 415, 100}, {10, 392, 300}, {11, 294, 100}, {11, 370, 300}};
  const std::vector<Signal>& signals = run.platform.signals;
  ASSERT_EQ(signals.size(), std::size(notes));
  for (std::size_t i = 0; i < signals.size(); ++i) {
    EXPECT_TRUE(signals[i].is_tone);
    EXPECT_EQ(signals[i].frequency_hz, notes[i].frequency_hz) << "note " << i + 1;
    EXPECT_EQ(signals[i].duration_ms, notes[i].duration_ms) << "note " << i + 1;
    expect_strokes_up_to(signals[i], notes[i].step);
  }
  // Nine notes of 100 ms and three of 300 ms: the notes alone take up the time.
  EXPECT_NEAR(run.platform.inner.now, 1.8, 1e-9);
  run.expect_ends_on_the_text();
}

TEST(PlayOpening, MutedPausesInsteadOfNotesWithTheSameDrawing) {
  OpeningRun run;
  // Written after the run is set up, because only then is its temporary folder the working
  // directory.
  std::ofstream("nosound.txt") << "silence";
  play_opening(run.s, "vaurel", run.text);

  // No pause follows step 10; step 11's pause is the longest.
  const int steps[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
  const std::vector<Signal>& signals = run.platform.signals;
  ASSERT_EQ(signals.size(), std::size(steps));
  EXPECT_TRUE(run.platform.inner.tones.empty());
  for (std::size_t i = 0; i < signals.size(); ++i) {
    EXPECT_FALSE(signals[i].is_tone);
    EXPECT_NEAR(signals[i].pause_seconds, steps[i] == 11 ? 0.8 : 0.2, 0.01) << "pause " << i + 1;
    expect_strokes_up_to(signals[i], steps[i]);
  }
  // Nine pauses of 0.2 s and one of 0.8 s.
  EXPECT_NEAR(run.platform.inner.now, 2.6, 0.05);
  run.expect_ends_on_the_text();
}

}  // namespace
}  // namespace vaurel
