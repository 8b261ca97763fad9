#include "server/room.h"

#include <stdexcept>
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
  if (room.round.stage == Stage::detectives && room.round.pass) {
    shown.humans = room.round.pass->humans;
    if (!shown.humans.empty()) shown.marks = room.round.pass->plan;
  }
  if (room.round.stage == Stage::over) {
    shown.end = room.round.end;
    shown.capturer = room.round.capturer;
    shown.fugitive_station = game.fugitive.station;
    shown.end_text = end_text(game, room.round);
    shown.route = game.route;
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

// What follows a move by the rules alone, up to the next decision of a person or of the computer: the
// engine's steps that nobody decides (the computer detectives' plan played once no human detective may
// move, the end of the detectives' turn, a new round). Then what everyone may know, where all of it is
// public.
void settle(const BoardGraph& board, Room& room) {
  for (;;) {
    remember(board, room.memory, room.game, room.round);
    const Awaited step = next_step(room.game, room.round);
    if (step == Awaited::round_done) {
      room.round = begin_round(room.game);
      room.turn_start_moves = room.game.moves_made;
      continue;
    }
    if (step == Awaited::computer_detectives) {
      const JointMove plan = room.round.pass->plan;
      require_accepted(play_computer_detectives(board, room.game, room.round, plan));
      continue;
    }
    if (step == Awaited::nobody_moves) {
      require_accepted(finish_detectives_turn(room.game, room.round));
      continue;
    }
    break;
  }
  const bool turn_start =
      room.round.stage == Stage::fugitive && room.round.legs.empty() && !room.round.double_move;
  if (turn_start || room.round.stage == Stage::detectives || room.round.stage == Stage::over) publish(room);
}

bool valid_station(int station) { return station >= 0 && station < station_count; }
bool valid_ticket(int ticket) { return ticket >= metro && ticket <= black_ticket; }

// One move through the engine, a person's or the computer's, without the generator or the list.
Refusal apply(const BoardGraph& board, Room& room, const Action& a) {
  GameState& game = room.game;
  Round& round = room.round;
  if (a.kind == ActionKind::detectives_plan) {
    if (round.stage != Stage::detectives || round.pass) return Refusal::not_his_turn;
    return take_pass(round, detectives_pass_with(board, game, round, a.plan));
  }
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
      case ActionKind::detectives_plan:
        break;
    }
    return Refusal::not_his_turn;
  }
  if (a.kind != ActionKind::move) return Refusal::not_his_turn;
  if (round.stage != Stage::detectives || !round.pass) return Refusal::not_his_turn;
  // Only those the pass offered: a detective the computer plays is moved by its plan alone.
  bool offered = false;
  for (int d : round.pass->humans) offered = offered || d == a.player;
  if (!offered) return Refusal::detective_not_moving;
  if (!valid_ticket(a.ticket)) return Refusal::ticket_not_usable;
  if (!valid_station(a.station)) return Refusal::not_linked;
  // Accepted, it withdraws the pass: the computer detectives plan again, from where this one went.
  return play_detective_move(board, game, round, a.player, Move{a.station, a.ticket});
}

// The readings the room put off, as a decision beside it worked them out (on a copy of the room's memory,
// which nothing changed meanwhile), or worked out now.
void settle_room_readings(const BoardGraph& board, Room& room,
                          const std::optional<ComputerMemory>& readings) {
  if (!room.memory.due) return;
  if (!readings || readings->due) {
    settle_memory(board, room.memory, room.game, room.round);
    return;
  }
  room.memory = *readings;
}

// Plays a move and keeps it, with the generator as it must be after it.
Refusal record(const BoardGraph& board, Room& room, const Action& a,
               const std::optional<ComputerMemory>& readings = std::nullopt) {
  settle_room_readings(board, room, readings);
  const bool fugitive_turn = room.round.stage == Stage::fugitive;
  const Refusal r = apply(board, room, a);
  if (r != Refusal::accepted) return r;
  room.random = a.after;
  room.actions.push_back(a);
  if (fugitive_turn && room.round.stage != Stage::fugitive) close_fugitive_turn(room);
  settle(board, room);
  return r;
}

Room deal_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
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
  // The expert's readings at the end of the fugitive's turn are worked out with the detectives' next
  // decision: beside the room when it is handed out.
  room.memory.put_off = true;
  room.turn_start_moves = room.game.moves_made;
  room.shown.report = play_start_report_text(room.game.moves_made);
  settle(board, room);
  return room;
}

}  // namespace

bool computer_to_play(const Room& room) {
  const Awaited step = next_step(room.game, room.round);
  return step == Awaited::fugitive_decision || step == Awaited::detectives_plan;
}

