/*
 * Runs a round as a small state machine over a GameState and a Round: the fugitive's turn, then
 * the detectives', then either a finished round or the end of the game. next_step reads what is
 * awaited from the Round alone, apart from who plays the fugitive. The play_ functions check a
 * move, apply it and advance the stage, answering with a Refusal instead of throwing. The
 * detectives first need a pass, which says who can move and holds the plan; a detective's move
 * withdraws it, so a new one must be taken before the next step. The loops at the end drive all
 * this for computer players and feed their memory after each step.
 */
#include "engine/turns.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "ai/levels.h"
#include "ai/reading.h"
#include "engine/memory.h"
#include "model/possible_locations.h"

namespace vaurel {

namespace {

// The range is tested before the index is used, so a detective number from outside may be passed
// as it is.
bool in_play(const GameState& game, int detective) {
  return detective >= 0 && detective < detective_count && game.detectives[detective].kind != absent;
}

// Both callers pass false for `only_free`: an occupied station counts as linked, and they deal
// with the occupant themselves.
bool links(const BoardGraph& board, const GameState& game, int from, Move move, bool only_free) {
  const std::vector<int> to = destinations(board, game, from, move.ticket, only_free);
  return std::find(to.begin(), to.end(), move.station) != to.end();
}

// `capturer` is a detective's number, or -1 when nobody caught him.
void end_game(Round& round, GameEnd end, int capturer) {
  round.stage = Stage::over;
  round.end = end;
  round.capturer = capturer;
}

// Absent detectives are included with whatever station their record holds.
std::array<int, detective_count> detective_stations(const GameState& game) {
  std::array<int, detective_count> at{};
  for (int d = 0; d < detective_count; ++d) at[d] = game.detectives[d].station;
  return at;
}

// Reads the move count and the detectives from the game as it stands, so it belongs after the move
// is applied. A ticket of -1 marks a pass; `double_leg` is 0 for a single move, else 1 or 2.
void note_route_step(GameState& game, int station, int ticket, int double_leg) {
  FugitiveRoute& route = game.route;
  route.steps.push_back(RouteStep{game.moves_made, station, ticket, double_leg, detective_stations(game)});
}

// Before his first leg or his pass. A dealt or loaded game holds no route yet: it begins where his first
// turn does.
void begin_fugitive_turn(GameState& game) {
  // Later turns find steps already noted and leave the start alone. The call has to come before
  // the move, or the route would begin at his second station.
  if (game.route.steps.empty()) {
    game.route.first_move = game.moves_made;
    game.route.start = game.fugitive.station;
    game.route.start_detectives = detective_stations(game);
  }
}

// After his last leg or his pass: the classes follow his move, then the capture test, then the
// detectives, every one in play still to move.
void end_fugitive_turn(GameState& game, Round& round) {
  refresh_location_classes(game);
  if (const std::optional<int> d = capturing_detective(game)) {
    end_game(round, GameEnd::fugitive_on_detective, *d);
    return;
  }
  round.stage = Stage::detectives;
  // Rebuilt from scratch each turn. Detectives who are in play but cannot move are listed too;
  // detectives_pass_with leaves them out later.
  round.to_move.clear();
  for (int d = 0; d < detective_count; ++d) {
    if (in_play(game, d)) round.to_move.push_back(d);
  }
}

bool still_to_move(const Round& round, int detective) {
  return std::find(round.to_move.begin(), round.to_move.end(), detective) != round.to_move.end();
}

// The first rule broken decides the refusal: turn, detective, ticket, link, then occupied station.
// It changes nothing, so a caller can check several moves before playing one.
Refusal check_detective_move(const BoardGraph& board, const GameState& game, const Round& round,
                             int detective, Move move) {
  if (round.stage != Stage::detectives) return Refusal::not_his_turn;
  if (!in_play(game, detective) || !still_to_move(round, detective)) return Refusal::detective_not_moving;
  if (!detective_can_move(board, game, detective)) return Refusal::detective_not_moving;
  const int from = game.detectives[detective].station;
  // Black tickets are refused by name, before the usable ones are even asked for.
  if (move.ticket == black_ticket ||
      !usable_tickets(board, game, Player::detective_number(detective), from).allows(move.ticket)) {
    return Refusal::ticket_not_usable;
  }
  // Free or not is left to the next line, so that an occupied neighbour is reported as taken and
  // not as unlinked.
  if (!links(board, game, from, move, false)) return Refusal::not_linked;
  if (!station_free(game, move.station)) return Refusal::station_taken;
  return Refusal::accepted;
}

}  // namespace

// For callers to whom a refusal can only mean a programming error.
void require_accepted(Refusal refusal) {
  if (refusal != Refusal::accepted) throw std::logic_error("cas impossible");
}

// The capture is looked at first, so a fugitive standing on a detective has lost even if his moves
// are all made. A game already decided gives a round that is over from the start.
Round begin_round(const GameState& game) {
  Round round;
  if (const std::optional<int> d = capturing_detective(game)) {
    end_game(round, GameEnd::detective_found_fugitive, *d);
  } else if (fugitive_has_won(game)) {
    end_game(round, GameEnd::fugitive_won, -1);
  }
  return round;
}

Awaited next_step(const GameState& game, const Round& round) {
  switch (round.stage) {
    case Stage::fugitive:
      return game.fugitive_is_human ? Awaited::fugitive_move : Awaited::fugitive_decision;
    case Stage::detectives:
      // No pass means none has been taken since the last detective's move, so the plan comes
      // first.
      if (!round.pass) return Awaited::detectives_plan;
      // People go before the computer: as long as one of them can move, the computer detectives
      // wait.
      if (!round.pass->humans.empty()) return Awaited::detective_move;
      return round.pass->computers_play ? Awaited::computer_detectives : Awaited::nobody_moves;
    case Stage::round_done:
      return Awaited::round_done;
    case Stage::over:
      break;
  }
  return Awaited::over;
}

FugitiveOptions fugitive_options(const BoardGraph& board, const GameState& game, const Round& round) {
  FugitiveOptions o;
  if (round.stage != Stage::fugitive) return o;
  o.from = game.fugitive.station;
  o.tickets = usable_tickets(board, game, Player::fugitive(), o.from);
  // Between the two legs of a double move, only the station and the tickets matter: he can neither
  // pass nor announce another.
  o.second_leg = !round.legs.empty();
  if (o.second_leg) return o;
  o.must_pass = !o.tickets.any();
  // Withdrawn once announced, which also stops begin_double_move from accepting a second
  // announcement in the same turn.
  o.double_offered = !o.must_pass && !round.double_move && may_begin_double_move(game);
  // Set for a person only, so play_fugitive_leg does not refuse a computer fugitive's single move
  // on this ground.
  o.double_forced = !o.must_pass && game.fugitive_is_human && double_move_forced(game);
  return o;
}

Refusal play_fugitive_pass(const BoardGraph& board, GameState& game, Round& round) {
  if (round.stage != Stage::fugitive || !round.legs.empty() || round.double_move)
    return Refusal::not_his_turn;
  // Passing is no choice: a single usable ticket of any kind rules it out.
  if (usable_tickets(board, game, Player::fugitive(), game.fugitive.station).any())
    return Refusal::cannot_pass;
  begin_fugitive_turn(game);
  fugitive_pass(game);
  note_route_step(game, game.fugitive.station, -1, 0);
  end_fugitive_turn(game, round);
  return Refusal::accepted;
}

// Only marks the round. The count of double moves goes down when the second leg is played, in
// play_fugitive_leg.
Refusal begin_double_move(const BoardGraph& board, GameState& game, Round& round) {
  if (round.stage != Stage::fugitive || !round.legs.empty()) return Refusal::not_his_turn;
  const FugitiveOptions o = fugitive_options(board, game, round);
  if (o.must_pass) return Refusal::must_pass;
  if (!o.double_offered) return Refusal::no_double_move;
  round.double_move = true;
  return Refusal::accepted;
}

Refusal play_fugitive_leg(const BoardGraph& board, GameState& game, Round& round, Move leg) {
  if (round.stage != Stage::fugitive) return Refusal::not_his_turn;
  const FugitiveOptions o = fugitive_options(board, game, round);
  if (o.must_pass) return Refusal::must_pass;
  // He has to announce the double move first; the leg is then accepted on a new call.
  if (o.double_forced && !round.double_move) return Refusal::must_play_double;
  if (!o.tickets.allows(leg.ticket)) return Refusal::ticket_not_usable;
  // He may step onto a detective's station: he is then found.
  if (!links(board, game, o.from, leg, false)) return Refusal::not_linked;

  // Comes after all the refusals and before the leg is applied, so a refused leg leaves no trace
  // and the route starts from the station he is leaving.
  if (round.legs.empty()) begin_fugitive_turn(game);
  apply_fugitive_leg(board, game, leg.station, leg.ticket);
  round.legs.push_back(leg);
  const bool first_of_double = round.double_move && round.legs.size() == 1;
  note_route_step(game, leg.station, leg.ticket, round.double_move ? static_cast<int>(round.legs.size()) : 0);
  // The turn stays open only if he is not on a detective and has a ticket for a second leg.
  // Otherwise it ends here as a single move.
  if (first_of_double && station_free(game, leg.station) &&
      usable_tickets(board, game, Player::fugitive(), leg.station).any()) {
    return Refusal::accepted;  // the second leg is his to choose
  }
  // A double move cut short after its first leg is not spent: it was a single move.
  if (first_of_double) game.route.steps.back().double_leg = 0;
  // A double move counts as played only once its second leg is.
  if (round.legs.size() == 2) game.fugitive.double_moves -= 1;
  end_fugitive_turn(game, round);
  return Refusal::accepted;
}

Refusal play_fugitive_turn(const BoardGraph& board, GameState& game, Round& round,
                           const std::vector<Move>& legs) {
  // Takes a whole turn at once, so it refuses one in which a leg was played or a double move
  // announced.
  if (round.stage != Stage::fugitive || !round.legs.empty() || round.double_move)
    return Refusal::not_his_turn;
  if (legs.empty()) return play_fugitive_pass(board, game, round);
  if (legs.size() > 2) return Refusal::no_double_move;
  // Both legs are checked before the first is played, so that a refused turn leaves the game as it was.
  Round trial_round = round;
  GameState trial = game;
  if (legs.size() == 2) {
    // Two legs imply the announcement, made here on the copy.
    if (const Refusal r = begin_double_move(board, trial, trial_round); r != Refusal::accepted) return r;
  }
  for (const Move& leg : legs) {
    // A first leg that ends the turn, by landing on a detective for example, leaves no room for
    // the second. The whole turn is then refused, and the real game has not moved.
    if (trial_round.stage != Stage::fugitive) return Refusal::not_his_turn;
    if (const Refusal r = play_fugitive_leg(board, trial, trial_round, leg); r != Refusal::accepted) return r;
  }
  // Game and round are replaced together, once all the legs have been accepted.
  game = std::move(trial);
  round = std::move(trial_round);
  return Refusal::accepted;
}

std::vector<Move> computer_fugitive_choice(const BoardGraph& board, const GameState& game,
                                           const ComputerMemory& memory, Random& random) {
  return choose_fugitive_move_at(game.computer_level, board, game, memory, random);
}

DetectivesPass detectives_pass_with(const BoardGraph& board, const GameState& game, const Round& round,
                                    const JointMove& plan) {
  DetectivesPass pass;
  if (round.stage != Stage::detectives) return pass;
  bool any_computer = false;
  for (const int d : round.to_move) {
    // One who cannot move appears neither among the people nor among the computers, so nobody
    // waits for him.
    if (!detective_can_move(board, game, d)) continue;
    if (game.detectives[d].kind == human) pass.humans.push_back(d);
    if (game.detectives[d].kind == computer) pass.computers[d] = any_computer = true;
  }
  pass.plan = plan;
  // The computers play only when no person is left to move. With people 0 and 1 and computer 2,
  // the first two passes list people; the third, with the list empty, lets 2 play.
  pass.computers_play = pass.humans.empty() && any_computer;
  pass.turn_done = pass.humans.empty() && !any_computer;
  return pass;
}

// A standing pass cannot be replaced; it has to be withdrawn by a move or by the end of the turn.
Refusal take_pass(Round& round, const DetectivesPass& pass) {
  if (round.stage != Stage::detectives || round.pass) return Refusal::not_his_turn;
  round.pass = pass;
  return Refusal::accepted;
}

DetectivesPass plan_detectives_pass(const BoardGraph& board, const GameState& game, const Round& round,
                                    const ComputerMemory& memory, Random& random) {
  // Readings put off are worked out on a copy first: the plan reads them.
  if (memory.due) {
    // The memory is const here, so the caller's own reading stays due. Settling clears the mark on
    // the copy, which ends the recursion after one step.
    ComputerMemory read = memory;
    settle_memory(board, read, game, round);
    return plan_detectives_pass(board, game, round, read, random);
  }
  // Built with an empty plan first, because the planner needs to be told which computer detectives
  // can move.
  DetectivesPass pass = detectives_pass_with(board, game, round, JointMove{});
  if (round.stage != Stage::detectives) return pass;
  // Planned at every pass, human detectives or not, so that a seed draws the same numbers whoever plays.
  pass.plan = plan_detective_moves_at(game.computer_level, board, game, memory, random, pass.computers);
  return pass;
}

Refusal play_detective_move(const BoardGraph& board, GameState& game, Round& round, int detective,
                            Move move) {
  if (const Refusal r = check_detective_move(board, game, round, detective, move); r != Refusal::accepted) {
    return r;
  }
  const bool found = apply_detective_move(game, detective, move.station, move.ticket);
  round.moved[detective] = move;
  // The plan was made for the position before this move, so it no longer holds.
  round.pass.reset();
  // The check above has found him in the list, so there is an entry to erase.
  round.to_move.erase(std::find(round.to_move.begin(), round.to_move.end(), detective));
  refresh_location_classes(game);
  if (found) end_game(round, GameEnd::detective_found_fugitive, detective);
  return Refusal::accepted;
}

Refusal play_computer_detectives(const BoardGraph& board, GameState& game, Round& round,
                                 const JointMove& plan) {
  if (round.stage != Stage::detectives) return Refusal::not_his_turn;
  // The joint move is checked whole before any of it is played; its stations must differ.
  for (int d = 0; d < detective_count; ++d) {
    if (!plan[d]) continue;
    if (!in_play(game, d) || game.detectives[d].kind != computer) return Refusal::detective_not_moving;
    // The moves are all judged on the same unplayed position, whatever the others are about to do.
    // Two detectives heading for one station pass this test, so the loop below compares stations;
    // looking only at lower numbers covers each pair once.
    if (const Refusal r = check_detective_move(board, game, round, d, *plan[d]); r != Refusal::accepted)
      return r;
    for (int e = 0; e < d; ++e) {
      if (plan[e] && plan[e]->station == plan[d]->station) return Refusal::station_taken;
    }
  }
  // Those without a move in the plan remain to move: with 0, 2 and 3 waiting and a plan for 2 and
  // 3, only 0 is left.
  std::vector<int> left;
  for (const int d : round.to_move) {
    if (!plan[d]) left.push_back(d);
  }
  bool anyone_moved = false;
  for (int d = 0; d < detective_count; ++d) {
    if (!plan[d]) continue;
    apply_detective_move(game, d, plan[d]->station, plan[d]->ticket);
    round.moved[d] = plan[d];
    anyone_moved = true;
  }
  refresh_location_classes(game);
  round.to_move = std::move(left);
  round.pass.reset();
  // They move together: a capture is seen once all of them stand where they went.
  if (const std::optional<int> d = capturing_detective(game)) {
    end_game(round, GameEnd::detective_found_fugitive, *d);
    return Refusal::accepted;
  }
  // A plan for movable computer detectives always moves one of them; were it ever empty, the same pass
  // would come back for ever.
  if (!anyone_moved) return finish_detectives_turn(game, round);
  return Refusal::accepted;
}

// His victory is tested here and not after his own move, so the detectives still get their turn
// after his last one.
Refusal finish_detectives_turn(GameState& game, Round& round) {
  if (round.stage != Stage::detectives) return Refusal::not_his_turn;
  if (fugitive_has_won(game)) {
    end_game(round, GameEnd::fugitive_won, -1);
  } else {
    round.stage = Stage::round_done;
  }
  round.pass.reset();
  return Refusal::accepted;
}

// Plays one step and no more. A taken pass is a step of its own, so a computer detectives' turn
// takes several calls.
void play_computer_step(const BoardGraph& board, GameState& game, Round& round, ComputerMemory& memory,
                        Random& random) {
  Refusal r = Refusal::accepted;
  switch (next_step(game, round)) {
    case Awaited::fugitive_decision:
      r = play_fugitive_turn(board, game, round, computer_fugitive_choice(board, game, memory, random));
      break;
    case Awaited::detectives_plan:
      r = take_pass(round, plan_detectives_pass(board, game, round, memory, random));
      break;
    case Awaited::computer_detectives: {
      settle_memory(board, memory, game, round);  // a reading put off comes before any detective moves
      // A copy, because play_computer_detectives resets round.pass and a reference into it would
      // not outlive that.
      const JointMove plan = round.pass->plan;    // the move withdraws the pass
      r = play_computer_detectives(board, game, round, plan);
      break;
    }
    case Awaited::nobody_moves:
      r = finish_detectives_turn(game, round);
      break;
    case Awaited::round_done:
    case Awaited::over:
      return;
    case Awaited::fugitive_move:
    case Awaited::detective_move:
      throw std::logic_error("a person is to play");
  }
  // The choices come from the computer's own planning, so a refusal is an error in the program and
  // not something to ask again.
  if (r != Refusal::accepted) throw std::logic_error("the computer chose a move the rules refuse");
  remember(board, memory, game, round);
}

void play_computer_round(const BoardGraph& board, GameState& game, Round& round, ComputerMemory& memory,
                         Random& random) {
  // Notes his station and the believed locations before the first leg; once he has moved, the
  // reading of his turn could no longer get them from the game.
  remember(board, memory, game, round);
  // Ends when the round is done or the game is over. If a person has to play, the step throws.
  while (round.stage == Stage::fugitive || round.stage == Stage::detectives)
    play_computer_step(board, game, round, memory, random);
}

GameEnd play_computer_game(const BoardGraph& board, GameState& game, Random& random) {
  // Outside the loop on purpose: what was learned about the players carries over from round to
  // round.
  ComputerMemory memory;
  for (;;) {
    Round round = begin_round(game);
    if (round.stage != Stage::over) play_computer_round(board, game, round, memory, random);
    // Covers both a round that was over when it began and one decided while it was played.
    if (round.stage == Stage::over) return round.end;
  }
}

// Returns an empty string when all holds, else the first rule found broken.
std::string broken_invariant(const GameState& game) {
  // Skipped after a capture, when his station may have left the possible locations.
  if (!capturing_detective(game)) {
    bool listed = false;
    for (const Location& l : game.possible_locations) listed = listed || l.station == game.fugitive.station;
    if (!listed) return "the fugitive's station is not among the possible locations";
  }
  const FugitiveRecord& f = game.fugitive;
  // Checked whether or not tickets are limited, unlike the métro, bus and taxi counts below.
  if (f.black_tickets < 0 || f.double_moves < 0) return "a black ticket or double move count below zero";
  if (game.limited_tickets) {
    if (f.metro_tickets < 0 || f.bus_tickets < 0 || f.taxi_tickets < 0)
      return "a fugitive's count below zero";
    for (const DetectiveRecord& d : game.detectives) {
      if (d.metro_tickets < 0 || d.bus_tickets < 0 || d.taxi_tickets < 0)
        return "a detective's count below zero";
    }
  }
  for (int a = 0; a < detective_count; ++a) {
    // Starting at a + 1 compares each pair once and no detective with himself. Absent ones may
    // share a station, since their records still hold one.
    for (int b = a + 1; b < detective_count; ++b) {
      const DetectiveRecord& da = game.detectives[a];
      const DetectiveRecord& db = game.detectives[b];
      if (da.kind != absent && db.kind != absent && da.station == db.station) {
        return "two detectives in play on one station";
      }
    }
  }
  if (game.moves_made > final_move) return "the game did not end after 24 moves";
  return {};
}

}  // namespace vaurel
