/*
 * Breaks text into lines no wider than a given number of pixels and draws them at the left, at the
 * right or centred. The box and the screen text both wrap first, then check that the lines fit,
 * and only then draw them one by one, so a text that is refused leaves no partial drawing. Later
 * lines get a smaller y, because y grows upwards.
 */
#include "ui/textes.h"

namespace vaurel {

namespace {

// Every operation leaves the pen as it found it, whether it draws or throws.
struct PenKeeper {
  Surface& s;
  Point point;
  std::uint32_t colour;
  int line_width;
  explicit PenKeeper(Surface& surface)
      : s(surface), point(surface.current), colour(surface.colour), line_width(surface.line_width) {}
  PenKeeper(const PenKeeper&) = delete;
  PenKeeper& operator=(const PenKeeper&) = delete;
  ~PenKeeper() {
    s.current = point;
    s.colour = colour;
    s.line_width = line_width;
  }
};

bool fits(const Surface& s, std::string_view text, int width) { return text_size(s, text).width <= width; }

int line_height(const Surface& s) { return text_size(s, "Lq").height; }

std::string collapse_spaces(std::string_view paragraph) {
  std::string out;
  out.reserve(paragraph.size());
  for (char c : paragraph) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// Greedy: each line is the longest run of whole words from the start of the rest that fits,
// found by moving the last word of the head to the carried part one at a time.
void lay_out(const Surface& s, const std::string& paragraph, int width, std::vector<std::string>& lines) {
  std::string rest = paragraph;
  for (;;) {
    if (fits(s, rest, width)) {
      lines.push_back(rest);
      return;
    }
    std::string head = rest;
    std::string carried;
    // With 8 pixels a character and a width of 24, "aa bb cc" gives up "cc", then "bb": head is
    // "aa" and carried "bb cc", which the next pass of the outer loop splits again. The space at
    // the break goes to neither line.
    while (!fits(s, head, width)) {
      const std::size_t space = head.rfind(' ');
      // A word wider than the line is not split: the whole wrap fails.
      if (space == std::string::npos) throw Espace_introuvable();
      std::string after = head.substr(space + 1);
      head.resize(space);
      carried = carried.empty() ? std::move(after) : after + " " + carried;
    }
    lines.push_back(std::move(head));
    rest = std::move(carried);
  }
}

}  // namespace

std::vector<std::string> wrap_text(const Surface& s, std::string_view text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    // With a width of 0 or more, an empty paragraph still adds one empty line, so two newlines in
    // a row leave a blank line.
    lay_out(s, collapse_spaces(paragraph), width, lines);
    if (newline == std::string_view::npos) return lines;
    start = newline + 1;
  }
}

void draw_aligned_line(Surface& s, Alignment alignment, int left, int right, int y, std::string_view text) {
  // It needs a name to live until the function ends; an unnamed temporary would restore the pen
  // before anything is drawn.
  const PenKeeper keeper(s);
  const int w = text_size(s, text).width;
  if (w > right - left) throw Trop_long();
  int x = left;
  if (alignment == Alignment::centred) x = (left + right) / 2 - w / 2;
  if (alignment == Alignment::right) x = right - w;
  move_to(s, x, y);
  draw_text(s, text);
}

int draw_text_box(Surface& s, Alignment alignment, int left, int right, int top, std::string_view text,
                  int max_lines) {
  const PenKeeper keeper(s);
  const int h = line_height(s);
  const std::vector<std::string> lines = wrap_text(s, text, right - left);
  const int n = static_cast<int>(lines.size());
  if (n > max_lines) throw Trop_long();
  // The first line is at top and the last must not go below 0: with h 13 and top 26, three lines
  // end at 0, and a fourth would be at -13.
  if (top - h * (n - 1) < 0) throw Sortie_ecran();
  for (int i = 0; i < n; ++i) {
    draw_aligned_line(s, alignment, left, right, top - i * h, lines[static_cast<std::size_t>(i)]);
  }
  return n;
}

void draw_screen_text(Surface& s, int margin, std::string_view text) {
  const PenKeeper keeper(s);
  const int h = line_height(s);
  const int width = surface_width(s);
  const int height = surface_height(s);
  if (margin > width - margin) throw Marge_excessive();
  const std::vector<std::string> lines = wrap_text(s, text, width - 2 * margin);
  const int n = static_cast<int>(lines.size());
  const int total = n * h;
  if (total > height) throw Sortie_ecran();
  const int gap = (height - total) / 2;
  // Four lines of 13 in a height of 603 make total 52, gap 275 and first 315; the last line is
  // then at 276.
  const int first = height - gap - h;
  for (int i = 0; i < n; ++i) {
    draw_aligned_line(s, Alignment::centred, margin, width - margin, first - i * h,
                      lines[static_cast<std::size_t>(i)]);
  }
}

}  // namespace vaurel
