#include "server/group_commit.h"

#include <algorithm>
#include <utility>

namespace vaurel::server {

void QueuedStore::add_room(const StoredRoom& room) {
  writes.push_back([room](RoomStore& s) { s.add_room(room); });
}

void QueuedStore::replace_room(const StoredRoom& room) {
  writes.push_back([room](RoomStore& s) { s.replace_room(room); });
}

void QueuedStore::add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                              std::int64_t now) {
  writes.push_back([code, index, actions, now](RoomStore& s) { s.add_actions(code, index, actions, now); });
}

void QueuedStore::touch(const std::string& code, std::int64_t now) {
  writes.push_back([code, now](RoomStore& s) { s.touch(code, now); });
}

std::vector<StoredRoom> QueuedStore::load_rooms() { return {}; }

void QueuedStore::remove_room(const std::string& code) {
  writes.push_back([code](RoomStore& s) { s.remove_room(code); });
}

void apply_writes(const std::vector<StoreWrite>& writes, RoomStore& store) {
  for (const StoreWrite& w : writes) w(store);
}

void GroupCommit::hold(const Reply& reply, ConnectionId from) {
  waiting_.messages.insert(waiting_.messages.end(), reply.messages.begin(), reply.messages.end());
  if (reply.close) waiting_.closes.push_back(from);
}

bool GroupCommit::close_pending(ConnectionId c) const {
  const auto has = [c](const std::vector<ConnectionId>& v) {
    return std::find(v.begin(), v.end(), c) != v.end();
  };
  return has(waiting_.closes) || has(in_commit_.closes);
}

std::optional<std::vector<StoreWrite>> GroupCommit::take(Released& ready) {
  // A commit under way: what waits now may show its writes, so it waits for the next one.
  if (in_flight_) return std::nullopt;
  if (queued_.writes.empty()) {
    ready = std::exchange(waiting_, Released{});
    return std::nullopt;
  }
  in_commit_ = std::exchange(waiting_, Released{});
  in_flight_ = true;
  return std::exchange(queued_.writes, {});
}

Released GroupCommit::committed() {
  in_flight_ = false;
  return std::exchange(in_commit_, Released{});
}

}  // namespace vaurel::server
