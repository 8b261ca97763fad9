// The store that several server instances share: PostgreSQL, through libpq. The same rooms, devices
// and moves as the embedded store, each transaction committed (synchronously) before the call returns.
//
// A room is played by one instance at a time: the instance that holds it is written in its row. An
// instance takes a room when a connection for it first arrives, if nobody holds it or its holder is no
// longer alive, and lets go of it when its last connection leaves. Every write of a room checks, in its
// own transaction, that this instance still holds it: an instance that lost a room (declared dead while
// it was only slow, then taken over) has its moves refused instead of playing a second game beside the
// new holder's. An instance is alive while it renews its row in `instances` (every second); one that
// died (kill -9, a lost machine) stops renewing, and its rooms are free `lease_seconds` later.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/store.h"

struct pg_conn;
struct pg_result;

namespace vaurel::server {

// The version of the shared tables: 1 kept one token per device, 2 a device's secret and its link. Tables
// of version 1 are brought up to date by the first instance that opens them.
inline constexpr int postgres_schema_version = 2;
// How long after its last renewal a silent instance's rooms may be taken.
inline constexpr int lease_seconds = 5;

// A write refused because another instance holds the room now.
struct RoomLost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PostgresStore : public RoomStore {
 public:
  // Connects, creates the tables with their version on the first start of the first instance, refuses
  // tables of a newer server (and then changes nothing); throws with a French message. `instance`: this
  // process's name in the rooms it holds, drawn anew at each start.
  PostgresStore(const std::string& conninfo, std::uint64_t instance);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  // Held by this instance from the start.
  void add_room(const StoredRoom& room) override;
  void add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                   std::int64_t now) override;
  void touch(const std::string& code, std::int64_t now) override;
  // The rooms are taken one at a time, when asked for: none at start.
  std::vector<StoredRoom> load_rooms() override;
  void remove_room(const std::string& code) override;
  void replace_room(const StoredRoom& room) override;

  // The room as stored, if this instance holds it: after a refused batch, what the instance may go on
  // from. Nothing for a room another instance took.
  std::optional<StoredRoom> load_room(const std::string& code);

  // Group commit: the writes between the two calls in one transaction, sent at once; a write that
  // fails makes the whole batch fail at commit_batch, which then keeps none of it.
  void begin_batch();
  void commit_batch();
  // A write of the batch failed: none of the batch is kept.
  void abandon_batch();
  // Whether PostgreSQL takes writes again.
  bool can_write();

  // The room, now held by this instance, unless it does not exist or another live instance holds it.
  // Throws when the store cannot be reached.
  struct Taking {
    enum class Outcome { taken, absent, elsewhere } outcome = Outcome::absent;
    StoredRoom room;
  };
  Taking take_room(const std::string& code);
  // This instance no longer holds the room (if it did).
  void release(const std::string& code);
  // This instance is alive for lease_seconds more; `address` says where it listens, for whoever looks.
  void renew(const std::string& address);
  // A clean stop: every room of this instance is free at once.
  void leave();
  // Removes the rooms last played at `before` or earlier that no live instance holds (those an instance
  // holds, it removes itself); returns how many.
  int remove_idle_rooms(std::int64_t before);

  // Asks the instance that holds the room to let go of it: its devices are then sent where the room's
  // code leads now (an instance that came back after its rooms were taken up elsewhere).
  void ask_for(const std::string& code);
  // The rooms other instances asked for since the last call.
  std::vector<std::string> asked();

  std::uint64_t instance() const { return instance_; }

 private:
  template <class Write>
  void write(Write&& w);
  void ensure_connected();
  void insert_room(const StoredRoom& room);
  void insert_action(const std::string& code, std::size_t index, const Action& action);
  void check_held(const std::string& code, std::int64_t now);
  // A statement of a write: run now, or sent with the batch's.
  void send(const char* sql, const std::vector<std::string>& values);
  bool finish_pipeline(std::string& error, bool& lost);
  // The room's other rows, its own row given (seed, configuration, created, last_active).
  StoredRoom read_room(const std::string& code, pg_result* row);

  std::string conninfo_;
  std::uint64_t instance_;
  pg_conn* db_ = nullptr;
  bool batch_ = false;
  bool listening_ = false;
};

}  // namespace vaurel::server
