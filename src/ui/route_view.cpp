/*
 * Replays the fugitive's route on the game screen, one step at a time. A step counts the moves
 * already made: 0 is the start and n the state after steps[n - 1]. The viewing loop holds the
 * step, and each change redraws map, legend, report and buttons from the route record, so nothing
 * on screen has to be undone. A separate offer, shown in the strip under the map, asks whether the
 * player wants to see the route.
 */
#include "ui/route_view.h"

#include <algorithm>
#include <cstdint>

#include "model/rules.h"
#include "ui/board_view.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

constexpr unsigned char escape_key = 27;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t unavailable_colour = 0xA0A0A0;
constexpr int leg_width = 6;
// Four more than the leg's width, which leaves two white pixels on either side of it.
constexpr int halo_width = 10;
constexpr int dash_length = 10;
constexpr int label_height = 15;

// The map's right, bottom and top pixels, where the labels must stay.
constexpr int map_right = board_corner.x + 699;
// Surface y counts upwards, so the corner's own y is the map's lowest row and the top lies 528
// above it, for 529 rows.
constexpr int map_bottom = board_corner.y;
constexpr int map_top = board_corner.y + 528;

// Clamps a step to the recorded ones, so a step past the end stands for the final state. The
// functions that read the route by step go through here before indexing.
std::size_t last_step(const FugitiveRoute& route, std::size_t step) {
  return std::min(step, route.steps.size());
}

// station is an index from 0, one less than the number painted on the marker.
Point station_point(const BoardGraph& board, int station) {
  return board.station_coords[static_cast<std::size_t>(station)];
}

std::uint32_t ticket_colour(int ticket) {
  switch (ticket) {
    case metro:
      return metro_colour;
    case bus:
      return bus_colour;
    case taxi:
      return taxi_colour;
    // The black ticket lands here, as does any value without a colour of its own.
    default:
      return black;
  }
}

void stroke(Surface& s, Point a, Point b) {
  move_to(s, a.x, a.y);
  line_to(s, b.x, b.y);
}

// A leg of a double move is dashed: its ticket's colour broken by the white halo under it.
void draw_leg(Surface& s, Point a, Point b, int ticket, bool dashed) {
  set_line_width(s, leg_width);
  set_color(s, ticket_colour(ticket));
  if (!dashed) {
    stroke(s, a, b);
    return;
  }
  const int dx = b.x - a.x;
  const int dy = b.y - a.y;
  // Counts up to the distance rounded up to a whole pixel, keeping the drawing in integers.
  int length = 0;
  while (length * length < dx * dx + dy * dy) ++length;
  // A length of 45 gives 4 | 1 = 5 pieces of 9 pixels. The coloured ones, trimmed, run 0 to 6, 21
  // to 24 and 39 to 45. Below a length of 20 there is one piece, so a very short leg is drawn
  // whole.
  const int pieces = std::max(1, length / dash_length) | 1;  // odd: both ends in colour
  // The brush is round: each dash is drawn short by its radius at both ends, so gaps are as long as dashes.
  const int trim = leg_width / 2;
  for (int i = 0; i < pieces; i += 2) {
    const int from = length * i / pieces + (i == 0 ? 0 : trim);
    const int to = length * (i + 1) / pieces - (i + 1 == pieces ? 0 : trim);
    // Two equal points give length 0 and end here, before the divisions by length.
    if (to <= from) continue;
    stroke(s, Point{a.x + dx * from / length, a.y + dy * from / length},
           Point{a.x + dx * to / length, a.y + dy * to / length});
  }
}

void draw_legs(const RouteScreen& screen, std::size_t shown) {
  Surface& s = screen.surface;
  const FugitiveRoute& route = screen.route;
  // Every halo first, so that a later leg's halo never cuts an earlier leg.
  for (int pass = 0; pass < 2; ++pass) {
    // Restarted in each pass, as both passes walk the same chain of stations from the start.
    int from = route.start;
    for (std::size_t i = 0; i < shown; ++i) {
      const RouteStep& step = route.steps[i];
      // A blocked turn, with a negative ticket, has no leg to draw, nor has a step that stays at
      // its station.
      if (step.ticket >= 0 && step.station != from) {
        const Point a = station_point(screen.board, from);
        const Point b = station_point(screen.board, step.station);
        if (pass == 0) {
          set_line_width(s, halo_width);
          set_color(s, white);
          stroke(s, a, b);
        } else {
          draw_leg(s, a, b, step.ticket, step.double_leg != 0);
        }
      }
      from = step.station;
    }
  }
}

