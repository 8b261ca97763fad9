/*
 * Turns the server's text messages into views, draws them and sends back this device's choices as
 * JSON. play_remote_game loops: next_view yields the newest view, draw_view copies its game into
 * the table, and a step function asks the player and returns one move. The device does not play
 * the move on its own copy of the game; a later view brings the result. A message that arrives
 * during a choice throws MessageArrived, which drops that choice.
 */
#include "flow/remote_game.h"

#include <charconv>
#include <stdexcept>

#include "flow/detective_move.h"
#include "flow/fugitive_turn.h"
#include "flow/start_up.h"
#include "ui/control_panel.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/route_view.h"
#include "ui/status_panel.h"

namespace vaurel {

namespace {

// keyword points into the message text, so a Line may be used only while that text lives.
struct Line {
  std::string_view keyword;
  std::vector<int> numbers;
};

[[noreturn]] void not_a_view(std::string_view why) {
  throw std::invalid_argument("not a view of the server: " + std::string(why));
}

// Splits at single spaces: "tour 1" gives the keyword tour and the number 1, and a line without a
// space is all keyword. A doubled or trailing space makes an empty word, which is refused as no
// number.
Line read_line(std::string_view text) {
  Line line;
  std::size_t at = text.find(' ');
  line.keyword = text.substr(0, at);
  while (at != std::string_view::npos) {
    const std::size_t start = at + 1;
    at = text.find(' ', start);
    const std::string_view word = text.substr(start, at == std::string_view::npos ? at : at - start);
    int n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    // from_chars stops at the first character that is not a digit, so 3x would pass as 3 without
    // the check of the end. A number too large for int comes back as an error.
    if (error != std::errc{} || end != word.data() + word.size()) not_a_view(word);
    line.numbers.push_back(n);
  }
  return line;
}

// Must come before a branch reads fixed positions of the numbers, since indexing does not check
// their count.
void expect_count(const Line& line, std::size_t least, std::size_t most) {
  if (line.numbers.size() < least || line.numbers.size() > most) not_a_view(line.keyword);
}

// Station 0 passes too; it is also the value the view holds for an unknown fugitive.
int station_of(int n) {
  if (n < 0 || n >= station_count) not_a_view("station");
  return n;
}

int ticket_of(int n) {
  if (n < metro || n > black_ticket) not_a_view("ticket");
  return n;
}

int detective_of(int n) {
  if (n < 0 || n >= detective_count) not_a_view("detective");
  return n;
}

// first skips the leading numbers that are not stations: 1 for dest_vaurel, 2 for dest_detective.
std::vector<int> stations_from(const Line& line, std::size_t first) {
  std::vector<int> stations;
  for (std::size_t i = first; i < line.numbers.size(); ++i) stations.push_back(station_of(line.numbers[i]));
  return stations;
}

}  // namespace

// Cuts the text into lines, then fills the view line by line. Order matters where one line builds
// on another: trajet before its etape lines, joue_vaurel before dest_vaurel, joue_detective before
// its dest_detective; otherwise the text is refused, as it is for an unknown keyword.
std::optional<RemoteView> read_remote_view(std::string_view compact) {
  std::vector<Line> lines;
  while (!compact.empty()) {
    const std::size_t end = compact.find('\n');
    lines.push_back(read_line(compact.substr(0, end)));
    // A newline at the very end leaves nothing and ends the loop; a blank line inside a view
    // becomes an empty keyword and is refused.
    compact = end == std::string_view::npos ? std::string_view{} : compact.substr(end + 1);
  }
  if (lines.empty()) not_a_view("empty");
  if (lines.front().keyword == "refus") return std::nullopt;
  if (lines.front().keyword != "vue") not_a_view(lines.front().keyword);

  RemoteView v;
  GameState& g = v.game;
  // Both lists start empty so that they hold only what the lieux lines add.
  g.possible_locations.clear();
  g.location_classes.clear();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const std::vector<int>& n = l.numbers;
    if (l.keyword == "sieges") {
      expect_count(l, 6, 6);
      v.holds_fugitive = n[0] != 0;
      for (int d = 0; d < detective_count; ++d) v.holds_detectives[d] = n[d + 1] != 0;
    } else if (l.keyword == "options") {
      expect_count(l, 3, 3);
      g.black_tickets_enabled = n[0] != 0;
      g.limited_tickets = n[1] != 0;
      g.fugitive_is_human = n[2] != 0;
    } else if (l.keyword == "tour") {
      expect_count(l, 1, 1);
      // Checked before the cast, so that turn holds one of the three values of RemoteTurn.
      if (n[0] < 0 || n[0] > 2) not_a_view("tour");
      v.turn = static_cast<RemoteTurn>(n[0]);
    } else if (l.keyword == "coups") {
      expect_count(l, 1, 1);
      g.moves_made = n[0];
    } else if (l.keyword == "vaurel") {
      expect_count(l, 5, 6);
      g.fugitive.metro_tickets = n[0];
      g.fugitive.bus_tickets = n[1];
      g.fugitive.taxi_tickets = n[2];
      g.fugitive.black_tickets = n[3];
      g.fugitive.double_moves = n[4];
      // Unknown to this device: no station, which no drawing shows.
      g.fugitive.station = n.size() == 6 ? station_of(n[5]) : 0;
    } else if (l.keyword == "detective") {
      // Two numbers are enough for an absent detective; a present one must bring all six, checked
      // again below before his station and tickets are read. A kind other than 1 or 2 counts as
      // absent.
      expect_count(l, 2, 6);
      DetectiveRecord& d = g.detectives[detective_of(n[0])];
      d.kind = n[1] == 1 ? human : n[1] == 2 ? computer : absent;
      if (d.kind != absent) {
        expect_count(l, 6, 6);
        d.station = station_of(n[2]);
        d.metro_tickets = n[3];
        d.bus_tickets = n[4];
        d.taxi_tickets = n[5];
      }
    } else if (l.keyword == "lieux") {
      if (n.size() % 2 != 0) not_a_view("lieux");
      for (std::size_t k = 0; k < n.size(); k += 2) {
        // station_of refuses a bad station here, before the next line uses the same number
        // unchecked.
        g.location_classes.push_back(LocationClass{station_of(n[k]), n[k + 1]});
        g.possible_locations.push_back(Location{n[k], 1});
      }
    } else if (l.keyword == "tickets") {
      std::vector<int> kinds;
      for (int k : n) kinds.push_back(ticket_of(k));
      v.tickets_used.push_back(kinds);
    } else if (l.keyword == "a_jouer") {
      for (int d : n) v.detectives_to_play.push_back(detective_of(d));
    } else if (l.keyword == "marque") {
      expect_count(l, 2, 2);
      v.marks[detective_of(n[0])] = station_of(n[1]);
    } else if (l.keyword == "fin") {
      expect_count(l, 3, 3);
      v.end = RemoteEnd{n[0], detective_of(n[1]), station_of(n[2])};
    } else if (l.keyword == "trajet") {
      expect_count(l, 7, 7);
      // emplace starts a new route, so a second trajet would drop the steps read so far.
      FugitiveRoute& r = v.route.emplace();
      r.first_move = n[0];
      r.start = station_of(n[1]);
      for (int d = 0; d < detective_count; ++d) r.start_detectives[d] = station_of(n[2 + d]);
    } else if (l.keyword == "etape") {
      expect_count(l, 9, 9);
      // A step needs a route to join, and the route has a fixed capacity, items.size(): one step
      // more is refused.
      if (!v.route || v.route->steps.size() == v.route->steps.items.size() || n[3] < 0 || n[3] > 2)
        not_a_view("etape");
      // Any negative ticket is stored as -1, the mark of a pass; the others must be 0 to 3.
      RouteStep step{n[0], station_of(n[1]), n[2] < 0 ? -1 : ticket_of(n[2]), n[3], {}};
      for (int d = 0; d < detective_count; ++d) step.detectives[d] = station_of(n[4 + d]);
      v.route->steps.push_back(step);
    } else if (l.keyword == "joue_vaurel") {
      expect_count(l, 6, 6);
      RemoteFugitiveTurn& f = v.fugitive_turn.emplace();
      f.from = station_of(n[0]);
      f.must_pass = n[1] != 0;
      f.double_possible = n[2] != 0;
      f.double_forced = n[3] != 0;
      f.double_in_progress = n[4] != 0;
      f.legs_played = n[5];
    } else if (l.keyword == "dest_vaurel") {
      expect_count(l, 1, 400);
      if (!v.fugitive_turn) not_a_view("dest_vaurel");
      // A ticket without such a line keeps an empty list, and a second line for the same ticket
      // replaces the first.
      v.fugitive_turn->destinations[ticket_of(n[0])] = stations_from(l, 1);
    } else if (l.keyword == "attente") {
      expect_count(l, 0, 0);
      v.awaiting_devices = true;
    } else if (l.keyword == "calcul") {
      // The number of seconds must be there but is not kept.
      expect_count(l, 1, 1);
      v.computer_thinking = true;
    } else if (l.keyword == "joue_detective") {
      expect_count(l, 1, 1);
      v.detective_turns.push_back(RemoteDetectiveTurn{detective_of(n[0]), {}});
    } else if (l.keyword == "dest_detective") {
      expect_count(l, 2, 400);
      // The detective's number has no range check here: it must match one that joue_detective
      // announced, which was checked then.
      bool found = false;
      for (RemoteDetectiveTurn& t : v.detective_turns) {
        if (t.detective != n[0]) continue;
        t.destinations[ticket_of(n[1])] = stations_from(l, 2);
        found = true;
      }
      if (!found) not_a_view("dest_detective");
    } else {
      not_a_view(l.keyword);
    }
  }
  return v;
}

