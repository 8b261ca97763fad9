// The look back at the fugitive's route once a game is over: the map with his legs move by move, each
// station numbered by the move that reached it, his showings, and the detectives where they stood.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "ui/graphics2.h"
#include "ui/pictures.h"
#include "ui/surface.h"

namespace vaurel {

// Keys that type no character get codes that no Latin-1 text uses: the platforms give these for the
// left and right arrows.
inline constexpr unsigned char left_arrow_key = 28;
inline constexpr unsigned char right_arrow_key = 29;

// The end of a game offers the look back in the strip under the map, drawn as the configuration screen
// draws its lines; the look back's own three buttons lie in the same strip.
inline constexpr RectZone route_offer_zone{10, 10, 220, 44};
inline constexpr RectZone route_back_zone{10, 10, 150, 44};
inline constexpr RectZone route_forward_zone{170, 10, 150, 44};
inline constexpr RectZone route_out_zone{330, 10, 180, 44};

// What the look back draws from: the route the game kept and the detectives (their colours and who is
// in play).
struct RouteScreen {
  Surface& surface;
  const BoardGraph& board;
  const Pictures& pictures;
  const FugitiveRoute& route;
  const std::array<DetectiveRecord, detective_count>& detectives;
};

// A number written beside a station: the move that reached it, or 0 for where the route begins.
struct RouteLabel {
  int station = 0;
  int move = 0;
  bool showing = false;  // he was shown after that move
  friend bool operator==(const RouteLabel&, const RouteLabel&) = default;
};

// Step 0 is where the route begins; step n is after its n-th step. Steps past the last show the last.
std::vector<RouteLabel> route_labels(const FugitiveRoute& route, std::size_t step);
int route_station(const FugitiveRoute& route, std::size_t step);
std::array<int, detective_count> route_detectives(const FugitiveRoute& route, std::size_t step);
// What the move report says of a step (Latin-1); a loaded game's route says where it begins.
std::string route_step_text(const FugitiveRoute& route, std::size_t step);

// Where leaving the look back goes: on to the menu after a game on this screen, back to the end of a game
// played across devices.
enum class RouteExit { to_menu, to_end_of_game };

// Repaints the map, the strip and the right column for one step.
void draw_route(const RouteScreen& screen, std::size_t step, RouteExit exit);

// At the end of a game, beside the end message: the offer of the look back, "Voir le trajet du vaurel"
// or T. Any other press declines it, as a click after the end message always did. True when taken.
bool offer_route(Surface& s);
// The look back, opened on the whole route: the arrows or the buttons step back and forward by one move;
// Escape or the way-out button leaves it, the screen then being the caller's to repaint.
void show_route(const RouteScreen& screen, RouteExit exit);

}  // namespace vaurel
