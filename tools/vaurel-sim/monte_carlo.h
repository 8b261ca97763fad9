// A plain Monte Carlo player for either side, written apart from the game's computer levels (it uses the
// board, the rules and the engine's types, nothing of theirs), so that the levels can be measured against
// a player they do not model. Each choice is played out many times to the end of the game by simple
// rules: the fugitive, who knows where everyone is, steps out of the detectives' next reach; the
// detectives, who know only where he may be, head by the shortest way for a station drawn among those.
// The detectives' play-outs start from his station drawn by weight among the possible locations: they
// never read where he truly is. The number of play-outs is fixed, so a seed replays a game.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/detective_ai.h"
#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel::monte_carlo {

// The map as the play-outs read it.
struct Map {
  // Per station and kind (3: every link, black-only ones too), the linked stations.
  std::vector<std::array<std::vector<int>, 4>> links;
  std::array<bool, station_count> metro_served{};
  std::array<bool, station_count> bus_served{};
  std::vector<std::uint8_t> distance;  // fewest métro, bus or taxi links, row by row
  int dist(int a, int b) const {
    return distance[static_cast<std::size_t>(a) * station_count + static_cast<std::size_t>(b)];
  }
};

Map make_map(const BoardGraph& board);

// Empty: pass; one move; or the two legs of a double move, in playing order.
std::vector<Move> fugitive_move(const BoardGraph& board, const Map& map, const GameState& game,
                                Random& random, int playouts);
// One move for each detective asked for that can move, to pairwise different free stations.
JointMove detectives_move(const BoardGraph& board, const Map& map, const GameState& game, Random& random,
                          const DetectiveFlags& which, int playouts);

}  // namespace vaurel::monte_carlo
