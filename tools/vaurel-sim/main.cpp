// Plays whole computer-versus-computer games through the turn engine and checks the game's invariants after
// every move; or lays open the computer players' choices for one game record.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "ai/decision_report.h"
#include "engine/deal.h"
#include "engine/game_configuration.h"
#include "engine/memory.h"
#include "engine/turns.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"
#include "monte_carlo.h"
#include "saves/game_record.h"

namespace {

using namespace vaurel;

struct Options {
  long games = -1;
  std::uint64_t seed = 0;
  bool seed_given = false;
  int detectives = detective_count;
  bool unlimited = false;
  bool no_black = false;
  ComputerLevel fugitive_level = ComputerLevel::debutant;
  ComputerLevel detectives_level = ComputerLevel::debutant;
  // Above 0: that side is the plain Monte Carlo player with this many play-outs a decision.
  int fugitive_playouts = 0;
  int detectives_playouts = 0;
  std::optional<std::string> decide;
};

int usage() {
  std::fprintf(stderr,
               "usage: vaurel-sim --games N --seed S [--detectives K] [--unlimited] [--no-black]\n"
               "                  [--fugitif LEVEL] [--detectives-niveau LEVEL]\n"
               "       vaurel-sim --decide RECORD\n"
               "LEVEL: debutant (the default), confirme, expert, or mc:N (a plain Monte Carlo player\n"
               "       with N play-outs a decision, apart from the game's levels)\n");
  return 2;
}

bool read_number(const char* text, unsigned long long& value) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && text[0] != '-';
}

bool read_level(std::string_view text, ComputerLevel& level, int& playouts) {
  playouts = 0;
  if (text.substr(0, 3) == "mc:") {
    unsigned long long n = 0;
    const std::string number(text.substr(3));
    if (!read_number(number.c_str(), n) || n < 1 || n > 10000000) return false;
    playouts = static_cast<int>(n);
    level = ComputerLevel::debutant;
    return true;
  }
  if (text == "debutant") {
    level = ComputerLevel::debutant;
  } else if (text == "confirme") {
    level = ComputerLevel::confirme;
  } else if (text == "expert") {
    level = ComputerLevel::expert;
  } else {
    return false;
  }
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    unsigned long long n = 0;
    if (arg == "--games" && has_value && read_number(argv[i + 1], n)) {
      o.games = static_cast<long>(n);
      ++i;
    } else if (arg == "--seed" && has_value && read_number(argv[i + 1], n)) {
      o.seed = n;
      o.seed_given = true;
      ++i;
    } else if (arg == "--detectives" && has_value && read_number(argv[i + 1], n) && n >= 1 && n <= 5) {
      o.detectives = static_cast<int>(n);
      ++i;
    } else if (arg == "--unlimited") {
      o.unlimited = true;
    } else if (arg == "--no-black") {
      o.no_black = true;
    } else if (arg == "--fugitif" && has_value &&
               read_level(argv[i + 1], o.fugitive_level, o.fugitive_playouts)) {
      ++i;
    } else if (arg == "--detectives-niveau" && has_value &&
               read_level(argv[i + 1], o.detectives_level, o.detectives_playouts)) {
      ++i;
    } else if (arg == "--decide" && has_value) {
      o.decide = argv[++i];
    } else {
      return false;
    }
  }
  if (o.decide) return argc == 3;
  return o.games >= 0 && o.seed_given;
}

// Thrown out of a game at the first broken invariant.
struct Broken {
  std::string what;
};

// FNV-1a over every move of every game, so that any change of the computer players' behaviour shows.
struct Signature {
  std::uint64_t hash = 14695981039346656037ULL;
  void add(long value) {
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
      hash ^= (v >> (8 * i)) & 0xFFU;
      hash *= 1099511628211ULL;
    }
  }
};

// The machine is shared: processor time, unlike the wall clock, leaves out the time others had it. Compiled
// for node there is no processor clock: the wall clock stands in.
double cpu_seconds() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

int decide(const BoardGraph& board, const std::string& record) {
  GameState game;
  if (!decode_game_record(game, record)) {
    std::fprintf(stderr, "vaurel-sim: unreadable game record\n");
    return 1;
  }
  std::fputs(decision_report(board, game).c_str(), stdout);
  return 0;
}

// Plays one computer game through the turn engine, move by move, signing every move and checking the
// game after each; returns the broken invariant, or nothing.
struct Simulation {
  const BoardGraph& board;
  Random& random;
  Signature& signature;
  // The game has one level for the computer; here each side may play at its own, set before its turn.
  ComputerLevel fugitive_level = ComputerLevel::debutant;
  ComputerLevel detectives_level = ComputerLevel::debutant;
  // Above 0: that side is the plain Monte Carlo player instead, with this many play-outs.
  int fugitive_playouts = 0;
  int detectives_playouts = 0;
  const monte_carlo::Map* map = nullptr;
  long decisions = 0;
  // Each side decides at its own level. While moves are played the game is at the higher one, so that an
  // expert side reads the other's play as it does in a game.
  ComputerLevel playing_level() const { return std::max(fugitive_level, detectives_level); }
  // The computer players' memory of the game being played.
  ComputerMemory memory{};
  double decision_seconds = 0;
  double longest = 0;

  template <class Decide>
  auto timed(Decide decide) {
    const double started = cpu_seconds();
    auto decision = decide();
    const double seconds = cpu_seconds() - started;
    decision_seconds += seconds;
    longest = seconds > longest ? seconds : longest;
    ++decisions;
    return decision;
  }

