// The strip under the map where a human player chooses: a ticket, a destination on the map, or
// which human detective moves next; its display buttons switch the networks and rings meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/game_state.h"
#include "ui/board_view.h"
#include "ui/graphics2.h"

namespace vaurel {

// Filled white before and after every choice, so the strip is empty between choices.
inline constexpr RectZone panel_strip{10, 10, 701, 46};
inline constexpr std::uint32_t panel_strip_colour = 0xFFFFFF;

// Ticket buttons (75 × 44); a zone takes one pixel beyond the picture's right and top edges.
inline constexpr RectZone metro_ticket_zone{10, 10, 75, 44};
inline constexpr RectZone bus_ticket_zone{95, 10, 75, 44};
inline constexpr RectZone taxi_ticket_zone{180, 10, 75, 44};
inline constexpr RectZone black_ticket_zone{265, 10, 75, 44};
inline constexpr RectZone double_move_zone{350, 10, 75, 44};

// Display buttons (22 × 20).
inline constexpr RectZone locations_switch_zone{592, 34, 22, 20};
inline constexpr RectZone metro_switch_zone{624, 34, 22, 20};
inline constexpr RectZone bus_switch_zone{656, 34, 22, 20};
inline constexpr RectZone taxi_switch_zone{688, 34, 22, 20};

// Detective i's disc in choose_detective.
constexpr CircleZone detective_disc_zone(int detective) { return CircleZone{30 + 50 * detective, 30, 20}; }
// A click within this distance of an offered station's point chooses it.
inline constexpr int station_click_radius = 7;

// The ticket a player clicked: one of the four kinds, or the fugitive's double move ("2x").
struct TicketChoice {
  bool double_move = false;
  int kind = metro;  // TicketKind, meaningful when not double_move
  friend bool operator==(const TicketChoice&, const TicketChoice&) = default;
};

// double_allowed: the caller lets the "2x" button be offered (never on a double move's legs);
// it is shown only to the fugitive with a double move left that may begin now.
TicketChoice choose_ticket(const GameScreen& screen, Player player, int station,
                           const DestinationMarks& destination_marks, bool double_allowed);
// The clicked station among destinations (tested in their order), or nothing on Escape.
std::optional<int> choose_destination(const GameScreen& screen, bool detectives_turn,
                                      const std::vector<int>& destinations,
                                      const DestinationMarks& destination_marks);
// selectable: the human detectives who may move next. Shows its own prompt.
int choose_detective(const GameScreen& screen, const std::array<bool, detective_count>& selectable,
                     const DestinationMarks& destination_marks);

}  // namespace vaurel
