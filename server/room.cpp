#include "server/room.h"

#include <utility>

#include "engine/deal.h"
#include "model/rules.h"
#include "ui/status_panel.h"

namespace vaurel::server {

bool Seats::any() const {
  bool any = fugitive;
  for (bool d : detectives) any = any || d;
  return any;
}

Seats all_seats() {
  Seats s;
  s.fugitive = true;
  s.detectives.fill(true);
  return s;
}

std::optional<std::string> check_devices(const GameConfiguration& configuration,
                                         const std::vector<Seats>& devices) {
  if (devices.empty()) return "Il faut au moins l'appareil qui crée la salle.";
  bool fugitive_held = false;
  std::array<bool, detective_count> held{};
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const Seats& s = devices[i];
    bool any_detective = false;
    for (bool d : s.detectives) any_detective = any_detective || d;
    // The detectives would have to look away at every turn of the fugitive.
    if (s.fugitive && any_detective) {
      return "Un même appareil ne peut pas tenir le vaurel et des détectives : le vaurel joue sur son propre "
             "appareil.";
    }
    if (i > 0 && !s.any()) return "Un appareil invité doit tenir au moins un rôle.";
    if (s.fugitive) {
      if (!configuration.fugitive_is_human) return "Le vaurel est joué par l'ordinateur.";
      if (fugitive_held) return "Le vaurel est donné à deux appareils.";
      fugitive_held = true;
    }
    for (int d = 0; d < detective_count; ++d) {
      if (!s.detectives[d]) continue;
      if (configuration.detective_kinds[d] != human) return "Ce détective n'est pas joué par une personne.";
      if (held[d]) return "Un détective est donné à deux appareils.";
      held[d] = true;
    }
  }
  if (configuration.fugitive_is_human && !fugitive_held) return "Aucun appareil ne tient le vaurel.";
  for (int d = 0; d < detective_count; ++d) {
    if (configuration.detective_kinds[d] == human && !held[d])
      return "Un détective humain n'a pas d'appareil.";
  }
  bool anyone = false;
  for (int kind : configuration.detective_kinds) anyone = anyone || kind != absent;
  if (!anyone) return "Il faut au moins un détective.";
  // As on the configuration screen: a game of the computer alone would be played whole, for nobody.
  bool person = configuration.fugitive_is_human;
  for (int kind : configuration.detective_kinds) person = person || kind == human;
  if (!person) return "Il faut au moins un personnage humain.";
  return std::nullopt;
}

