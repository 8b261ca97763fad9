// The players' records, the one game in progress, and moving tickets in and out.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vaurel {

enum DetectiveKind : int { absent = 0, human = 1, computer = 2 };

// How well the computer plays its roles: "débutant", "confirmé" or "expert".
enum class ComputerLevel { debutant = 0, confirme = 1, expert = 2 };

constexpr int detective_count = 5;

// A player: the fugitive, or a detective by its number 0 to 4.
struct Player {
  bool is_fugitive = true;
  int detective = 0;
  static Player fugitive() { return Player{true, 0}; }
  static Player detective_number(int d) { return Player{false, d}; }
  friend bool operator==(const Player&, const Player&) = default;
};

// Field order is the order of the saved-game text.
struct FugitiveRecord {
  int station = 0;
  int metro_tickets = 0;
  int bus_tickets = 0;
  int taxi_tickets = 0;
  int black_tickets = 0;
  int double_moves = 0;
  friend bool operator==(const FugitiveRecord&, const FugitiveRecord&) = default;
};

struct DetectiveRecord {
  std::uint32_t colour = 0;  // 0xRRGGBB, fixed by the detective's number
  int station = 0;
  int metro_tickets = 0;
  int bus_tickets = 0;
  int taxi_tickets = 0;
  int kind = absent;  // DetectiveKind
  friend bool operator==(const DetectiveRecord&, const DetectiveRecord&) = default;
};

// Weights are sums of path counts and can grow large over hidden legs: 64 bits.
struct Location {
  int station = 0;
  std::int64_t weight = 1;
  friend bool operator==(const Location&, const Location&) = default;
};

struct LocationClass {
  int station = 0;
  int weight_class = 5;  // 1 lightest to 5 heaviest
  friend bool operator==(const LocationClass&, const LocationClass&) = default;
};

// One move of the fugitive as the game keeps it, for the look back at his route once the game is over.
struct RouteStep {
  int move = 0;        // his count of moves once it was made, 1 to 24
  int station = 0;     // where it took him; a pass leaves him where he was
  int ticket = -1;     // TicketKind, or -1 for a pass
  int double_leg = 0;  // 0 a single move; 1 or 2 the first or second leg of a double move
  std::array<int, detective_count> detectives{};  // where each detective stood as he made it
  friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

// A route's steps, at most 24, held in place: every trial of the computer players copies the game, and
// a fixed array costs it no allocation.
struct RouteSteps {
  std::array<RouteStep, 24> items{};
  std::size_t count = 0;

  RouteSteps() = default;
  RouteSteps(std::initializer_list<RouteStep> steps) {
    for (const RouteStep& s : steps) push_back(s);
  }
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // A 25th step is no move of a game: it is not kept.
  void push_back(const RouteStep& s) {
    if (count < items.size()) items[count++] = s;
  }
  const RouteStep* begin() const { return items.data(); }
  const RouteStep* end() const { return items.data() + count; }
  const RouteStep& operator[](std::size_t i) const { return items[i]; }
  const RouteStep& back() const { return items[count - 1]; }
  RouteStep& back() { return items[count - 1]; }
  friend bool operator==(const RouteSteps& a, const RouteSteps& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

// The fugitive's route since the game was dealt or loaded: a saved game keeps none, so a loaded game's
// route begins at the load. Kept by the turns, read only once the game is over.
struct FugitiveRoute {
  int first_move = 0;  // moves made when it began: 0 for a dealt game
  int start = 0;       // his station then
  std::array<int, detective_count> start_detectives{};
  RouteSteps steps;
  friend bool operator==(const FugitiveRoute&, const FugitiveRoute&) = default;
};

inline constexpr std::array<std::uint32_t, detective_count> detective_colours = {0xFF0000, 0xFFFF00, 0xFF00FF,
                                                                                 0x0000FF, 0x00FFFF};

// The one game of the program. It is overwritten member by member by a new or
// loaded game and never replaced as a whole.
struct GameState {
  FugitiveRecord fugitive;
  std::array<DetectiveRecord, detective_count> detectives = {
      DetectiveRecord{detective_colours[0]}, DetectiveRecord{detective_colours[1]},
      DetectiveRecord{detective_colours[2]}, DetectiveRecord{detective_colours[3]},
      DetectiveRecord{detective_colours[4]}};
  bool black_tickets_enabled = true;
  bool limited_tickets = true;
  std::vector<Location> possible_locations;
  std::vector<LocationClass> location_classes;
  int moves_made = 0;
  bool fugitive_is_human = true;
  ComputerLevel computer_level = ComputerLevel::debutant;
  FugitiveRoute route;  // never saved
  friend bool operator==(const GameState&, const GameState&) = default;
};

}  // namespace vaurel
