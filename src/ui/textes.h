// Running texts: greedy word wrap at spaces, one aligned line, a wrapped box, a text centred in the window.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/surface.h"

namespace vaurel {

enum class Alignment { left = 0, centred = 1, right = 2 };

struct Espace_introuvable : std::runtime_error {
  Espace_introuvable() : std::runtime_error("Espace_introuvable") {}
};
struct Trop_long : std::runtime_error {
  Trop_long() : std::runtime_error("Trop_long") {}
};
struct Sortie_ecran : std::runtime_error {
  Sortie_ecran() : std::runtime_error("Sortie_ecran") {}
};
struct Marge_excessive : std::runtime_error {
  Marge_excessive() : std::runtime_error("Marge_excessive") {}
};

std::vector<std::string> wrap_text(const Surface& s, std::string_view text, int width);
void draw_aligned_line(Surface& s, Alignment alignment, int left, int right, int y, std::string_view text);
int draw_text_box(Surface& s, Alignment alignment, int left, int right, int top, std::string_view text,
                  int max_lines);
void draw_screen_text(Surface& s, int margin, std::string_view text);

}  // namespace vaurel