namespace {

std::string end_text(const GameState& game, const Round& round) {
  switch (round.end) {
    case GameEnd::fugitive_on_detective:
      return fugitive_walked_onto_text(game.detectives[round.capturer]);
    case GameEnd::detective_found_fugitive:
      return detective_found_text(game.detectives[round.capturer]);
    case GameEnd::fugitive_won:
      return fugitive_won_text();
    case GameEnd::none:
      break;
  }
  return {};
}

// Takes what everyone may know from the game. Called only where nothing of it is hidden: at the start
// of the fugitive's turn, during the detectives' turn and at the end.
void publish(Room& room) {
  const GameState& game = room.game;
  PublicRecord& shown = room.shown;
  shown.stage = room.round.stage;
  shown.moves_made = game.moves_made;
  shown.fugitive_tickets = held_tickets(game, Player::fugitive());
  shown.double_moves = game.fugitive.double_moves;
  shown.detectives = game.detectives;
  shown.location_classes = game.location_classes;
  shown.status = status_panel_text(game);
  shown.humans.clear();
  shown.marks = JointMove{};
  if (room.round.stage == Stage::detectives) {
    shown.humans = room.pass.humans;
    if (!shown.humans.empty()) shown.marks = room.pass.plan;
  }
  if (room.round.stage == Stage::over) {
    shown.end = room.round.end;
    shown.capturer = room.round.capturer;
    shown.fugitive_station = game.fugitive.station;
    shown.end_text = end_text(game, room.round);
    shown.appearances.push_back(Appearance{0, game.fugitive.station});
  }
}

// Once the fugitive's turn is over: what the detectives learn of it.
void close_fugitive_turn(Room& room) {
  std::vector<int> kinds;
  for (const Move& leg : room.round.legs) kinds.push_back(leg.ticket);
  room.shown.tickets_used.push_back(kinds);
  if (room.round.legs.empty()) {
    if (is_reveal_turn(room.turn_start_moves + 1)) {
      room.shown.appearances.push_back(Appearance{room.turn_start_moves + 1, room.game.fugitive.station});
    }
  }
  for (std::size_t i = 0; i < room.round.legs.size(); ++i) {
    const int move = room.turn_start_moves + static_cast<int>(i) + 1;
    if (is_reveal_turn(move)) room.shown.appearances.push_back(Appearance{move, room.round.legs[i].station});
  }
  room.shown.report = move_report_text(room.game.moves_made, kinds);
}

// Plays the computer's roles until a person must play or the game is over, drawing from the room's
// generator exactly where the window's rounds draw, so that a seed replays the same game.
void advance(const BoardGraph& board, Room& room) {
  for (;;) {
    switch (room.round.stage) {
      case Stage::round_done:
        room.round = begin_round(room.game);
        room.turn_start_moves = room.game.moves_made;
        continue;
      case Stage::fugitive:
        if (room.game.fugitive_is_human) {
          if (room.round.legs.empty() && !room.round.double_move) publish(room);
          return;
        }
        require_accepted(play_fugitive_turn(board, room.game, room.round,
                                            computer_fugitive_choice(board, room.game, room.random)));
        close_fugitive_turn(room);
        continue;
      case Stage::detectives:
        room.pass = plan_detectives_pass(board, room.game, room.round, room.random);
        if (!room.pass.humans.empty()) {
          publish(room);
          return;
        }
        require_accepted(room.pass.computers_play
                             ? play_computer_detectives(board, room.game, room.round, room.pass.plan)
                             : finish_detectives_turn(room.game, room.round));
        continue;
      case Stage::over:
        publish(room);
        return;
    }
  }
}

bool valid_station(int station) { return station >= 0 && station < station_count; }
bool valid_ticket(int ticket) { return ticket >= metro && ticket <= black_ticket; }

Refusal apply(const BoardGraph& board, Room& room, const Action& a) {
  GameState& game = room.game;
  Round& round = room.round;
  if (a.player < 0) {
    switch (a.kind) {
      case ActionKind::pass:
        return play_fugitive_pass(board, game, round);
      case ActionKind::double_move:
        return begin_double_move(board, game, round);
      case ActionKind::move:
        if (round.stage != Stage::fugitive) return Refusal::not_his_turn;
        if (!valid_ticket(a.ticket)) return Refusal::ticket_not_usable;
        if (!valid_station(a.station)) return Refusal::not_linked;
        return play_fugitive_leg(board, game, round, Move{a.station, a.ticket});
    }
  }
  if (a.kind != ActionKind::move) return Refusal::not_his_turn;
  if (round.stage != Stage::detectives) return Refusal::not_his_turn;
  // Only those the pass offered: a detective the computer plays is moved by its plan alone.
  bool offered = false;
  for (int d : room.pass.humans) offered = offered || d == a.player;
  if (!offered) return Refusal::detective_not_moving;
  if (!valid_ticket(a.ticket)) return Refusal::ticket_not_usable;
  if (!valid_station(a.station)) return Refusal::not_linked;
  return play_detective_move(board, game, round, a.player, Move{a.station, a.ticket});
}

}  // namespace

Room make_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
               const GameConfiguration& configuration, std::vector<Device> devices, std::int64_t now) {
  Room room;
  room.code = code;
  room.seed = seed;
  room.configuration = configuration;
  room.devices = std::move(devices);
  room.created = room.last_active = now;
  room.random = make_random(seed);
  deal_new_game(board, room.game, configuration, room.random);
  room.round = begin_round(room.game);
  room.turn_start_moves = room.game.moves_made;
  room.shown.report = play_start_report_text(room.game.moves_made);
  advance(board, room);
  return room;
}

Verdict play_action(const BoardGraph& board, Room& room, const Seats& seats, const Action& action) {
  Verdict v;
  if (action.player < -1 || action.player >= detective_count) {
    v.not_his_seat = true;
    return v;
  }
  v.not_his_seat = action.player < 0 ? !seats.fugitive : !seats.detectives[action.player];
  if (v.not_his_seat) return v;
  if (room.round.stage == Stage::over) {
    v.refusal = Refusal::not_his_turn;
    return v;
  }
  // Played on a copy, so that a refused move leaves the room as it was.
  Room trial = room;
  v.refusal = apply(board, trial, action);
  if (v.refusal != Refusal::accepted) return v;
  trial.actions.push_back(action);
  if (action.player < 0 && trial.round.stage != Stage::fugitive) close_fugitive_turn(trial);
  advance(board, trial);
  room = std::move(trial);
  return v;
}

bool fugitive_turn_in_progress(const Room& room) {
  return room.round.stage == Stage::fugitive && (room.round.double_move || !room.round.legs.empty());
}

GameState public_game(const PublicRecord& shown, const GameConfiguration& configuration) {
  GameState g;
  g.detectives = shown.detectives;
  g.black_tickets_enabled = configuration.black_tickets_enabled;
  g.limited_tickets = configuration.limited_tickets;
  g.fugitive_is_human = configuration.fugitive_is_human;
  g.moves_made = shown.moves_made;
  return g;
}

}  // namespace vaurel::server
