/*
 * Runs each choice a human makes on the strip: it draws the buttons, then blocks in wait_zone
 * until a click or key settles the matter. The three public functions share one pattern: clear the
 * strip, draw what is on offer, build a list of zones, and loop, turning the index wait_zone
 * returns back into a ticket, station or detective. The order of each list is therefore part of
 * the logic and must agree with the index arithmetic below it. Display buttons flip flags in
 * screen.display and redraw the board without ending the choice.
 */
#include "ui/control_panel.h"

#include "model/rules.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

// The values index display_zones and display_pictures, and equal what is left of a wait_zone
// result once the zones listed before the display buttons are subtracted. locations_switch must
// stay last, because draw_display_buttons stops there when that button is not wanted.
enum DisplaySwitch : int { taxi_switch = 0, bus_switch = 1, metro_switch = 2, locations_switch = 3 };

// In the order in which the choosers pass them to wait_zone.
constexpr std::array<RectZone, 4> display_zones = {taxi_switch_zone, bus_switch_zone, metro_switch_zone,
                                                   locations_switch_zone};
constexpr std::array<int, 4> display_pictures = {taxi_switch_picture, bus_switch_picture,
                                                 metro_switch_picture, locations_switch_picture};

void clear_strip(Surface& s) {
  set_color(s, panel_strip_colour);
  fill_rectangle(s, panel_strip.x, panel_strip.y, panel_strip.width, panel_strip.height);
}

void draw_button(const GameScreen& screen, int picture, const RectZone& zone) {
  draw_picture(screen.surface, screen.pictures.images[static_cast<std::size_t>(picture)], zone.x, zone.y);
}

void draw_display_buttons(const GameScreen& screen, bool with_locations) {
  for (int b = taxi_switch; b <= locations_switch; ++b) {
    if (b == locations_switch && !with_locations) break;
    draw_button(screen, display_pictures[static_cast<std::size_t>(b)],
                display_zones[static_cast<std::size_t>(b)]);
  }
}

// Adds all four zones even when the locations button was not drawn, so the offsets are the same on
// every turn; callers ignore a hit on the undrawn button.
void append_display_zones(std::vector<Zone>& zones) {
  for (const RectZone& zone : display_zones) zones.emplace_back(zone);
}

// The board does not reach the strip, so the buttons stay as they are.
void flip_display_switch(const GameScreen& screen, int which, bool show_fugitive,
                         const DestinationMarks& destination_marks) {
  DisplaySwitches& display = screen.display;
  switch (which) {
    case taxi_switch:
      display.show_taxi_network = !display.show_taxi_network;
      break;
    case bus_switch:
      display.show_bus_network = !display.show_bus_network;
      break;
    case metro_switch:
      display.show_metro_network = !display.show_metro_network;
      break;
    default:
      display.show_possible_locations = !display.show_possible_locations;
      break;
  }
  draw_board(screen, show_fugitive, destination_marks);
}

}  // namespace

// There is no way to cancel: only a click on an offered ticket ends the loop, so the caller must
// come here with at least one button to offer.
TicketChoice choose_ticket(const GameScreen& screen, Player player, int station,
                           const DestinationMarks& destination_marks, bool double_allowed) {
  Surface& s = screen.surface;
  clear_strip(s);
  const UsableTickets usable = usable_tickets(screen.board, screen.game, player, station);
  const bool double_offered = player.is_fugitive && screen.game.fugitive.double_moves != 0 &&
                              double_allowed && may_begin_double_move(screen.game);

  // Zone order: métro, bus, taxi, double move, black ticket, then the display buttons.
  const std::array<bool, 5> offered = {usable.metro, usable.bus, usable.taxi, double_offered, usable.black};
  // These arrays run parallel to offered: one index names the same button in all of them, so a
  // reordering must touch every one.
  constexpr std::array<RectZone, 5> ticket_zones = {metro_ticket_zone, bus_ticket_zone, taxi_ticket_zone,
                                                    double_move_zone, black_ticket_zone};
  constexpr std::array<int, 5> ticket_pictures = {metro_ticket_picture, bus_ticket_picture,
                                                  taxi_ticket_picture, double_move_picture,
                                                  black_ticket_picture};
  // The metro in the double move entry is only a filler, since kind has no meaning while
  // double_move is true.
  constexpr std::array<TicketChoice, 5> results = {TicketChoice{false, metro}, TicketChoice{false, bus},
                                                   TicketChoice{false, taxi}, TicketChoice{true, metro},
                                                   TicketChoice{false, black_ticket}};
  for (std::size_t i = 0; i < offered.size(); ++i) {
    if (offered[i]) draw_button(screen, ticket_pictures[i], ticket_zones[i]);
  }
  const bool detective = !player.is_fugitive;
  draw_display_buttons(screen, detective);

  // All five ticket zones are listed, offered or not, which keeps hits 0 to 4 for tickets and 5 to
  // 8 for display buttons. A hit of 6 gives which = 1, bus_switch.
  std::vector<Zone> zones(ticket_zones.begin(), ticket_zones.end());
  append_display_zones(zones);
  for (;;) {
    const std::size_t hit = wait_zone(s, zones);
    if (hit < ticket_zones.size()) {
      // A place in the strip whose button was not drawn still answers clicks, so they are dropped
      // here.
      if (!offered[hit]) continue;
      clear_strip(s);
      return results[hit];
    }
    const int which = static_cast<int>(hit - ticket_zones.size());
    if (which == locations_switch) {
      if (detective) flip_display_switch(screen, which, false, destination_marks);
    } else {
      flip_display_switch(screen, which, player.is_fugitive, destination_marks);
    }
  }
}