  void moved(const GameState& game, int who, std::optional<Move> move) {
    signature.add(who);
    signature.add(move ? move->station : -1);
    signature.add(move ? move->ticket : -1);
    std::string broken = broken_invariant(game);
    if (!broken.empty()) throw Broken{broken};
  }

  static void accepted(Refusal r) {
    if (r != Refusal::accepted) throw Broken{"the rules refused a computer player's move"};
  }

  void fugitive_turn(GameState& game, Round& round) {
    game.computer_level = fugitive_level;
    const std::vector<Move> legs = timed([&] {
      return fugitive_playouts > 0 ? monte_carlo::fugitive_move(board, *map, game, random, fugitive_playouts)
                                   : computer_fugitive_choice(board, game, memory, random);
    });
    game.computer_level = playing_level();
    if (legs.empty()) {
      accepted(play_fugitive_pass(board, game, round));
      moved(game, -1, std::nullopt);
      return;
    }
    if (legs.size() == 2) accepted(begin_double_move(board, game, round));
    for (const Move& leg : legs) {
      if (round.stage != Stage::fugitive) throw Broken{"a double move went on after the turn ended"};
      accepted(play_fugitive_leg(board, game, round, leg));
      moved(game, -1, leg);
    }
  }

  // The pass as the engine makes it for computer detectives, with the Monte Carlo player's plan.
  DetectivesPass monte_carlo_pass(const GameState& game, const Round& round) {
    DetectivesPass pass;
    bool any = false;
    for (const int d : round.to_move) {
      if (detective_can_move(board, game, d)) pass.computers[d] = any = true;
    }
    if (any)
      pass.plan =
          monte_carlo::detectives_move(board, *map, game, random, pass.computers, detectives_playouts);
    pass.computers_play = any;
    pass.turn_done = !any;
    return pass;
  }

  // The computer detectives' plan for this pass, each side deciding at its own level.
  void detectives_plan(GameState& game, Round& round) {
    game.computer_level = detectives_level;
    const DetectivesPass pass = timed([&] {
      return detectives_playouts > 0 ? monte_carlo_pass(game, round)
                                     : plan_detectives_pass(board, game, round, memory, random);
    });
    game.computer_level = playing_level();
    accepted(take_pass(round, pass));
  }

  void computer_detectives(GameState& game, Round& round) {
    const JointMove plan = round.pass->plan;
    accepted(play_computer_detectives(board, game, round, plan));
    for (int d = 0; d < detective_count; ++d) {
      if (plan[d]) moved(game, d, plan[d]);
    }
  }

  // The engine's loop of rounds, the memory fed at every step.
  GameEnd play(GameState& game) {
    memory = ComputerMemory{};
    Round round = begin_round(game);
    for (;;) {
      remember(board, memory, game, round);
      switch (next_step(game, round)) {
        case Awaited::fugitive_decision:
          fugitive_turn(game, round);
          break;
        case Awaited::detectives_plan:
          detectives_plan(game, round);
          break;
        case Awaited::computer_detectives:
          computer_detectives(game, round);
          break;
        case Awaited::nobody_moves:
          accepted(finish_detectives_turn(game, round));
          break;
        case Awaited::round_done:
          round = begin_round(game);
          break;
        case Awaited::over:
          return round.end;
        case Awaited::fugitive_move:
        case Awaited::detective_move:
          throw Broken{"a person's step in a game of the computer alone"};
      }
    }
  }
};

int simulate(const BoardGraph& board, const Options& o) {
  GameConfiguration configuration;
  configuration.fugitive_is_human = false;
  for (int d = 0; d < detective_count; ++d)
    configuration.detective_kinds[d] = d < o.detectives ? computer : absent;
  configuration.black_tickets_enabled = !o.no_black;
  configuration.limited_tickets = !o.unlimited;

  Random random = make_random(o.seed);
  Signature signature;
  const monte_carlo::Map map = monte_carlo::make_map(board);
  Simulation simulation{board,
                        random,
                        signature,
                        o.fugitive_level,
                        o.detectives_level,
                        o.fugitive_playouts,
                        o.detectives_playouts,
                        &map};
  long detective_wins = 0;
  long fugitive_wins = 0;
  long total_moves = 0;

  for (long g = 0; g < o.games; ++g) {
    GameState game;
    deal_new_game(board, game, configuration, random);
    GameEnd end = GameEnd::none;
    try {
      end = simulation.play(game);
    } catch (const Broken& broken) {
      std::fprintf(stderr, "vaurel-sim: game %ld: broken invariant: %s\n", g + 1, broken.what.c_str());
      return 1;
    }
    signature.add(static_cast<long>(end));
    (end == GameEnd::fugitive_won ? fugitive_wins : detective_wins) += 1;
    total_moves += game.moves_made;
  }

  const double games = o.games > 0 ? static_cast<double>(o.games) : 1.0;
  const long decisions = simulation.decisions;
  std::printf(
      "games %ld detectives %ld (%.1f%%) fugitive %ld (%.1f%%) mean_moves %.2f decision_cpu_mean_ms %.3f "
      "decision_cpu_max_ms %.3f signature %016llx\n",
      o.games, detective_wins, 100.0 * static_cast<double>(detective_wins) / games, fugitive_wins,
      100.0 * static_cast<double>(fugitive_wins) / games, static_cast<double>(total_moves) / games,
      decisions ? 1000.0 * simulation.decision_seconds / static_cast<double>(decisions) : 0.0,
      1000.0 * simulation.longest, static_cast<unsigned long long>(signature.hash));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return usage();
  const BoardGraph board = make_board();
  if (options.decide) return decide(board, *options.decide);
  return simulate(board, options);
}
