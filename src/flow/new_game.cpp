/*
 * Runs the configuration screen from the starting choice and deals the accepted result with the
 * table's own random source.
 */
#include "flow/new_game.h"

#include <optional>

#include "engine/deal.h"
#include "flow/configure_game.h"

namespace vaurel {

bool new_game(Table& table) {
  const std::optional<GameConfiguration> chosen = configure_game(table.surface, starting_configuration);
  if (!chosen) return false;
  deal_new_game(table.board, table.game, *chosen, table.random);
  return true;
}

}  // namespace vaurel