// A white box outlined in black, or black for a showing, holding the text; returns its width.
int draw_label_box(Surface& s, int x, int y, std::string_view text, bool inverted) {
  // Two pixels of margin on each side of the text. Callers place the next box from the returned
  // width.
  const int w = text_size(s, text).width + 4;
  set_line_width(s, 1);
  set_color(s, inverted ? black : white);
  fill_rectangle(s, x, y, w, label_height);
  set_color(s, black);
  draw_rectangle(s, x, y, w, label_height);
  set_color(s, inverted ? white : black);
  move_to(s, x + 2, y + 1);
  draw_text(s, text);
  return w;
}

// "départ", or the move's number.
struct LabelText {
  char text[8] = {};
  std::size_t length = 0;
  // Points into this object, so it must not outlive it. A temporary lasts until the end of the
  // full expression, long enough for a drawing call that takes its view directly.
  std::string_view view() const { return {text, length}; }
};
LabelText label_text(const RouteLabel& l) {
  LabelText t;
  if (l.move == 0) {
    const std::string_view start = "départ"_l1;
    t.length = start.copy(t.text, sizeof t.text);
  } else {
    // Written by hand for moves up to 99: 24 gives '2' then '4', and 7 gives a single digit.
    if (l.move >= 10) t.text[t.length++] = static_cast<char>('0' + l.move / 10 % 10);
    t.text[t.length++] = static_cast<char>('0' + l.move % 10);
  }
  return t;
}

// The labels of one station side by side, neighbours sharing their outline, to its upper right, or to its
// left near the map's right edge.
void draw_station_labels(const RouteScreen& screen, const std::vector<RouteLabel>& labels, int station) {
  Surface& s = screen.surface;
  int total = 0;
  for (const RouteLabel& l : labels) {
    // A box is its text plus 4 wide but overlaps its neighbour by one pixel, hence plus 3. This
    // must agree with the advance in the drawing loop below, or the test at the right edge goes
    // wrong.
    if (l.station == station) total += text_size(s, label_text(l).view()).width + 3;
  }
  const Point p = station_point(screen.board, station);
  int x = p.x + 8;
  if (x + total > map_right) x = p.x - 8 - total;
  // y is the lower edge of the box, so its height is taken off the top limit.
  const int y = std::clamp(p.y + 5, map_bottom, map_top - label_height);
  for (const RouteLabel& l : labels) {
    if (l.station == station) x += draw_label_box(s, x, y, label_text(l).view(), l.showing) - 1;
  }
}

void draw_route_map(const RouteScreen& screen, std::size_t shown) {
  Surface& s = screen.surface;
  draw_picture(s, screen.pictures.board, board_corner.x, board_corner.y);
  draw_legs(screen, shown);

  // Labels go over the legs and pawns over both; a station passed more than once has several
  // labels, which are drawn together as one row.
  const std::vector<RouteLabel> labels = route_labels(screen.route, shown);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Each station once, where it first comes.
    bool earlier = false;
    for (std::size_t j = 0; j < i; ++j) earlier = earlier || labels[j].station == labels[i].station;
    if (!earlier) draw_station_labels(screen, labels, labels[i].station);
  }

  const std::array<int, detective_count> stood = route_detectives(screen.route, shown);
  // The index d links a player's record to the position held in the route, so absent detectives
  // are skipped without closing the gap.
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& detective = screen.detectives[static_cast<std::size_t>(d)];
    if (detective.kind != absent)
      draw_pawn(s, screen.board, detective.colour, stood[static_cast<std::size_t>(d)]);
  }
  // Drawn last, so the fugitive's pawn lies on top wherever pawns overlap.
  draw_pawn(s, screen.board, fugitive_colour, route_station(screen.route, shown));
}

// Needed before new text, since drawing text does not wipe what the previous step left in the box.
void clear_box(Surface& s, const TextBox& box) {
  set_color(s, white);
  fill_rectangle(s, box.x, box.y, box.width, box.height);
}

