/*
 * Keeps a windowless game moving by queuing a press whenever a wait would find nothing queued, and
 * opens the surface its table draws on.
 */
#include "flow/computer_table.h"

#include <utility>

namespace vaurel {

std::optional<PlatformEvent> ClickingPlatform::next_event(bool wait) {
  if (wait && inner.scripted.empty() && inner.arrived.empty()) inner.press(1, 1);
  return inner.next_event(wait);
}

ComputerTable::ComputerTable(const BoardGraph& board, const Pictures& pictures, GameState& game,
                             Random& random, RoundWatch watch, bool full_screen)
    : surface(make_surface(platform)), table{surface,    board,           game, random, pictures,
                                             save_slots, std::move(watch)} {
  // The platform's reported size depends on this flag, so it is set before the window opens.
  platform.full_screen = full_screen;
  open_window(surface, 1000, 603, 10, 10);
}

}  // namespace vaurel
