/*
 * Holds rooms in a plain map for the in-memory store, and turns rooms into their stored form and
 * back. Both ways back start from the seed and the stored moves: replay_room() hands over a
 * complete list, while replay_human_moves() lets the computer players move anew between the human
 * moves.
 */
#include "server/store.h"

#include <stdexcept>

namespace vaurel::server {

void MemoryStore::add_room(const StoredRoom& room) {
  if (failing) throw std::runtime_error("stockage indisponible");
  // Assigning through operator[] overwrites a room of the same code, which replace_room() relies
  // on.
  rooms[room.code] = room;
}

void MemoryStore::replace_room(const StoredRoom& room) { add_room(room); }

void MemoryStore::add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                              std::int64_t now) {
  if (failing) throw std::runtime_error("stockage indisponible");
  StoredRoom& r = rooms.at(code);
  // With four moves stored only index 4 passes, which shuts out repeats and gaps alike; an unknown
  // code has already thrown in at().
  if (r.actions.size() != index) throw std::runtime_error("coup déjà enregistré");
  r.actions.insert(r.actions.end(), actions.begin(), actions.end());
  r.last_active = now;
}

void MemoryStore::touch(const std::string& code, std::int64_t now) {
  if (failing) throw std::runtime_error("stockage indisponible");
  const auto it = rooms.find(code);
  if (it != rooms.end()) it->second.last_active = now;
}

std::vector<StoredRoom> MemoryStore::load_rooms() {
  std::vector<StoredRoom> all;
  for (const auto& [code, room] : rooms) all.push_back(room);
  return all;
}

std::optional<StoredRoom> MemoryStore::load_room(const std::string& code) {
  const auto it = rooms.find(code);
  if (it == rooms.end()) return std::nullopt;
  return it->second;
}

void MemoryStore::remove_room(const std::string& code) {
  if (failing) throw std::runtime_error("stockage indisponible");
  rooms.erase(code);
}

StoredRoom stored_room(const Room& room) {
  return StoredRoom{room.code,    room.seed,        room.configuration, room.devices,
                    room.created, room.last_active, room.actions};
}

Room replay_room(const BoardGraph& board, const StoredRoom& stored) {
  Room room = rebuild_room(board, stored.code, stored.seed, stored.configuration, stored.devices,
                           stored.created, stored.actions);
  // rebuild_room() is not given this time, so it is set afterwards.
  room.last_active = stored.last_active;
  return room;
}

Room replay_human_moves(const BoardGraph& board, const StoredRoom& stored, const ComputerPlayers& players) {
  Room room = make_room(board, stored.code, stored.seed, stored.configuration, stored.devices, stored.created,
                        players);
  for (const Action& action : stored.actions) {
    // One refused move gives up the whole room; migrate() catches this and lists the room as
    // failed.
    if (!play_action(board, room, all_seats(), action, players).accepted()) {
      throw std::runtime_error("salle " + stored.code + " : un coup enregistré est refusé");
    }
  }
  room.last_active = stored.last_active;
  return room;
}

}  // namespace vaurel::server
