// What the stronger computer players look ahead with: the map in a compact form with the detectives'
// distances, a small copy of a game that can be played forward thousands of times a decision, and quick
// rules of thumb for both sides that play such copies to the end.
// Everything here is integer arithmetic and draws from the given Random, so a seed replays a decision
// on every platform.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/board.h"
#include "model/game_state.h"
#include "model/random.h"
#include "model/rules.h"

namespace vaurel {

// The processor's population count where it has one, chosen as the program starts, so that a build for
// any amd64 still runs on those without it. WebAssembly has it always. Only for functions of one source
// file, defined before their first use and declared in no header: compilers differ on the rest.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__EMSCRIPTEN__)
#if __has_attribute(target_clones)
#define VAUREL_WITH_POPCOUNT __attribute__((target_clones("popcnt", "default")))
#endif
#endif
#ifndef VAUREL_WITH_POPCOUNT
#define VAUREL_WITH_POPCOUNT
#endif

// A set of stations, one bit each.
struct StationSet {
  std::array<std::uint64_t, 4> bits{};
  bool has(int s) const {
    return ((bits[static_cast<unsigned>(s) >> 6U] >> (static_cast<unsigned>(s) & 63U)) & 1U) != 0;
  }
  void add(int s) {
    bits[static_cast<unsigned>(s) >> 6U] |= std::uint64_t{1} << (static_cast<unsigned>(s) & 63U);
  }
  void remove(int s) {
    bits[static_cast<unsigned>(s) >> 6U] &= ~(std::uint64_t{1} << (static_cast<unsigned>(s) & 63U));
  }
  int count() const;
  // How many members `other` lacks.
  int count_outside(const StationSet& other) const;
  bool empty() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
  void unite(const StationSet& other) {
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] |= other.bits[i];
  }
  // Calls f(station) for every member, in increasing order.
  template <class F>
  void each(F&& f) const {
    for (std::size_t w = 0; w < bits.size(); ++w) {
      std::uint64_t word = bits[w];
      while (word != 0) {
        const int bit = lowest_bit(word);
        f(static_cast<int>(w * 64) + bit);
        word &= word - 1;
      }
    }
  }
  static int lowest_bit(std::uint64_t word);
  bool meets(const StationSet& other) const {
    return ((bits[0] & other.bits[0]) | (bits[1] & other.bits[1]) | (bits[2] & other.bits[2]) |
            (bits[3] & other.bits[3])) != 0;
  }
};

constexpr int unreachable = no_link_path;
// Distances between sets of stations are measured up to this many links; farther counts as this many.
constexpr int max_measured_distance = 8;

// The map as the look-ahead needs it, built once per decision from the board's own link lists.
struct SearchBoard {
  // Per station and ticket kind, the linked stations (kind 3: every kind of link, black-only ones too).
  std::vector<std::array<std::vector<int>, 4>> links;
  std::vector<std::array<StationSet, 4>> link_sets;
  // Stations one métro, bus or taxi link away: where a detective could go with the right ticket.
  std::vector<std::vector<int>> detective_links;
  std::vector<StationSet> detective_link_sets;
  std::array<bool, station_count> metro_served{};
  std::array<bool, station_count> bus_served{};
  // Fewest métro, bus or taxi links between two stations, tickets left aside; `unreachable` when none.
  std::vector<std::uint8_t> distance;
  int dist(int a, int b) const {
    return distance[static_cast<std::size_t>(a) * station_count + static_cast<std::size_t>(b)];
  }
  // within[t][r]: the stations from which at most r métro, bus or taxi links lead to t. A few ANDs then
  // tell how far a whole set of stations is from t, where a search from the set would walk the map.
  std::vector<std::array<StationSet, max_measured_distance>> within;
};

SearchBoard make_search_board(const BoardGraph& board);

// Fewest métro, bus or taxi links from any station of `sources` to each station of `wanted`, written at that
// station's place in `out` (capped at 8; other places untouched).
void distances_to(const SearchBoard& sb, const StationSet& sources, const StationSet& wanted,
                  std::array<std::uint8_t, station_count>& out);
// The same for one station.
int distance_from(const SearchBoard& sb, const StationSet& sources, int to);

// A game reduced to what decides its outcome. The fugitive's station is whatever the caller puts there:
// his true one for the fugitive, a drawn one for the detectives.
struct SimState {
  int fugitive = 0;
  std::array<int, 4> fugitive_tickets{};  // black tickets already 0 when they are not in play
  int double_moves = 0;
  int moves_made = 0;
  std::array<int, detective_count> detective{};  // -1: not in play
  std::array<std::array<int, 3>, detective_count> detective_tickets{};
  bool limited = true;
  StationSet possible;  // where the detectives believe he may be
};

SimState make_sim_state(const GameState& game, int fugitive_station);

// The rules of the game on a SimState, quicker than the model's on a GameState: a test holds them to the
// model's rules over random positions.
bool occupied(const SimState& s, int station);
bool fugitive_may_use(const SearchBoard& sb, const SimState& s, int kind, int station);
bool detective_may_use(const SearchBoard& sb, const SimState& s, int detective, int kind, int station);
// As double_move_forced and may_begin_double_move.
bool double_move_due(const SimState& s);
bool may_double(const SimState& s);

// The stations the detectives would believe possible after one more leg with that kind.
StationSet advance_possible(const SearchBoard& sb, const SimState& s, const StationSet& from, int kind);

void sim_fugitive_leg(const SearchBoard& sb, SimState& s, int station, int kind);
void sim_fugitive_pass(SimState& s);
// Returns true when he lands on the fugitive.
bool sim_detective_move(SimState& s, int detective, int station, int kind);

// The rule of thumb of a quick detective: land on a possible station when he can, else step towards the
// nearest one, sparing his scarcer tickets; the detectives move one after the other.
// Returns true when one of them found the fugitive.
bool quick_detectives_turn(const SearchBoard& sb, SimState& s, Random& random);
// The rule of thumb of a quick fugitive, who knows where everyone is: stay out of the detectives' next
// reach, as far from them as he can, spend a double move when cornered or when he must, a black ticket
// now and then right after showing himself. Returns false when he ended on a detective.
bool quick_fugitive_turn(const SearchBoard& sb, SimState& s, Random& random);

// Plays on with the quick rules until the fugitive has made `until` moves (the game's end at the latest);
// true when he is still free.
bool fugitive_wins_playout(const SearchBoard& sb, SimState s, bool detectives_first, int until,
                           Random& random);

// A random draw of a station from the possible locations, by weight; -1 when there are none.
int draw_possible_station(const GameState& game, Random& random);

}  // namespace vaurel