// The order of the tests decides: missing devices come first, then the computer's thinking, then
// the fugitive's turn. Among the detectives to play, the first one held elsewhere is named: with 1
// and 3 to play and 1 held here, it is 3.
std::string remote_waiting_text(const RemoteView& v) {
  if (v.awaiting_devices) return std::string("En attente des joueurs invités..."_l1);
  if (v.computer_thinking) return std::string("Calcul en cours... Veuillez patienter..."_l1);
  if (v.turn == RemoteTurn::fugitive) return std::string("Au tour du vaurel..."_l1);
  for (int d : v.detectives_to_play) {
    if (!v.holds_detectives[d]) {
      return std::string("Au tour du détective "_l1) +
             std::string(detective_name(v.game.detectives[d].colour)) + "...";
    }
  }
  return std::string("Au tour des détectives..."_l1);
}

namespace {

// player goes in as it stands, so a text must bring its own quotes and a detective's number none.
// Station 40 with ticket 1 ends the message with "station":40,"ticket":"bus"}.
std::string move_json(const std::string& player, std::string_view action, int station = -1, int ticket = -1) {
  std::string json =
      R"({"v":1,"type":"jouer","joueur":)" + player + R"(,"action":")" + std::string(action) + '"';
  // A negative station marks an action without a move, such as passer; station 0 is still written.
  // With a station, ticket must be 0 to 3, as it indexes the names.
  if (station >= 0) {
    constexpr std::array<std::string_view, 4> names = {"metro", "bus", "taxi", "black"};
    json += R"(,"station":)" + std::to_string(station) + R"(,"ticket":")" + std::string(names[ticket]) + '"';
  }
  return json + "}";
}