// The legend's lines: a sample leg (a ticket, dashed or not) or a sample label, and what it means.
struct LegendLine {
  int ticket;  // -1: a label
  bool dashed_or_showing;
  std::string_view text;
};

void draw_legend(const RouteScreen& screen) {
  Surface& s = screen.surface;
  clear_box(s, status_panel_box);
  const int left = status_panel_box.x;
  int y = status_panel_box.first_line_y;
  set_color(s, black);
  move_to(s, left, y);
  draw_text(s, screen.route.first_move == 0 ? "Trajet du vaurel"_l1 : "Trajet depuis le chargement"_l1);
  // The dashed taxi line stands for double moves with any ticket. In the last two entries the flag
  // selects the inverted label instead of dashes.
  const LegendLine lines[] = {{metro, false, "en métro"_l1},
                              {bus, false, "en bus"_l1},
                              {taxi, false, "en taxi"_l1},
                              {black_ticket, false, "avec un black ticket"_l1},
                              {taxi, true, "coup double (en pointillé)"_l1},
                              {-1, false, "coup qui l'y a mené"_l1},
                              {-1, true, "apparition du vaurel"_l1}};
  y -= 8;
  for (const LegendLine& line : lines) {
    y -= 22;
    const Point a{left + 4, y + 6};
    if (line.ticket >= 0) {
      set_line_width(s, halo_width);
      set_color(s, white);
      stroke(s, Point{a.x - 2, a.y}, Point{a.x + 32, a.y});
      // Dashed, the 30-pixel sample makes three pieces, coloured from 0 to 7 and from 23 to 30.
      draw_leg(s, a, Point{a.x + 30, a.y}, line.ticket, line.dashed_or_showing);
    } else {
      draw_label_box(s, a.x + 8, y - 1, line.dashed_or_showing ? "8" : "5", line.dashed_or_showing);
    }
    set_color(s, black);
    move_to(s, left + 44, y);
    draw_text(s, line.text);
  }
  draw_text_box(s, Alignment::left, left, left + status_panel_box.width, y - 30,
                "Les pions montrent où se tenaient le vaurel et les détectives à ce coup."_l1, 4);
}

// available changes the look alone. A greyed button's zone can still be hit, and the waiting loop
// must cope with it.
void draw_text_button(Surface& s, const RectZone& zone, std::string_view text, bool available) {
  set_line_width(s, 1);
  set_color(s, white);
  fill_rectangle(s, zone.x, zone.y, zone.width, zone.height);
  set_color(s, available ? black : unavailable_colour);
  draw_rectangle(s, zone.x, zone.y, zone.width, zone.height);
  draw_aligned_line(s, Alignment::centred, zone.x, zone.x + zone.width, zone.y + (zone.height - 13) / 2,
                    text);
}

void clear_strip(Surface& s) {
  set_color(s, white);
  fill_rectangle(s, 10, 10, 701, 46);
}

}  // namespace

std::vector<RouteLabel> route_labels(const FugitiveRoute& route, std::size_t step) {
  // The start is move 0, so the list holds one entry more than the steps shown and is not empty
  // even at step 0. A blocked turn adds another label at the same station.
  std::vector<RouteLabel> labels = {RouteLabel{route.start, 0, false}};
  for (std::size_t i = 0; i < last_step(route, step); ++i) {
    const RouteStep& s = route.steps[i];
    labels.push_back(RouteLabel{s.station, s.move, is_reveal_turn(s.move)});
  }
  return labels;
}

int route_station(const FugitiveRoute& route, std::size_t step) {
  const std::size_t n = last_step(route, step);
  return n == 0 ? route.start : route.steps[n - 1].station;
}

std::array<int, detective_count> route_detectives(const FugitiveRoute& route, std::size_t step) {
  const std::size_t n = last_step(route, step);
  // Each step stores the positions of all detectives, so none have to be worked out from earlier
  // steps.
  return n == 0 ? route.start_detectives : route.steps[n - 1].detectives;
}

