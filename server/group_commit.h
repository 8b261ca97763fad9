// Group commit between the hub and a store that syncs: the hub's writes wait in order, the store takes
// them in batches, one transaction and one sync for each, while the hub goes on with the next messages.
// A message waits until every write made before it is on the disk: a view that shows a move goes out
// only once the move is stored, even a view that carries no write of its own (a device joining or
// watching a room whose last move is still being synced). No threads here: the server's network layer
// runs the commits on a thread of their own and reports back; the tests drive both sides by hand.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/hub.h"
#include "server/store.h"

namespace vaurel::server {

using StoreWrite = std::function<void(RoomStore&)>;

// What the hub sees as its store: every write is queued, none fails here. A write the disk refuses
// later fails its whole batch, and the server stops before telling anyone of it.
class QueuedStore : public RoomStore {
 public:
  void add_room(const StoredRoom& room) override;
  void replace_room(const StoredRoom& room) override;
  void add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                   std::int64_t now) override;
  void touch(const std::string& code, std::int64_t now) override;
  // The rooms are loaded from the real store before the server starts; nothing to load here.
  std::vector<StoredRoom> load_rooms() override;
  void remove_room(const std::string& code) override;

  std::vector<StoreWrite> writes;
};

// Applies a batch to a store: the writes in the order they were made.
void apply_writes(const std::vector<StoreWrite>& writes, RoomStore& store);

struct Released {
  std::vector<Outgoing> messages;
  std::vector<ConnectionId> closes;  // after their last messages
};

class GroupCommit {
 public:
  // Where the hub writes.
  RoomStore& store() { return queued_; }

  // A reply to send once every write made until now is stored; `close`: then close `from`.
  void hold(const Reply& reply, ConnectionId from);
  bool close_pending(ConnectionId c) const;

  // At the end of a turn of the event loop: the writes to commit now, when no commit is under way and
  // some are waiting. `ready` gets the messages that wait on no write at all.
  std::optional<std::vector<StoreWrite>> take(Released& ready);
  // The commit of the writes taken last returned: the messages that waited on it.
  Released committed();

  bool in_flight() const { return in_flight_; }

 private:
  QueuedStore queued_;
  Released waiting_;  // on the writes still queued, or on the commit under way
  Released in_commit_;
  bool in_flight_ = false;
};

}  // namespace vaurel::server