void wait_after(Table& t, std::string_view prompt) {
  show_prompt(t.surface, prompt);
  wait_click(t.surface);
}

// The fugitive's one step of his turn, asked as on the single screen: the JSON to send.
std::string fugitive_step(Table& t, const RemoteView& v) {
  // Needs fugitive_turn to be set. Each call answers with one step only, so a double move takes
  // several views: the announcement, then each leg.
  const RemoteFugitiveTurn& f = *v.fugitive_turn;
  const std::string player = R"("vaurel")";
  if (f.must_pass) {
    wait_after(t, "Vous ne pouvez pas partir de cette case.\nCliquez pour continuer."_l1);
    return move_json(player, "passer");
  }
  // Once the double move is in progress it is not announced again; its legs are asked for below.
  if (f.double_forced && !f.double_in_progress) {
    wait_after(
        t,
        "Vaurel : la fin de partie approche, vous devez réaliser un coup double. Cliquez pour continuer."_l1);
    return move_json(player, "coup_double");
  }
  const FugitiveTicketStep step = !f.double_in_progress ? FugitiveTicketStep::single
                                  : f.legs_played == 0  ? FugitiveTicketStep::first_of_double
                                                        : FugitiveTicketStep::second_of_double;
  // Escape at the destination gives no station, and the ticket is asked for again.
  for (;;) {
    show_prompt(t.surface, fugitive_ticket_prompt(step));
    const TicketChoice choice = choose_ticket(game_screen(t), Player::fugitive(), f.from, v.marks,
                                              step == FugitiveTicketStep::single && f.double_possible);
    if (choice.double_move) return move_json(player, "coup_double");
    show_prompt(t.surface, fugitive_destination_prompt(choice.kind));
    const std::optional<int> station =
        choose_destination(game_screen(t), false, f.destinations[choice.kind], v.marks);
    if (station) return move_json(player, "deplacer", *station, choice.kind);
  }
}

// Needs at least one entry in detective_turns, as it takes the front one first. With a single
// entry the player is not asked which detective moves.
std::string detective_step(Table& t, const RemoteView& v) {
  for (;;) {
    // Set again on each pass, so that after Escape the player may also pick another detective.
    const RemoteDetectiveTurn* turn = &v.detective_turns.front();
    if (v.detective_turns.size() >= 2) {
      std::array<bool, detective_count> selectable{};
      for (const RemoteDetectiveTurn& d : v.detective_turns) selectable[d.detective] = true;
      const int chosen = choose_detective(game_screen(t), selectable, v.marks);
      for (const RemoteDetectiveTurn& d : v.detective_turns)
        if (d.detective == chosen) turn = &d;
    }
    const int d = turn->detective;
    const std::string name(detective_name(t.game.detectives[d].colour));
    const int from = t.game.detectives[d].station;
    show_prompt(t.surface, detective_ticket_prompt(name));
    const int kind = choose_ticket(game_screen(t), Player::detective_number(d), from, v.marks, false).kind;
    show_prompt(t.surface, detective_destination_prompt(name, kind));
    // The destinations come from the server's view, where the single-screen game works them out
    // from the board.
    const std::optional<int> station =
        choose_destination(game_screen(t), true, turn->destinations[kind], v.marks);
    if (station) return move_json(std::to_string(d), "deplacer", *station, kind);
  }
}