// Ends on a station or on Escape; with no destinations, Escape is the only way out.
std::optional<int> choose_destination(const GameScreen& screen, bool detectives_turn,
                                      const std::vector<int>& destinations,
                                      const DestinationMarks& destination_marks) {
  Surface& s = screen.surface;
  clear_strip(s);
  draw_display_buttons(screen, detectives_turn);

  // Escape (27) takes index 0, the display buttons 1 to 4, and the stations start at 5.
  std::vector<Zone> zones{KeyZone{27}};
  append_display_zones(zones);
  const std::size_t first_station = zones.size();
  for (const int station : destinations) {
    const Point p = screen.board.station_coords[static_cast<std::size_t>(station)];
    zones.emplace_back(CircleZone{p.x, p.y, station_click_radius});
  }
  std::optional<int> result;
  for (;;) {
    const std::size_t hit = wait_zone(s, zones);
    if (hit == 0) break;
    if (hit >= first_station) {
      // Looks up the zone's centre, not the click, so a click a few pixels off still yields the
      // station's own point.
      const auto& zone = std::get<CircleZone>(zones[hit]);
      result = station_at_coords(screen.board, zone.x, zone.y);
      break;
    }
    // Skips the Escape zone: a hit of 3 gives 2, metro_switch.
    const int which = static_cast<int>(hit - 1);
    if (which == locations_switch) {
      if (detectives_turn) flip_display_switch(screen, which, false, destination_marks);
    } else {
      flip_display_switch(screen, which, !detectives_turn, destination_marks);
    }
  }
  clear_strip(s);
  return result;
}

// At least one entry of selectable must be true, as nothing but a click on such a detective's disc
// leaves the loop.
int choose_detective(const GameScreen& screen, const std::array<bool, detective_count>& selectable,
                     const DestinationMarks& destination_marks) {
  Surface& s = screen.surface;
  clear_strip(s);
  for (int d = 0; d < detective_count; ++d) {
    if (!selectable[static_cast<std::size_t>(d)]) continue;
    // The place depends on the detective's number alone, so discs do not close up: detective 2 is
    // at x = 130 even if 0 and 1 are missing.
    const CircleZone disc = detective_disc_zone(d);
    set_color(s, screen.game.detectives[static_cast<std::size_t>(d)].colour);
    fill_circle(s, disc.x, disc.y, disc.r);
  }
  draw_display_buttons(screen, true);
  show_prompt(
      s,
      "Choisissez le détective humain qui va à présent se déplacer en cliquant sur sa couleur sous la "
      "carte."_l1);

  std::vector<Zone> zones;
  append_display_zones(zones);
  // Every detective gets a zone so that the index maps straight to a number: a hit of 6 less the 4
  // display zones is detective 2. Those not selectable are refused after the hit.
  for (int d = 0; d < detective_count; ++d) zones.emplace_back(detective_disc_zone(d));
  for (;;) {
    const std::size_t hit = wait_zone(s, zones);
    if (hit < display_zones.size()) {
      flip_display_switch(screen, static_cast<int>(hit), false, destination_marks);
      continue;
    }
    const int d = static_cast<int>(hit - display_zones.size());
    if (!selectable[static_cast<std::size_t>(d)]) continue;
    clear_strip(s);
    return d;
  }
}

}  // namespace vaurel