namespace {

// The computer's decision where it is to play: the same calls on the room itself or on a request's copies,
// so that a seed plays the same game wherever it is decided.
std::vector<Action> decision_on(const BoardGraph& board, const GameState& game, const Round& round,
                                const ComputerMemory& memory, Random random, const ComputerPlayers& players,
                                std::optional<ComputerMemory>* readings = nullptr) {
  std::vector<Action> decision;
  const bool planning = next_step(game, round) == Awaited::detectives_plan;
  if (planning && memory.due && readings) {
    // The readings put off, worked out on a copy first: the plan reads them.
    ComputerMemory read = memory;
    settle_memory(board, read, game, round);
    *readings = read;
    return decision_on(board, game, round, read, random, players);
  }
  if (planning) {
    Action plan;
    plan.kind = ActionKind::detectives_plan;
    plan.plan = players.detectives(board, game, round, memory, random).plan;
    plan.after = random;
    decision.push_back(plan);
    return decision;
  }
  const std::vector<Move> legs = players.fugitive(board, game, memory, random);
  if (legs.empty()) decision.push_back(Action{-1, ActionKind::pass, 0, metro});
  if (legs.size() == 2) decision.push_back(Action{-1, ActionKind::double_move, 0, metro});
  for (const Move& leg : legs) decision.push_back(Action{-1, ActionKind::move, leg.station, leg.ticket});
  for (Action& a : decision) a.after = random;
  return decision;
}

}  // namespace

std::vector<Action> computer_decision(const BoardGraph& board, const Room& room,
                                      const ComputerPlayers& players) {
  if (!computer_to_play(room)) return {};
  return decision_on(board, room.game, room.round, room.memory, room.random, players);
}

DecisionRequest decision_request(const Room& room) {
  DecisionRequest r;
  r.room = room.code;
  r.number = room.decision;
  r.kind = room.round.stage == Stage::detectives ? DecisionKind::detectives : DecisionKind::fugitive;
  r.level = room.game.computer_level;
  r.game = room.game;
  r.round = room.round;
  r.memory = room.memory;
  r.random = room.random;
  return r;
}

DecisionResult decide(const BoardGraph& board, const DecisionRequest& request,
                      const ComputerPlayers& players) {
  DecisionResult result;
  result.room = request.room;
  result.number = request.number;
  result.kind = request.kind;
  result.moves = decision_on(board, request.game, request.round, request.memory, request.random, players,
                             &result.readings);
  return result;
}

void play_decision(const BoardGraph& board, Room& room, const std::vector<Action>& decision,
                   const std::optional<ComputerMemory>& readings) {
  settle_room_readings(board, room, readings);
  for (const Action& a : decision) require_accepted(record(board, room, a));
}

void advance(const BoardGraph& board, Room& room, const ComputerPlayers& players) {
  while (computer_to_play(room)) play_decision(board, room, computer_decision(board, room, players));
}

bool human_moved(const Room& room) {
  for (const Action& a : room.actions) {
    if (a.kind != ActionKind::detectives_plan && (a.player >= 0 || room.configuration.fugitive_is_human))
      return true;
  }
  return false;
}

Room make_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
               const GameConfiguration& configuration, std::vector<Device> devices, std::int64_t now,
               const ComputerPlayers& players, bool think) {
  Room room = deal_room(board, code, seed, configuration, std::move(devices), now);
  if (think) advance(board, room, players);
  return room;
}

Room rebuild_room(const BoardGraph& board, const std::string& code, std::uint64_t seed,
                  const GameConfiguration& configuration, std::vector<Device> devices, std::int64_t created,
                  const std::vector<Action>& actions) {
  Room room = deal_room(board, code, seed, configuration, std::move(devices), created);
  room.actions.reserve(actions.size());
  for (const Action& a : actions) {
    if (record(board, room, a) != Refusal::accepted) {
      throw std::runtime_error("salle " + code + " : le coup enregistré n° " +
                               std::to_string(room.actions.size()) + " est refusé");
    }
  }
  return room;
}

Verdict play_action(const BoardGraph& board, Room& room, const Seats& seats, const Action& action,
                    const ComputerPlayers& players, bool think, Room* previous) {
  Verdict v;
  if (action.player < -1 || action.player >= detective_count) {
    v.not_his_seat = true;
    return v;
  }
  v.not_his_seat = action.player < 0 ? !seats.fugitive : !seats.detectives[action.player];
  if (v.not_his_seat) return v;
  // The computer's plan is the computer's alone; nobody moves while it is to play, nor once the game is over.
  if (action.kind == ActionKind::detectives_plan || room.round.stage == Stage::over ||
      computer_to_play(room)) {
    v.refusal = Refusal::not_his_turn;
    return v;
  }
  // Played on a copy, so that a refused move leaves the room as it was.
  Room trial = room;
  Action played = action;
  played.plan = JointMove{};
  played.after = trial.random;
  v.refusal = record(board, trial, played);
  if (v.refusal != Refusal::accepted) return v;
  if (think) advance(board, trial, players);
  std::swap(room, trial);
  if (previous) *previous = std::move(trial);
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
