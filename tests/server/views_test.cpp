// The views a room's connections get from the part they share, written once: byte for byte those made
// whole, for every seat, at every state of whole games.
#include <gtest/gtest.h>

#include "hub_support.h"
#include "server/protocol.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;

// Plays two whole games through the hub and, at each step, builds the views both ways: from one
// shared part and directly from the room. Comparing the JSON objects for the watcher and for each
// device catches anything the shared part leaves out or leaks from one seat to another.
TEST(Views, ThoseMadeFromTheSharedPartAreThoseMadeWhole) {
  struct Case {
    const char* fugitive;
    std::vector<std::string> detectives;
    std::vector<protocol::Seats> devices;
  };
  const std::vector<Case> cases = {
      {"humain",
       {"humain", "ordinateur", "humain", "absent", "ordinateur"},
       {device(true, {}), device(false, {0}), device(false, {2})}},
      {"ordinateur", {"humain", "humain", "ordinateur", "humain", "absent"}, {device(false, {}), device(false, {0, 1, 3})}},
  };
  for (const Case& c : cases) {
    HubFixture t;
    t.send(1, create_message(c.fugitive, c.detectives, c.devices));
    const std::string code = text_of(t.inbox.at(1).front(), "salle");
    const json::array& invitations = t.inbox.at(1).front().at("invitations").as_array();
    for (std::size_t i = 0; i < invitations.size(); ++i) {
      // The guests connect as 10 and 11. The second case has one invitation at most, so the move
      // loop below skips a connection that has no inbox.
      t.send(10 + i, json::object{{"v", 1},
                                  {"type", "rejoindre"},
                                  {"salle", code},
                                  {"jeton", invitations[i].at("jeton")}});
    }
    Random random = make_random(21);
    int states = 0;
    for (int step = 0; step < 300; ++step) {
      // A copy, so the waiting time set below never reaches the hub's room, and each step starts
      // again from the real state.
      server::Room room = t.hub.rooms.at(code);
      for (const bool thinking : {false, true}) {
        if (thinking) room.shown.thinking_seconds = 7;
        // Taken anew in each pass, since it must reflect the waiting time just set.
        const server::SharedView shared = server::shared_view(room);
        EXPECT_EQ(server::watcher_view(shared), server::watcher_view(room));
        for (int d = 0; d < static_cast<int>(room.devices.size()); ++d) {
          EXPECT_EQ(server::device_view(t.board, room, d, shared), server::device_view(t.board, room, d))
              << "device " << d << ", step " << step;
        }
        ++states;
      }
      if (room.round.stage == Stage::over) break;
      bool moved = false;
      for (server::ConnectionId from : {1, 10, 11}) {
        if (t.inbox.count(from) == 0) continue;
        if (const std::optional<json::object> m = choose_move(t.last(from), random)) {
          t.send(from, *m);
          moved = true;
          // One move per step, so that no state between two persons' moves goes uncompared.
          break;
        }
      }
      ASSERT_TRUE(moved) << "step " << step;
    }
    // Each step counts two states, so this needs at least six steps.
    EXPECT_GT(states, 10);
  }
}

}  // namespace
}  // namespace vaurel