// Call only when v.end is set. An outcome other than 0 and 1 reads as the fugitive's win.
std::string end_text(const RemoteView& v) {
  const RemoteEnd& e = *v.end;
  if (e.outcome == 0) return detective_found_text(v.game.detectives[e.detective]);
  if (e.outcome == 1) return fugitive_walked_onto_text(v.game.detectives[e.detective]);
  return fugitive_won_text();
}

// The newest view among those waiting: older ones were overtaken while this device chose.
RemoteView next_view(Platform& platform, std::optional<RemoteView>& last) {
  // Takes in the waiting messages in turn: of three views, only the third is returned. When only a
  // refusal came and no view is held yet, the loop asks for another message.
  for (;;) {
    std::optional<std::string> message = platform.next_message(true);
    while (message) {
      // A refused move leaves the game as it was: its last view asks again.
      if (std::optional<RemoteView> view = read_remote_view(*message)) last = std::move(view);
      message = platform.next_message(false);
    }
    if (last) return *last;
  }
}

void draw_view(Table& t, const RemoteView& v) {
  // The whole game is replaced, so that the choosers called afterwards on this table work from the
  // view's game.
  t.game = v.game;
  // The vaurel line may leave out his station, so at the end it is taken from the fin line before
  // the board is drawn with him on it.
  if (v.end) t.game.fugitive.station = v.end->fugitive_station;
  draw_board(game_screen(t), v.holds_fugitive || v.end.has_value(), v.marks);
  draw_status_panel(t.surface, t.game);
  if (v.tickets_used.empty()) {
    show_play_start_report(t.surface, t.game);
  } else {
    show_move_report(t.surface, t.game, v.tickets_used.back());
  }
}

}  // namespace

// The loop has no exit of its own; only an exception other than MessageArrived leaves it.
void play_remote_game(Table& t) {
  Platform& platform = *t.surface.platform;
  clear_surface(t.surface);
  t.display = fresh_display;
  show_prompt(t.surface, "Connexion au serveur..."_l1);
  present(t.surface);
  // From here a message may break off a wait by throwing MessageArrived, so waits for the player
  // belong inside the try below.
  t.surface.messages_interrupt = true;
  std::optional<RemoteView> last;
  for (;;) {
    const RemoteView v = next_view(platform, last);
    try {
      draw_view(t, v);
      // The order of the branches matters: the end goes before everything, and missing devices go
      // before the turns, so that a turn listed in such a view is not played.
      if (v.end) {
        show_prompt(t.surface, end_text(v));
        present(t.surface);
        // Nothing comes after the end but the next game, which the page asks for: the route may be
        // looked at as often as the players like until then.
        while (v.route) {
          // v.route does not change during the loop, so only an exception, such as MessageArrived
          // for the next game, leads out of it.
          if (!offer_route(t.surface)) continue;
          show_route(RouteScreen{t.surface, t.board, t.pictures, *v.route, t.game.detectives},
                     RouteExit::to_end_of_game);
          // The route screen has taken the place of the game screen, so the view and its end text
          // are drawn again.
          draw_view(t, v);
          show_prompt(t.surface, end_text(v));
        }
      } else if (v.awaiting_devices) {
        show_prompt(t.surface, remote_waiting_text(v));
        present(t.surface);
      } else if (v.fugitive_turn) {
        // Nothing is redrawn after sending: the loop goes back to next_view for the server's
        // answer, be it a new view or a refusal.
        platform.send(fugitive_step(t, v));
      } else if (!v.detective_turns.empty()) {
        platform.send(detective_step(t, v));
      } else {
        show_prompt(t.surface, remote_waiting_text(v));
        present(t.surface);
      }
    } catch (const MessageArrived&) {
      // Another device moved meanwhile (or the server came back): the choice starts again on the
      // newer view.
    }
  }
}

// play_remote_game does not return, so QuitRequested is the ordinary way out: it closes the window
// and the result is 0.
int start_remote_game(Surface& s, const BoardGraph& board, GameState& game, SaveSlots& save_slots,
                      Random& random) {
  try {
    open_game_window(s, game_window_width, game_window_height, game_window_position.x,
                     game_window_position.y);
    const Pictures pictures = make_pictures(board);
    Table table{s, board, game, random, pictures, save_slots};
    set_title(s, "Le vaurel"_l1);
    play_remote_game(table);
  } catch (const QuitRequested&) {
    close_window(s);
  }
  return 0;
}

}  // namespace vaurel
