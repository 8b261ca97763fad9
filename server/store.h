// Where rooms are kept so that a restarted server finds them: a room's seed, configuration and devices,
// then every move played in it, the computer's included, each with the generator after it. The server
// stores a move before it tells any device of it. This interface is the seam for a store that several
// server instances share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/room.h"

namespace vaurel::server {

struct StoredRoom {
  std::string code;
  std::uint64_t seed = 0;
  GameConfiguration configuration;
  std::vector<Device> devices;
  std::int64_t created = 0;
  std::int64_t last_active = 0;
  std::vector<Action> actions;
};

// Each call is durable when it returns, and throws when it cannot be; the server's QueuedStore
// (group_commit.h) instead holds its writes, and every message after them, until a batch is synced.
class RoomStore {
 public:
  virtual ~RoomStore() = default;
  virtual void add_room(const StoredRoom& room) = 0;
  // The moves played from place `index` of the room's list on, in one write: a move is never stored
  // twice, and a person's move is stored with the computer's answers to it or not at all.
  virtual void add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                           std::int64_t now) = 0;
  virtual void touch(const std::string& code, std::int64_t now) = 0;
  virtual std::vector<StoredRoom> load_rooms() = 0;
  // One room as it is stored; nothing when none has that code.
  virtual std::optional<StoredRoom> load_room(const std::string& code) = 0;
  virtual void remove_room(const std::string& code) = 0;
  // Another game in the room: its seed, devices and moves in place of the old ones, in one write.
  virtual void replace_room(const StoredRoom& room) = 0;
};

// In memory, for tests and for a server run without a data folder; `failing` makes every write throw.
class MemoryStore : public RoomStore {
 public:
  void add_room(const StoredRoom& room) override;
  void add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                   std::int64_t now) override;
  void touch(const std::string& code, std::int64_t now) override;
  std::vector<StoredRoom> load_rooms() override;
  std::optional<StoredRoom> load_room(const std::string& code) override;
  void remove_room(const std::string& code) override;
  void replace_room(const StoredRoom& room) override;

  std::map<std::string, StoredRoom> rooms;
  bool failing = false;
};

StoredRoom stored_room(const Room& room);
// The room as it was: dealt again from its seed, then every stored move played through the engine
// alone; no computer player is asked. Throws when a stored move is refused.
Room replay_room(const BoardGraph& board, const StoredRoom& stored);
// A room of a store that kept only the human moves: dealt again, the computer's roles played again by
// the players around each stored human move. Throws when one is refused.
Room replay_human_moves(const BoardGraph& board, const StoredRoom& stored, const ComputerPlayers& players);

}  // namespace vaurel::server