std::string route_step_text(const FugitiveRoute& route, std::size_t step) {
  const std::size_t n = last_step(route, step);
  std::string text;
  if (n == 0) {
    // first_move is 0 when the route is known from the beginning; otherwise it names the move
    // after which the game was loaded.
    if (route.first_move == 0) return text.append("Départ du vaurel, avant son premier coup."_l1);
    return text.append("Partie chargée après le coup "_l1)
        .append(std::to_string(route.first_move))
        .append(" du vaurel : son trajet n'est connu qu'à partir d'ici."_l1);
  }
  const RouteStep& s = route.steps[n - 1];
  text.append("Coup ")
      .append(std::to_string(s.move))
      .append(" sur ")
      .append(std::to_string(route.steps.back().move));
  // n is at least 1 here, so the call to back() above had a step to read. The total it gives is
  // the last step's move number, which can differ from the count of steps after a loaded game.
  if (s.ticket < 0) {
    text.append(" : bloqué, le vaurel passe son tour."_l1);
  } else {
    text.append(" : ").append(move_phrase(s.ticket));
    if (s.double_leg == 1) text.append(", premier coup d'un coup double"_l1);
    if (s.double_leg == 2) text.append(", deuxième coup d'un coup double"_l1);
    text.append(".");
  }
  // Tested apart from the ticket, so a blocked turn on a reveal move is announced too.
  if (is_reveal_turn(s.move)) text.append(" Apparition du vaurel.");
  return text;
}

void draw_route(const RouteScreen& screen, std::size_t step, RouteExit exit) {
  Surface& s = screen.surface;
  const std::size_t n = last_step(screen.route, step);
  // The map is repainted whole, which removes the legs, labels and pawns of the step shown before.
  draw_route_map(screen, n);
  draw_legend(screen);

  clear_box(s, move_report_box);
  set_color(s, black);
  draw_text_box(s, Alignment::left, move_report_box.x, move_report_box.x + move_report_box.width,
                move_report_box.first_line_y, route_step_text(screen.route, n), move_report_box.max_lines);
  const bool to_menu = exit == RouteExit::to_menu;
  show_prompt(s, to_menu ? "Flèches gauche et droite, ou boutons sous la carte : coup précédent ou suivant.\n"
                           "Echap ou « Revenir au menu » : quitter le trajet."_l1
                         : "Flèches gauche et droite, ou boutons sous la carte : coup précédent ou suivant.\n"
                           "Echap ou « Revenir à la partie » : quitter le trajet."_l1);
  clear_strip(s);
  // The greying follows the same limits that show_route applies when a button is pressed.
  draw_text_button(s, route_back_zone, "< Coup précédent"_l1, n > 0);
  draw_text_button(s, route_forward_zone, "Coup suivant >"_l1, n < screen.route.steps.size());
  draw_text_button(s, route_out_zone, to_menu ? "Revenir au menu"_l1 : "Revenir à la partie"_l1, true);
}

bool offer_route(Surface& s) {
  clear_strip(s);
  draw_text_button(s, route_offer_zone, "Voir le trajet du vaurel"_l1, true);
  // wait_zone returns the index of the zone hit: 0 to 2 accept, by button or by T in either case.
  // The last zone covers the whole surface, so a press elsewhere declines.
  const std::vector<Zone> zones = {route_offer_zone, KeyZone{'T'}, KeyZone{'t'},
                                   RectZone{0, 0, surface_width(s), surface_height(s)}};
  const bool taken = wait_zone(s, zones) < 3;
  // When the offer is taken the button may stay, as draw_route clears the strip itself.
  if (!taken) clear_strip(s);
  return taken;
}

void show_route(const RouteScreen& screen, RouteExit exit) {
  // Opens on the complete route, from which the player steps back.
  std::size_t step = screen.route.steps.size();
  // Kept in pairs of button and key: 0 and 1 go back, 2 and 3 forward, 4 and 5 leave. The
  // comparisons below depend on this order.
  const std::vector<Zone> zones = {route_back_zone,          KeyZone{left_arrow_key}, route_forward_zone,
                                   KeyZone{right_arrow_key}, route_out_zone,          KeyZone{escape_key}};
  for (;;) {
    draw_route(screen, step, exit);
    const std::size_t hit = wait_zone(screen.surface, zones);
    if (hit >= 4) return;
    if (hit < 2) {
      // At either end the press changes nothing and the same step is drawn again; the check also
      // keeps the unsigned step from wrapping below 0.
      if (step > 0) --step;
    } else if (step < screen.route.steps.size()) {
      ++step;
    }
  }
}

}  // namespace vaurel
