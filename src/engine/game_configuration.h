// Who plays each role and the two rule options, from the configuration screen to the dealing of a game.
#pragma once

#include <array>

#include "model/game_state.h"

namespace vaurel {

struct GameConfiguration {
  bool fugitive_is_human = false;
  std::array<int, detective_count> detective_kinds = {human, human, human, human, human};
  bool black_tickets_enabled = true;
  bool limited_tickets = true;
  ComputerLevel computer_level = ComputerLevel::debutant;
  friend bool operator==(const GameConfiguration&, const GameConfiguration&) = default;
};

// What every new game offers first: a computer fugitive against five human detectives.
inline constexpr GameConfiguration starting_configuration{};

}  // namespace vaurel
