/*
 * Writes both sides' pools as text, taking no random source because nothing is drawn from them.
 */
#include "ai/decision_report.h"

#include <cstdio>

#include "ai/detective_ai.h"
#include "ai/fugitive_ai.h"

namespace vaurel {

namespace {

std::string move_text(const Move& m) {
  char text[32];
  // Two 32-bit numbers of up to 11 characters, the slash and the terminator need 24 bytes, so 32
  // suffice.
  std::snprintf(text, sizeof text, "%d/%d", m.station, m.ticket);
  return text;
}

}  // namespace

std::string decision_report(const BoardGraph& board, const GameState& game) {
  std::string out;
  const FugitivePool fugitive = fugitive_move_pool(board, game);
  out += "fugitive pool " + std::to_string(fugitive.size()) + "\n";
  for (const std::vector<Move>& legs : fugitive) {
    for (std::size_t i = 0; i < legs.size(); ++i) out += (i ? " " : "") + move_text(legs[i]);
    out += "\n";
  }

  DetectiveFlags which{};
  for (int d = 0; d < detective_count; ++d) {
    // Narrower than in play_computer_round, which plans for every detective who is not absent.
    which[d] = game.detectives[d].kind == computer && detective_can_move(board, game, d);
  }
  // When nobody can move, the pool still holds one joint move, printed as a line of dashes under a
  // count of 1.
  const std::vector<JointMove> detectives = detective_plan_pool(board, game, which);
  out += "detectives pool " + std::to_string(detectives.size()) + "\n";
  for (const JointMove& joint : detectives) {
    for (int d = 0; d < detective_count; ++d) {
      if (d) out += " ";
      out += joint[d] ? move_text(*joint[d]) : "-";
    }
    out += "\n";
  }
  return out;
}

}  // namespace vaurel
