/*
 * Turns the hub's store calls into closures that wait in a queue, and keeps back the replies that
 * depend on them until their batch is reported stored or refused. After each message `hold` files
 * the reply and stamps the new writes with their sender. `take` then moves queue and replies
 * together into the commit slot, which `committed` or `refused` empties. One batch is out at a
 * time, so a `take` that returned writes must be followed by one of those two before another can.
 */
#include "server/group_commit.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "server/protocol.h"

namespace vaurel::server {

void QueuedStore::queue(const std::string& room, std::string refusal, StoreWrite write) {
  // Throws before anything is queued, so a failed call leaves no write behind.
  if (!available) throw std::runtime_error("stockage indisponible");
  writes.push_back(QueuedWrite{room, std::move(refusal), 0, false, std::move(write)});
}

void QueuedStore::add_room(const StoredRoom& room) {
  // The closure holds its own copy of the room, because it runs after this call has returned.
  queue(room.code, "La salle n'a pas pu être enregistrée.", [room](RoomStore& s) { s.add_room(room); });
}

void QueuedStore::replace_room(const StoredRoom& room) {
  queue(room.code, "La nouvelle partie n'a pas pu être enregistrée.",
        [room](RoomStore& s) { s.replace_room(room); });
}

void QueuedStore::add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                              std::int64_t now) {
  queue(code, "Le coup n'a pas pu être enregistré : rejouez-le.",
        [code, index, actions, now](RoomStore& s) { s.add_actions(code, index, actions, now); });
}

void QueuedStore::touch(const std::string& code, std::int64_t now) {
  // With an empty refusal, `refused` sends no error for this write.
  queue(code, {}, [code, now](RoomStore& s) { s.touch(code, now); });
}

std::vector<StoredRoom> QueuedStore::load_rooms() { return {}; }

std::optional<StoredRoom> QueuedStore::load_room(const std::string&) { return std::nullopt; }

void QueuedStore::remove_room(const std::string& code) {
  queue(code, {}, [code](RoomStore& s) { s.remove_room(code); });
}

void apply_writes(const std::vector<QueuedWrite>& writes, RoomStore& store) {
  for (const QueuedWrite& w : writes) w.write(store);
}

std::vector<std::string> rooms_of(const std::vector<QueuedWrite>& writes) {
  std::vector<std::string> rooms;
  for (const QueuedWrite& w : writes) {
    // Rooms keep the order of their first write: writes for A, B, A give A, B.
    if (std::find(rooms.begin(), rooms.end(), w.room) == rooms.end()) rooms.push_back(w.room);
  }
  return rooms;
}

void GroupCommit::hold(const Reply& reply, ConnectionId from) {
  for (QueuedWrite& w : queued_.writes) {
    // Writes stamped by an earlier call keep their sender; only those queued since then get
    // `from`.
    if (!w.held) {
      w.from = from;
      w.held = true;
    }
  }
  waiting_.messages.insert(waiting_.messages.end(), reply.messages.begin(), reply.messages.end());
  if (reply.close) waiting_.closes.push_back(from);
  for (const Outgoing& o : reply.messages) {
    if (o.to == from) {
      waiting_.answered.push_back(from);
      break;
    }
  }
}

bool GroupCommit::close_pending(ConnectionId c) const {
  const auto has = [c](const std::vector<ConnectionId>& v) {
    return std::find(v.begin(), v.end(), c) != v.end();
  };
  return has(waiting_.closes) || has(in_commit_.closes);
}

std::optional<std::vector<QueuedWrite>> GroupCommit::take(Released& ready) {
  // A commit under way: what waits now may show its writes, so it waits for the next one.
  if (in_flight_) return std::nullopt;
  // With no commit out and no write queued, the waiting replies depend on nothing and can leave at
  // once.
  if (queued_.writes.empty()) {
    ready = std::exchange(waiting_, Released{});
    return std::nullopt;
  }
  in_commit_ = std::exchange(waiting_, Released{});
  in_flight_ = true;
  in_commit_writes_ = std::exchange(queued_.writes, {});
  // The caller gets a copy; the batch kept here tells `refused` which rooms and senders it
  // concerned.
  return in_commit_writes_;
}

Released GroupCommit::committed() {
  in_flight_ = false;
  in_commit_writes_.clear();
  return std::exchange(in_commit_, Released{});
}

Released GroupCommit::refused(Hub& hub, const std::map<std::string, std::optional<StoredRoom>>& kept) {
  in_flight_ = false;
  std::vector<QueuedWrite> lost = std::exchange(in_commit_writes_, {});
  std::set<std::string> rooms;
  for (const QueuedWrite& w : lost) rooms.insert(w.room);
  // The writes queued since for those rooms were made on what the disk refused.
  std::vector<QueuedWrite> still_queued;
  // If the batch wrote to A and B and the queue holds A then C, `lost` becomes A, B, A and only C
  // stays queued, in its old order.
  for (QueuedWrite& w : queued_.writes) (rooms.count(w.room) ? lost : still_queued).push_back(std::move(w));
  queued_.writes = std::move(still_queued);
  // Whatever those rooms' connections were to hear may show what the disk refused.
  std::set<ConnectionId> in_rooms;
  for (const auto& [c, a] : hub.attached) {
    if (rooms.count(a.room)) in_rooms.insert(c);
  }
  restore_rooms(hub, kept);
  std::set<ConnectionId> unanswered;
  const auto keep_others = [&](Released& r) {
    std::vector<Outgoing> messages;
    for (Outgoing& o : r.messages) {
      if (!in_rooms.count(o.to)) messages.push_back(std::move(o));
    }
    r.messages = std::move(messages);
    std::vector<ConnectionId> answered;
    for (ConnectionId c : r.answered) {
      if (in_rooms.count(c)) {
        unanswered.insert(c);
      } else {
        answered.push_back(c);
      }
    }
    r.answered = std::move(answered);
  };
  keep_others(in_commit_);
  // Replies for other rooms stay in `waiting_` until a later `take`, as their own writes may still
  // be queued.
  keep_others(waiting_);
  Released out = std::exchange(in_commit_, Released{});
  std::set<ConnectionId> told;
  for (const QueuedWrite& w : lost) {
    if (w.from == 0 || w.refusal.empty()) continue;
    out.messages.push_back(Outgoing{w.from, error_text(ErrorMessage{"stockage", w.refusal})});
    told.insert(w.from);
  }
  for (ConnectionId c : unanswered) {
    if (told.count(c)) continue;
    // Read after `restore_rooms`, so the answer shows the restored room; senders already told of a
    // refusal are skipped.
    const std::vector<Outgoing> now = room_as_it_is(hub, c);
    out.messages.insert(out.messages.end(), now.begin(), now.end());
  }
  return out;
}

}  // namespace vaurel::server
