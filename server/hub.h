// Every room of one server and the connections attached to them: a message in, the messages out. No
// network here: the server's network layer and the tests drive it alike.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/board.h"
#include "server/protocol.h"
#include "server/room.h"
#include "server/secrets.h"
#include "server/store.h"

namespace vaurel::server {

using ConnectionId = std::uint64_t;

struct Outgoing {
  ConnectionId to = 0;
  std::string text;
};

// What to send after a message, and whether to close the connection that sent it; `room_made`: the
// message made a new room (what the limit of rooms per address counts).
struct Reply {
  std::vector<Outgoing> messages;
  bool close = false;
  bool room_made = false;
};

// A connection holds one device's seats in one room, or watches one room.
struct Attachment {
  std::string room;
  int device = -1;  // -1 for a watcher
};

struct Presence {
  std::vector<ConnectionId> devices;  // the connection holding each device, 0 for none
  std::vector<ConnectionId> watchers;
};

inline constexpr int errors_before_close = 5;
inline constexpr std::size_t watchers_per_room = 32;
inline constexpr std::int64_t idle_room_seconds = 30LL * 24 * 3600;

// The computer's decisions handed out by the hub. The expert's are long: they are served in the order
// they were asked, each room having at most one of them waiting, and their devices are shown that the
// computer thinks and about how long. The other levels' take well under a millisecond: their room's
// views wait for them, as if they were made in place.
struct Thinking {
  std::deque<DecisionRequest> asked;  // not yet taken by the network layer
  std::map<std::uint64_t, double>
      expert_work;            // the expert's requests not yet answered: the seconds each is expected to take
  double expert_seconds = 0;  // their sum
  std::array<double, 2> expected{0.1, 0.1};  // seconds an expert decision takes, by kind, as last measured
  int workers = 1;                           // the threads that work the expert's decisions out
  double limit_seconds = 10;                 // beyond this wait, no new room may be made with the expert
  std::uint64_t next = 1;
};

struct Hub {
  const BoardGraph* board = nullptr;
  RoomStore* store = nullptr;
  // Where the rooms' seeds, tokens and codes are drawn: system_random() in the server, a seeded source
  // in tests. Needed only to make rooms and deal new games.
  RandomSource random;
  ComputerPlayers players;
  std::map<std::string, Room> rooms;
  std::map<std::string, Presence> presence;
  std::map<ConnectionId, Attachment> attached;
  std::map<ConnectionId, int> errors;
  // Without `deferred` the computer decides in place, before the hub answers; with it, its decisions are
  // handed out (take_decisions) and their results taken back (decided).
  bool deferred = false;
  Thinking thinking;
  // Rooms whose computer's move the store could not keep: the computer plays again once it writes.
  std::set<std::string> waiting_for_disk;
};

// The decisions asked since the last call, in the order they were asked.
std::vector<DecisionRequest> take_decisions(Hub& hub);
// A decision worked out: played in its room (unless the room was removed or dealt again meanwhile: a
// late result is dropped), with the views of what it played.
Reply decided(Hub& hub, const DecisionResult& result, std::int64_t now);
// How long a decision asked now would wait, in seconds, from the expert's work still to do.
double expected_wait(const Hub& hub);

// Loads every stored room and replays it; returns the codes of those that could not be replayed.
std::vector<std::string> load_rooms(Hub& hub);
// One stored room replayed into the hub, as a start does for each (a store that several servers share
// gives its rooms one at a time, when a connection asks for one). Throws when it cannot be replayed.
void adopt_room(Hub& hub, const StoredRoom& stored);
// No connection holds a seat in the room nor watches it.
bool unattended(const Hub& hub, const std::string& code);
// The room leaves this server's memory, with no connection in it: another server may take it.
void let_go(Hub& hub, const std::string& code);

// The error to send a connection, counted among its faults unless `counts` is false (a fault of nobody's
// on the device): the fifth closes it.
Reply error_reply(Hub& hub, ConnectionId from, const ErrorMessage& error, bool counts = true);

// `may_create`: whether the sender's address may make one more room now.
Reply receive(Hub& hub, ConnectionId from, std::string_view text, std::int64_t now, bool may_create = true);
// A connection closed or timed out: its seats are free to be taken again by their token. Returns what
// to tell the room's other connections (who is still there).
std::vector<Outgoing> disconnect(Hub& hub, ConnectionId connection);
// Removes the rooms idle for 30 days; returns the connections that were attached to them.
std::vector<ConnectionId> remove_idle_rooms(Hub& hub, std::int64_t now);

// The store could not keep the last writes of these rooms: each goes back to what the store holds of it
// (rebuilt from its stored moves), or is gone, its connections let go, when the store holds nothing.
void restore_rooms(Hub& hub, const std::map<std::string, std::optional<StoredRoom>>& kept);
// The store takes writes again: the computer plays where its move could not be kept.
Reply disk_writes_again(Hub& hub, std::int64_t now);
// A connection's view of its room as it is, and who is there; nothing for a connection in no room.
std::vector<Outgoing> room_as_it_is(const Hub& hub, ConnectionId connection);

}  // namespace vaurel::server
