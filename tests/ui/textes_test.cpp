/*
 * Checks how text is broken into lines and placed in the window. wrap_text is judged by the lines
 * it returns; successful drawing calls are judged by their whole pixel buffer against drawn, which
 * puts each expected line at a hand-worked point with move_to and draw_text on a second window.
 * What is compared is therefore placement, not the shape of the letters. The failure table also
 * checks that a refused call leaves pixels, pen, colour and line width as they were.
 */
#include "ui/textes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "ui/latin1.h"
#include "ui_test_support.h"

namespace vaurel {
namespace {

using test::HeadlessWindow;
using test::painted;
using Lines = std::vector<std::string>;

struct WrapCase {
  std::string name;
  std::string text;
  int width;
  Lines lines;  // empty: Espace_introuvable
};

// Width 40 holds five cells: in "aa bb cc dd ee", "aa bb" takes all five, so "cc" opens the next
// line. The space at a break is dropped, but it still separates: " abc" in three cells breaks at
// its leading space and leaves "" before "abc".
TEST(Textes, WrapTable) {
  // Every byte is one 8-pixel cell: a width of 8 n holds n bytes.
  const std::vector<WrapCase> cases{
      {"empty text: one empty line", "", 80, {""}},
      {"blank line between paragraphs", "ab\n\ncd", 80, {"ab", "", "cd"}},
      {"newline at the end: last empty line", "ab\n", 80, {"ab", ""}},
      {"runs of spaces print as one", "ab   cd", 80, {"ab cd"}},
      {"a line exactly as wide as the box fits", "abc de", 48, {"abc de"}},
      {"one pixel less moves the last word", "abc de", 47, {"abc", "de"}},
      {"greedy: longest run of whole words", "aa bb cc dd ee", 40, {"aa bb", "cc dd", "ee"}},
      {"leading space kept", " ab cd", 40, {" ab", "cd"}},
      {"leading space alone leaves an empty first line", " abc", 24, {"", "abc"}},
      {"leading run of spaces is one space", "   abc", 32, {" abc"}},
      {"trailing space makes an extra empty line", "abc ", 24, {"abc", ""}},
      {"trailing space dropped when more words move", "abc def ", 24, {"abc", "def"}},
      {"accented letters are one cell each", std::string("été été"_l1), 24, {"\xE9t\xE9", "\xE9t\xE9"}},
      {"width 0 holds only empty lines", "\n", 0, {"", ""}},
      {"a word wider than the box", "ab\nabcdef", 40, {}},
      {"a word wider after a fitting one", "ab abcdef", 40, {}},
      {"no room at all", "a", 0, {}},
  };
  HeadlessWindow w;
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty text wraps to one empty line, which leaves the empty list free to stand for the
    // exception.
    if (c.lines.empty()) {
      EXPECT_THROW(wrap_text(w.s, c.text, c.width), Espace_introuvable);
    } else {
      EXPECT_EQ(wrap_text(w.s, c.text, c.width), c.lines);
    }
  }
}

// What draw_text draws for these lines at these points, on a fresh window.
std::vector<std::uint32_t> drawn(const std::vector<std::pair<Point, std::string>>& lines) {
  HeadlessWindow w;
  for (const auto& [at, text] : lines) {
    move_to(w.s, at.x, at.y);
    draw_text(w.s, text);
  }
  return w.s.pixels;
}

TEST(Textes, AlignedLinePlacesTheTextAndRestoresThePoint) {
  struct Case {
    Alignment alignment;
    int left;
    int right;
    int expected_x;
  };
  // Centring rounds toward zero: (-41 + 10) / 2 is -15, not -16.
  for (const Case& c : {Case{Alignment::left, 100, 300, 100}, Case{Alignment::centred, 100, 300, 176},
                        Case{Alignment::right, 100, 300, 252}, Case{Alignment::centred, -41, 10, -39},
                        Case{Alignment::right, 0, 48, 0}}) {
    SCOPED_TRACE(c.expected_x);
    HeadlessWindow w;
    // The pen starts away from the tested line, so the last check can tell a restored point from
    // one moved by drawing.
    move_to(w.s, 5, 6);
    // Six bytes make 48 pixels: flush right is 300 - 48 = 252, centred is (100 + 300) / 2 - 24 =
    // 176. The row that starts at -39 shows that a line may begin left of the window.
    draw_aligned_line(w.s, c.alignment, c.left, c.right, 50, "\x01WWW\x01W");
    EXPECT_EQ(w.s.pixels, drawn({{{c.expected_x, 50}, "\x01WWW\x01W"}}));
    EXPECT_EQ(current_point(w.s), (Point{5, 6}));
  }
  HeadlessWindow w;
  move_to(w.s, 5, 6);
  EXPECT_THROW(draw_aligned_line(w.s, Alignment::left, 0, 47, 50, "abcdef"), Trop_long);
  EXPECT_TRUE(painted(w.s).empty());
  EXPECT_EQ(current_point(w.s), (Point{5, 6}));
}

TEST(Textes, TextBoxDrawsLineUnderLine) {
  HeadlessWindow w;
  // Eight cells fill the 64-pixel box, so the first line starts at 100, while "dd" starts at 164 -
  // 16 = 148. Lines go down 13 rows at a time from 300, and the final newline counts as a third
  // line.
  EXPECT_EQ(draw_text_box(w.s, Alignment::right, 100, 164, 300, "aa bb cc\ndd\n", 3), 3);
  EXPECT_EQ(w.s.pixels, drawn({{{100, 300}, "aa bb cc"}, {{148, 287}, "dd"}, {{164, 274}, ""}}));
  HeadlessWindow e;
  EXPECT_EQ(draw_text_box(e.s, Alignment::left, 0, 100, 300, "", 1), 1);
  EXPECT_TRUE(painted(e.s).empty());
  // The last line may start on the bottom row.
  HeadlessWindow b;
  // The third line starts 2 × 13 = 26 rows below the first, so at 0 here; from 25 it would start
  // at -1, which the error table expects to be refused.
  EXPECT_EQ(draw_text_box(b.s, Alignment::left, 0, 100, 26, "a\nb\nc", 3), 3);
  EXPECT_EQ(b.s.pixels, drawn({{{0, 26}, "a"}, {{0, 13}, "b"}, {{0, 0}, "c"}}));
}

TEST(Textes, ErrorsDrawNothingAndKeepThePen) {
  using Call = std::function<void(Surface&)>;
  using Expect = std::variant<Espace_introuvable, Trop_long, Sortie_ecran, Marge_excessive>;
  // Some rows break several rules at once to pin the order of the checks. "ok\nabc\nd\ne" has a
  // three-cell word in a two-cell box, four lines where one is allowed and no rows below y = 0,
  // yet the wrapping error must win. Only the type of the expected exception counts.
  const std::vector<std::tuple<std::string, Call, Expect>> cases{
      {"more lines than max_lines",
       [](Surface& s) { draw_text_box(s, Alignment::left, 0, 100, 300, "a\nb\nc", 2); }, Trop_long{}},
      {"a final newline counts", [](Surface& s) { draw_text_box(s, Alignment::left, 0, 100, 300, "a\n", 1); },
       Trop_long{}},
      {"last line below the window",
       [](Surface& s) { draw_text_box(s, Alignment::left, 0, 100, 25, "a\nb\nc", 3); }, Sortie_ecran{}},
      {"wrapping is checked first",
       [](Surface& s) { draw_text_box(s, Alignment::left, 0, 16, 0, "ok\nabc\nd\ne", 1); },
       Espace_introuvable{}},
      {"then the line count", [](Surface& s) { draw_text_box(s, Alignment::left, 0, 16, 0, "a\nb", 1); },
       Trop_long{}},
      {"margin over half the window", [](Surface& s) { draw_screen_text(s, 501, ""); }, Marge_excessive{}},
      {"margin checked before wrapping", [](Surface& s) { draw_screen_text(s, 501, "abc"); },
       Marge_excessive{}},
      {"half the window leaves room for nothing", [](Surface& s) { draw_screen_text(s, 500, "a"); },
       Espace_introuvable{}},
      {"taller than the window", [](Surface& s) { draw_screen_text(s, 0, std::string(46, '\n')); },
       Sortie_ecran{}},
  };
  for (const auto& [name, call, expected] : cases) {
    SCOPED_TRACE(name);
    HeadlessWindow w;
    move_to(w.s, 7, 9);
    set_color(w.s, 0x00FF00);
    set_line_width(w.s, 4);
    // Stays false when the call returns normally, so a missing exception fails the row just as a
    // wrong one does.
    bool right_error = false;
    try {
      call(w.s);
    } catch (const Espace_introuvable&) {
      right_error = std::holds_alternative<Espace_introuvable>(expected);
    } catch (const Trop_long&) {
      right_error = std::holds_alternative<Trop_long>(expected);
    } catch (const Sortie_ecran&) {
      right_error = std::holds_alternative<Sortie_ecran>(expected);
    } catch (const Marge_excessive&) {
      right_error = std::holds_alternative<Marge_excessive>(expected);
    }
    EXPECT_TRUE(right_error);
    EXPECT_TRUE(painted(w.s).empty());
    EXPECT_EQ(current_point(w.s), (Point{7, 9}));
    EXPECT_EQ(w.s.colour, 0x00FF00U);
    EXPECT_EQ(w.s.line_width, 4);
  }
}

TEST(Textes, ScreenTextIsCentredInTheWindow) {
  HeadlessWindow w;
  move_to(w.s, 1, 2);
  // Three lines: 282 free rows above and below, lines at y = 308, 295, 282.
  draw_screen_text(w.s, 300, "Bienvenue dans le jeu\nde poursuite\nbonne chance");
  EXPECT_EQ(w.s.pixels, drawn({{{416, 308}, "Bienvenue dans le jeu"},
                               {{452, 295}, "de poursuite"},
                               {{452, 282}, "bonne chance"}}));
  EXPECT_EQ(current_point(w.s), (Point{1, 2}));
  // Half the window as margin is accepted, and 46 lines fill it.
  HeadlessWindow h;
  // Margin 500 on both sides leaves width 0, enough for an empty line. 45 newlines make 46 lines,
  // 46 × 13 = 598 of the 603 rows; one more line would need 611.
  draw_screen_text(h.s, 500, "");
  draw_screen_text(h.s, 0, std::string(45, '\n'));
  EXPECT_TRUE(painted(h.s).empty());
}

}  // namespace
}  // namespace vaurel
