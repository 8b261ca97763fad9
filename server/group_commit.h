// Group commit between the hub and a store that syncs: the hub's writes wait in order, the store takes
// them in batches, one transaction and one sync for each, while the hub goes on with the next messages.
// A message waits until every write made before it is on the disk: a view that shows a move goes out
// only once the move is stored, even a view that carries no write of its own (a device joining or
// watching a room whose last move is still being synced). No threads here: the server's network layer
// runs the commits on a thread of their own and reports back; the tests drive both sides by hand.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/hub.h"
#include "server/store.h"

namespace vaurel::server {

using StoreWrite = std::function<void(RoomStore&)>;

// One write waiting for the disk: the room it changes, the connection whose message made it (0 for
// none) and what that device is told if the disk refuses it (nothing for a write nobody asked for).
struct QueuedWrite {
  std::string room;
  std::string refusal;
  ConnectionId from = 0;
  bool held = false;  // its sender is known
  StoreWrite write;
};

// What the hub sees as its store: every write is queued. While the disk refuses writes (`available`
// false) every write fails at once instead, so that the hub refuses the move and changes nothing; the
// server tries the disk again now and then and says when it takes writes again.
class QueuedStore : public RoomStore {
 public:
  void add_room(const StoredRoom& room) override;
  void replace_room(const StoredRoom& room) override;
  void add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                   std::int64_t now) override;
  void touch(const std::string& code, std::int64_t now) override;
  // The rooms are loaded from the real store before the server starts; nothing to load here.
  std::vector<StoredRoom> load_rooms() override;
  std::optional<StoredRoom> load_room(const std::string& code) override;
  void remove_room(const std::string& code) override;

  std::vector<QueuedWrite> writes;
  bool available = true;

 private:
  void queue(const std::string& room, std::string refusal, StoreWrite write);
};

// Applies a batch to a store: the writes in the order they were made.
void apply_writes(const std::vector<QueuedWrite>& writes, RoomStore& store);
// The rooms a batch changes, each once.
std::vector<std::string> rooms_of(const std::vector<QueuedWrite>& writes);

struct Released {
  std::vector<Outgoing> messages;
  std::vector<ConnectionId> closes;  // after their last messages
  std::vector<ConnectionId> answered;  // those among `messages` that answer each sender's own message
};

class GroupCommit {
 public:
  // Where the hub writes.
  QueuedStore& store() { return queued_; }

  // A reply to send once every write made until now is stored; `close`: then close `from`. The writes
  // made since the last call were made by `from`'s message.
  void hold(const Reply& reply, ConnectionId from);
  bool close_pending(ConnectionId c) const;

  // At the end of a turn of the event loop: the writes to commit now, when no commit is under way and
  // some are waiting. `ready` gets the messages that wait on no write at all.
  std::optional<std::vector<QueuedWrite>> take(Released& ready);
  // The commit of the writes taken last returned: the messages that waited on it.
  Released committed();
  // The disk refused the writes taken last; `kept` is what it holds of each of their rooms (nothing
  // for a room it does not hold). Those rooms go back to it in the hub, and the writes queued since
  // for them are dropped too: nothing of them is applied, and nothing a device was to hear of those
  // rooms is sent. Each device whose move was refused is told `stockage` and may send it again; any
  // other connection of those rooms whose own message was to be answered (joining, watching) gets the
  // room as it is, and the others hear nothing: what they last saw is what the disk holds. The
  // messages of the other rooms go out as if the commit had passed.
  Released refused(Hub& hub, const std::map<std::string, std::optional<StoredRoom>>& kept);

  bool in_flight() const { return in_flight_; }

 private:
  QueuedStore queued_;
  Released waiting_;  // on the writes still queued, or on the commit under way
  Released in_commit_;
  std::vector<QueuedWrite> in_commit_writes_;
  bool in_flight_ = false;
};

}  // namespace vaurel::server
