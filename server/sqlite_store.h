// The embedded store: one SQLite file in the data folder, in WAL mode, every write synced before it
// returns so that a move told to the devices survives a killed server. The file says which version of
// its tables and of the game's rules wrote it: a file of a newer server is refused, never changed; a
// file of the server that kept only the human moves is brought up to date once, by migrate(); one whose
// devices had a single token each, when it is opened for writing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vaurel::server {

// The version of the store's tables: 0 for the files that kept a room's seed and its human moves only,
// 1 for those that kept every move and one token per device, 2 since a device has a secret and a link.
inline constexpr int store_schema_version = 2;

class SqliteStore : public RoomStore {
 public:
  // Makes the folder's file if needed; throws with a French message when it cannot be opened, or when
  // a newer server wrote it (and then changes nothing in it). A file in a folder that cannot be written
  // to is opened for reading only: every write then fails, until can_write() finds the folder writable.
  explicit SqliteStore(const std::string& folder);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void add_room(const StoredRoom& room) override;
  void add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                   std::int64_t now) override;
  void touch(const std::string& code, std::int64_t now) override;
  std::vector<StoredRoom> load_rooms() override;
  std::optional<StoredRoom> load_room(const std::string& code) override;
  void remove_room(const std::string& code) override;
  void replace_room(const StoredRoom& room) override;

  // Group commit: the writes between the two calls go to the disk in one transaction, one sync for all
  // of them. The server tells no device of any of them before commit_batch returns; a write that fails
  // inside the batch is undone alone. commit_batch throws when the disk refuses the transaction.
  void begin_batch();
  void commit_batch();
  // A write of the batch failed: none of the batch is kept.
  void abandon_batch();
  // Whether the disk takes a write again: one small synced transaction that changes nothing.
  bool can_write();

  // Whether the file kept only the human moves: load_rooms then reads them so, and migrate() must run
  // before any write.
  bool needs_migration() const { return legacy_; }
  // Plays every room of such a file again with these computer players and writes its whole list of
  // moves, with the versions, in one transaction. Returns the codes of the rooms that could not be
  // played again: they are removed, as that server could not have taken them up either.
  std::vector<std::string> migrate(const BoardGraph& board, const ComputerPlayers& players);

 private:
  // One write: its own transaction, or a savepoint inside the batch.
  template <class Write>
  void write(Write&& w);
  // The room's rows, inside a write.
  void insert_room(const StoredRoom& room);
  // The rooms whose code is `code`, or every room when it is empty.
  std::vector<StoredRoom> select_rooms(const std::string& code);

  sqlite3_stmt* statement(const char* sql);  // prepared once, reset for this use
  void step(const char* sql);
  void insert_action(const std::string& code, std::size_t index, const Action& action);

  // Opens the file and checks its versions; makes its tables when it is new.
  sqlite3* open_file(bool read_only);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool read_only_ = false;
  std::map<std::string, sqlite3_stmt*> statements_;
  bool batch_ = false;
  bool legacy_ = false;
};

// A room's parts as the stores write them (each store's tables hold these texts); the readers throw on
// a text they cannot read.
std::string device_text(const Device& d);
Device device_from_text(const std::string& t, std::size_t number);
std::string configuration_text(const GameConfiguration& c);
GameConfiguration configuration_from_text(const std::string& t);
std::string plan_text(const JointMove& plan);
JointMove plan_from_text(const std::string& t);

inline constexpr const char* store_file_name = "vaurel-serveur.sqlite";

}  // namespace vaurel::server
