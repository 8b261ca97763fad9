// Every room of one server and the connections attached to them: a message in, the messages out. No
// network here: the server's network layer and the tests drive it alike.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/board.h"
#include "server/room.h"
#include "server/store.h"

namespace vaurel::server {

using ConnectionId = std::uint64_t;

struct Outgoing {
  ConnectionId to = 0;
  std::string text;
};

// What to send after a message, and whether to close the connection that sent it.
struct Reply {
  std::vector<Outgoing> messages;
  bool close = false;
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

struct Hub {
  const BoardGraph* board = nullptr;
  RoomStore* store = nullptr;
  ComputerPlayers players;
  std::map<std::string, Room> rooms;
  std::map<std::string, Presence> presence;
  std::map<ConnectionId, Attachment> attached;
  std::map<ConnectionId, int> errors;
};

// Loads every stored room and replays it; returns the codes of those that could not be replayed.
std::vector<std::string> load_rooms(Hub& hub);

// `may_create`: whether the sender's address may make one more room now.
Reply receive(Hub& hub, ConnectionId from, std::string_view text, std::int64_t now, bool may_create = true);
// A connection closed or timed out: its seats are free to be taken again by their token. Returns what
// to tell the room's other connections (who is still there).
std::vector<Outgoing> disconnect(Hub& hub, ConnectionId connection);
// Removes the rooms idle for 30 days; returns the connections that were attached to them.
std::vector<ConnectionId> remove_idle_rooms(Hub& hub, std::int64_t now);

}  // namespace vaurel::server
