// The embedded store: one SQLite file in the data folder, in WAL mode, every write synced before it
// returns so that a move told to the devices survives a killed server.
#pragma once

#include <string>

#include "server/store.h"

struct sqlite3;

namespace vaurel::server {

class SqliteStore : public RoomStore {
 public:
  // Makes the folder's file if needed; throws with a French message when it cannot be opened.
  explicit SqliteStore(const std::string& folder);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void add_room(const StoredRoom& room) override;
  void add_action(const std::string& code, std::size_t index, const Action& action,
                  std::int64_t now) override;
  void touch(const std::string& code, std::int64_t now) override;
  std::vector<StoredRoom> load_rooms() override;
  void remove_room(const std::string& code) override;

 private:
  sqlite3* db_ = nullptr;
};

inline constexpr const char* store_file_name = "vaurel-serveur.sqlite";

}  // namespace vaurel::server
