// vaurel-serveur: the game's pages over HTTP and the rooms over a WebSocket at /jeu, on Boost.Beast and
// Asio. One thread runs every connection and the rooms, so the hub needs no lock; another syncs the
// store's writes, and no message leaves before the writes made before it are synced. The computer never
// thinks on that thread: its decisions are worked out by threads of their own, each on its own copy of
// the room's game, and played back on the network thread. A disk that refuses a write (full, or made
// read-only) stops nothing: the moves it refused are undone and refused with `stockage`, the rooms are
// served as the disk holds them, and play goes on once it writes again.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "model/board.h"
#include "server/group_commit.h"
#include "server/hub.h"
#include "server/net/options.h"
#include "server/protocol.h"
#include "server/postgres_store.h"
#include "server/secrets.h"
#include "server/sqlite_store.h"

namespace vaurel::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t websocket_read_limit = 64 * 1024;  // beyond it Beast closes; below, the hub answers
constexpr std::size_t queued_messages_limit = 256;       // a device that reads nothing is let go
constexpr int expert_niceness = 5;

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Server;
struct HttpSession;

// One connection counted under its address, from its accept (behind a trusted proxy, from its upgrade) to
// its end, whether it is still HTTP or became a WebSocket: a handshake that never ends holds a place too.
class AddressSlot {
 public:
  AddressSlot() = default;
  AddressSlot(std::map<std::string, int>& counts, std::string address)
      : counts_(&counts), address_(std::move(address)) {
    ++counts[address_];
  }
  AddressSlot(AddressSlot&& other) noexcept
      : counts_(std::exchange(other.counts_, nullptr)), address_(std::move(other.address_)) {}
  AddressSlot& operator=(AddressSlot&& other) noexcept {
    if (this != &other) {
      release();
      counts_ = std::exchange(other.counts_, nullptr);
      address_ = std::move(other.address_);
    }
    return *this;
  }
  AddressSlot(const AddressSlot&) = delete;
  AddressSlot& operator=(const AddressSlot&) = delete;
  ~AddressSlot() { release(); }

  bool counted() const { return counts_ != nullptr; }
  const std::string& address() const { return address_; }

 private:
  void release() {
    if (!counts_) return;
    const auto it = counts_->find(address_);
    if (it != counts_->end() && --it->second <= 0) counts_->erase(it);
    counts_ = nullptr;
  }
  std::map<std::string, int>* counts_ = nullptr;
  std::string address_;
};

// One WebSocket connection: reads messages one at a time, writes its queue in order.
struct Session : std::enable_shared_from_this<Session> {
  Session(Server& server, tcp::socket socket, AddressSlot slot, ConnectionId id)
      : server(server), ws(std::move(socket)), slot(std::move(slot)), address(this->slot.address()), id(id) {}
  ~Session();

  void start(http::request<http::string_body> request);
  void read();
  void send(std::string text);
  void write_next();
  void close();

  Server& server;
  websocket::stream<beast::tcp_stream> ws;
  AddressSlot slot;
  std::string address;
  ConnectionId id;
  beast::flat_buffer buffer;
  std::deque<std::string> queue;
  bool closing = false;
  MessageAllowance allowance;
  // Why the connection is closed: the limits' word, or a binary frame.
  websocket::close_reason close_reason{websocket::close_code::policy_error};
};

struct Server {
  // Made after the server in run() and so destroyed before it: the handlers still waiting when it stops
  // hold sessions, whose end leaves the hub and the maps below.
  asio::io_context* io = nullptr;
  asio::steady_timer* sweeper = nullptr;
  asio::steady_timer* accept_pause = nullptr;  // while no descriptor is left
  ServerOptions options;
  std::string reachable;  // the JSON answer of /adresses
  BoardGraph board = make_board();
  std::unique_ptr<SqliteStore> store;
  // Instead, a store several instances share: one connection for the commits, on their thread, and one
  // for this thread, which takes the rooms asked for and says every second that this instance lives.
  std::unique_ptr<PostgresStore> postgres;
  std::unique_ptr<PostgresStore> front;
  asio::thread_pool* taker = nullptr;  // one thread: the only one that touches `front` once started
  asio::steady_timer* renewer = nullptr;
  // The rooms being taken from the shared store, and the connections waiting for each, with the message
  // that asked for it: they read nothing more until it is answered.
  std::map<std::string, std::vector<std::pair<std::shared_ptr<Session>, std::string>>> taking;
  bool renewal_failed = false;
  std::vector<std::string> let_go_waiting;    // their last writes not yet taken by a commit
  std::vector<std::string> let_go_in_commit;  // their last writes in the commit under way
  std::string listening;  // host:port
  Hub hub;
  std::map<ConnectionId, std::weak_ptr<Session>> sessions;
  std::map<std::string, int> connections_by_address;
  // Per address, the HTTP connections kept alive between requests, oldest first: a browser leaves a few
  // open after a page. They give way to the address's next connection when it is at its limit; a
  // handshake that never ends is never idle, and keeps its place.
  std::map<std::string, std::deque<std::weak_ptr<HttpSession>>> idle_http;
  std::map<std::string, std::deque<std::int64_t>> rooms_made;  // creation times per address, last hour
  ConnectionId next_id = 1;

  bool may_create(const std::string& address) {
    std::deque<std::int64_t>& made = rooms_made[address];
    const std::int64_t now = unix_now();
    while (!made.empty() && now - made.front() >= 3600) made.pop_front();
    return static_cast<int>(made.size()) < options.rooms_per_hour;
  }

  // Group commit: the hub's writes are synced on a thread of their own, one transaction for those made
  // while the previous one was syncing, and the event loop goes on meanwhile. Every message waits for
  // the writes made before it: no device hears of a move before it is on the disk, nor sees a state
  // that holds one.
  GroupCommit commits;
  asio::thread_pool* disk = nullptr;  // one thread: the only one that touches the store once started
  bool turn_end_posted = false;

  // The expert's decisions, served in the order they were asked; the other levels' on a thread of their
  // own, so that they never wait behind the expert's.
  asio::thread_pool* thinkers = nullptr;
  asio::thread_pool* quick = nullptr;

  // Hands out the decisions the hub asked for since the last call; each comes back to this thread.
  void think() {
    for (DecisionRequest& request : take_decisions(hub)) {
      asio::thread_pool& pool = request.level == ComputerLevel::expert ? *thinkers : *quick;
      const bool expert = request.level == ComputerLevel::expert;
      asio::post(pool, [this, expert, players = hub.players, request = std::move(request)] {
        // The expert's long decisions give way to the threads that answer the devices and to the short
        // decisions, whenever they share a core.
        if (expert) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), expert_niceness);
        const auto start = std::chrono::steady_clock::now();
        DecisionResult result = decide(board, request, players);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        asio::post(*io, [this, result = std::move(result)] {
          deliver(decided(hub, result, unix_now()), 0);
          think();
        });
      });
    }
  }

  void deliver(const Reply& reply, Session& from) { deliver(reply, from.id); }

  void deliver(const Reply& reply, ConnectionId from) {
    commits.hold(reply, from);
    if (turn_end_posted) return;
    turn_end_posted = true;
    asio::post(*io, [this] {
      turn_end_posted = false;
      start_commit();
    });
  }

  bool close_pending(const Session& s) const { return commits.close_pending(s.id); }

  // A session that reads no more, its close waiting behind replies in the group commit: kept until the
  // close is released, so that those replies and the error that says why reach the device first.
  std::map<ConnectionId, std::shared_ptr<Session>> closing;

  void start_commit() {
    Released ready;
    std::optional<std::vector<QueuedWrite>> writes = commits.take(ready);
    send(ready);
    if (!writes) {
      if (!commits.in_flight()) release(std::exchange(let_go_waiting, {}));
      return;
    }
    let_go_in_commit = std::exchange(let_go_waiting, {});
    asio::post(*disk, [this, writes = std::move(*writes)] {
      // What the disk holds of the rooms it refused to change, when it refuses.
      std::optional<std::map<std::string, std::optional<StoredRoom>>> kept;
      try {
        commit_writes(writes);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "vaurel-serveur : enregistrement refusé : %s\n", e.what());
        kept.emplace();
        try {
          if (postgres) {
            postgres->abandon_batch();
          } else {
            store->abandon_batch();
          }
          for (const std::string& code : rooms_of(writes)) {
            (*kept)[code] = postgres ? postgres->load_room(code) : store->load_room(code);
          }
        } catch (const std::exception& e) {
          if (!postgres) {
            // Neither written nor read back: the rooms in memory cannot be told from what the disk holds.
            std::fprintf(stderr, "vaurel-serveur : stockage illisible : %s\n", e.what());
            std::_Exit(1);
          }
          // PostgreSQL out of reach: those rooms leave this instance, to be taken again from what it
          // holds once it answers.
          for (const std::string& code : rooms_of(writes)) (*kept)[code] = std::nullopt;
        }
      }
      asio::post(*io, [this, kept = std::move(kept)] {
        if (kept) {
          refuse(*kept);
        } else {
          send(commits.committed());
        }
        release(std::exchange(let_go_in_commit, {}));
        start_commit();
      });
    });
  }

  // While the disk refuses writes: it is tried again every second, and the rooms play on once it takes one.
  asio::steady_timer* disk_retry = nullptr;
  bool disk_retry_waiting = false;
  void try_disk_later() {
    if (disk_retry_waiting) return;
    disk_retry_waiting = true;
    disk_retry->expires_after(std::chrono::seconds(1));
    disk_retry->async_wait([this](beast::error_code ec) {
      if (ec) return;
      asio::post(*disk, [this] {
        const bool writable = postgres ? postgres->can_write() : store->can_write();
        asio::post(*io, [this, writable] {
          disk_retry_waiting = false;
          if (!writable) {
            try_disk_later();
            return;
          }
          std::fprintf(stderr, "vaurel-serveur : le stockage accepte de nouveau les écritures\n");
          commits.store().available = true;
          deliver(disk_writes_again(hub, unix_now()), 0);
          think();
        });
      });
      });
    }

  // The disk refused the batch: its moves are refused, and the rooms go back to what it holds. A room
  // the store no longer gives this instance (another one took it, or PostgreSQL cannot be read) leaves
  // it: its connections close, and reopened, they find it where it is.
  void refuse(const std::map<std::string, std::optional<StoredRoom>>& kept) {
    std::vector<ConnectionId> away;
    for (const auto& [code, stored] : kept) {
      const auto p = hub.presence.find(code);
      if (stored || p == hub.presence.end()) continue;
      away.insert(away.end(), p->second.watchers.begin(), p->second.watchers.end());
      for (ConnectionId c : p->second.devices) {
        if (c != 0) away.push_back(c);
      }
    }
    send(commits.refused(hub, kept));
    commits.store().available = false;
    try_disk_later();
    for (ConnectionId c : away) {
      const auto it = sessions.find(c);
      if (it == sessions.end()) continue;
      if (const std::shared_ptr<Session> session = it->second.lock()) session->close();
    }
  }

  // One batch, to whichever store the server has.
  void commit_writes(const std::vector<QueuedWrite>& writes) {
    if (postgres) {
      postgres->begin_batch();
      apply_writes(writes, *postgres);
      postgres->commit_batch();
      return;
    }
    store->begin_batch();
    apply_writes(writes, *store);
    store->commit_batch();
  }

  // With a shared store, a room asked for that this instance does not have is taken from the store
  // first, then replayed; the hub then answers as for any room. Its code, when the message asks for one.
  std::optional<std::string> room_to_take(ConnectionId from, std::string_view text) {
    if (!front || hub.attached.count(from) != 0) return std::nullopt;
    const std::variant<Request, ErrorMessage> parsed = parse_request(text);
    const Request* request = std::get_if<Request>(&parsed);
    if (!request) return std::nullopt;
    std::string code;
    if (const JoinRequest* j = std::get_if<JoinRequest>(request)) code = j->room;
    if (const WatchRequest* w = std::get_if<WatchRequest>(request)) code = w->room;
    if (code.empty() || !is_watch_code(code) || hub.rooms.count(code) != 0) return std::nullopt;
    return code;
  }

  // The store is read on a thread of its own: meanwhile the connections that asked for the room wait,
  // and every other connection is served.
  void take(const std::string& code, std::shared_ptr<Session> session, std::string text) {
    auto& waiting = taking[code];
    waiting.emplace_back(std::move(session), std::move(text));
    if (waiting.size() > 1) return;
    asio::post(*taker, [this, code] {
      std::optional<PostgresStore::Taking> t;
      try {
        t = front->take_room(code);
        if (t->outcome == PostgresStore::Taking::Outcome::elsewhere) front->ask_for(code);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "vaurel-serveur : %s\n", e.what());
        t.reset();
      }
      asio::post(*io, [this, code, t = std::move(t)] { taken(code, t); });
    });
  }

  // The room as the store gave it. When another instance holds it, the devices close and try again (the
  // proxy sends them to the right one once it has let go), as they do when the store cannot be reached.
  void taken(const std::string& code, const std::optional<PostgresStore::Taking>& t) {
    auto waiting = std::move(taking[code]);
    taking.erase(code);
    std::optional<ErrorMessage> refusal;
    if (!t) {
      refusal = ErrorMessage{"stockage", "La partie n'a pas pu être lue : nouvel essai."};
    } else if (t->outcome == PostgresStore::Taking::Outcome::elsewhere) {
      refusal = ErrorMessage{"salle_ailleurs", "Cette partie est encore tenue par un autre serveur : nouvel essai."};
    } else if (t->outcome == PostgresStore::Taking::Outcome::taken && hub.rooms.count(code) == 0) {
      try {
        adopt_room(hub, t->room);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "vaurel-serveur : la salle %s n'a pas pu être reprise : %s\n", code.c_str(), e.what());
        release({code});  // unknown here, as on a restart
      }
    }
    for (auto& [session, text] : waiting) {
      if (refusal) {
        deliver(Reply{{Outgoing{session->id, error_text(*refusal)}}, false}, session->id);
      } else {
        deliver(receive(hub, session->id, text, unix_now()), session->id);
      }
      if (session->closing) continue;
      if (close_pending(*session)) {
        closing[session->id] = session;
      } else {
        session->read();
      }
    }
    think();
  }

  // The room's last connection left: another instance may take it, once what it played is stored.
  void let_go_if_unattended(const std::string& code) {
    if (!postgres || hub.rooms.count(code) == 0 || !unattended(hub, code)) return;
    let_go(hub, code);
    let_go_waiting.push_back(code);
    deliver(Reply{}, 0);
  }

  // Rooms let go of are free for the others once every write made in them is stored, unless a
  // connection asked for one again meanwhile.
  void release(std::vector<std::string> codes) {
    std::erase_if(codes, [this](const std::string& code) { return hub.rooms.count(code) != 0 || taking.count(code) != 0; });
    if (codes.empty()) return;
    asio::post(*taker, [this, codes = std::move(codes)] {
      for (const std::string& code : codes) {
        try {
          front->release(code);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "vaurel-serveur : %s\n", e.what());  // it is free when this instance stops
        }
      }
    });
  }

  // Another instance was asked for the room: its connections here close, and reopened, they reach the
  // instance the code leads to; the last one gone, this instance lets go of it.
  void give_up(const std::string& code) {
    const auto p = hub.presence.find(code);
    if (p == hub.presence.end()) return;
    std::vector<ConnectionId> here = p->second.watchers;
    for (ConnectionId c : p->second.devices) {
      if (c != 0) here.push_back(c);
    }
    for (ConnectionId c : here) {
      const auto it = sessions.find(c);
      if (it == sessions.end()) continue;
      if (const std::shared_ptr<Session> s = it->second.lock()) s->close();
    }
  }

  // Says that this instance lives, and hears which of its rooms the others asked for: on the taker's
  // thread once started. Nothing when PostgreSQL could not be reached, with why.
  std::optional<std::vector<std::string>> renew_now(std::string& error) {
    try {
      front->renew(listening);
      return front->asked();
    } catch (const std::exception& e) {
      error = e.what();
      return std::nullopt;
    }
  }

  void renewed(const std::optional<std::vector<std::string>>& asked, const std::string& error) {
    if (asked) {
      for (const std::string& code : *asked) give_up(code);
      if (renewal_failed) std::fprintf(stderr, "vaurel-serveur : PostgreSQL de nouveau joignable\n");
      renewal_failed = false;
    } else {
      if (!renewal_failed) std::fprintf(stderr, "vaurel-serveur : %s\n", error.c_str());
      renewal_failed = true;
    }
    renewer->expires_after(std::chrono::seconds(1));
    renewer->async_wait([this](beast::error_code ec) {
      if (ec) return;
      asio::post(*taker, [this] {
        std::string error;
        std::optional<std::vector<std::string>> asked = renew_now(error);
        asio::post(*io, [this, asked = std::move(asked), error = std::move(error)] { renewed(asked, error); });
      });
    });
  }

  void send(const Released& released) {
    for (const Outgoing& o : released.messages) {
      const auto it = sessions.find(o.to);
      if (it == sessions.end()) continue;
      if (const std::shared_ptr<Session> s = it->second.lock()) s->send(o.text);
    }
    for (ConnectionId c : released.closes) {
      const auto it = sessions.find(c);
      if (it != sessions.end()) {
        if (const std::shared_ptr<Session> s = it->second.lock()) s->close();
      }
      closing.erase(c);
    }
  }

  void sweep() {
    const std::int64_t now = unix_now();
    for (auto it = rooms_made.begin(); it != rooms_made.end();) {
      it = it->second.empty() || now - it->second.back() >= 3600 ? rooms_made.erase(it) : std::next(it);
    }
    for (ConnectionId c : remove_idle_rooms(hub, unix_now())) {
      const auto it = sessions.find(c);
      if (it == sessions.end()) continue;
      if (const std::shared_ptr<Session> s = it->second.lock()) s->close();
    }
    start_commit();  // the rooms' removal
    if (postgres) {
      // The idle rooms of the shared store that no instance holds, off this thread.
      asio::post(*disk, [this, before = now - idle_room_seconds] {
        try {
          if (const int removed = postgres->remove_idle_rooms(before)) {
            std::fprintf(stderr, "vaurel-serveur : %d salles inactives supprimées\n", removed);
          }
        } catch (const std::exception& e) {
          std::fprintf(stderr, "vaurel-serveur : %s\n", e.what());  // tried again at the next sweep
        }
      });
    }
    sweeper->expires_after(std::chrono::hours(1));
    sweeper->async_wait([this](beast::error_code ec) {
      if (!ec) sweep();
    });
  }
};

Session::~Session() {
  // The room's other devices hear that this one left, with the next answers.
  const auto a = server.hub.attached.find(id);
  const std::string room = a == server.hub.attached.end() ? std::string() : a->second.room;
  std::vector<Outgoing> left = disconnect(server.hub, id);
  if (!left.empty()) server.deliver(Reply{std::move(left), false}, id);
  if (!room.empty()) server.let_go_if_unattended(room);
  server.sessions.erase(id);
}

void Session::start(http::request<http::string_body> request) {
  ws.set_option(websocket::stream_base::timeout{std::chrono::seconds(10),
                                                std::chrono::seconds(server.options.idle_seconds), true});
  ws.read_message_max(websocket_read_limit);
  allowance = full_allowance(server.options.messages_per_second, steady_seconds());
  beast::get_lowest_layer(ws).expires_never();
  ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->read();
  });
}

void Session::read() {
  ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;  // closed, timed out or too big: the session ends with its last reference
    Session& s = *self;
    const std::string text = beast::buffers_to_string(s.buffer.data());
    s.buffer.consume(s.buffer.size());
    if (!s.ws.got_text()) {
      // Every message is JSON text: a binary frame is refused, never read as text.
      s.close_reason = websocket::close_reason(websocket::close_code::unknown_data,
                                               "Trame binaire refusée : les messages sont du texte.");
      s.server.deliver(Reply{{}, true}, s);
    } else if (!take_message(s.allowance, s.server.options.messages_per_second, steady_seconds())) {
      s.server.deliver(
          error_reply(s.server.hub, s.id, ErrorMessage{"trop_de_messages", "Trop de messages : ralentissez."}),
          s);
    } else {
      if (const std::optional<std::string> code = s.server.room_to_take(s.id, text)) {
        s.server.take(*code, self, text);  // read again once answered
        return;
      } else {
        const Reply r = receive(s.server.hub, s.id, text, unix_now(), s.server.may_create(s.address));
        if (r.room_made) s.server.rooms_made[s.address].push_back(unix_now());
        s.server.deliver(r, s);
      }
      s.server.think();
    }
    if (s.closing) return;
    if (s.server.close_pending(s)) {
      s.server.closing[s.id] = self;
    } else {
      s.read();
    }
  });
}

void Session::send(std::string text) {
  if (closing) return;
  if (queue.size() >= queued_messages_limit) {
    close();
    return;
  }
  queue.push_back(std::move(text));
  if (queue.size() == 1) write_next();
}

void Session::write_next() {
  ws.text(true);
  ws.async_write(asio::buffer(queue.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;
    self->queue.pop_front();
    if (!self->queue.empty()) {
      self->write_next();
    } else if (self->closing) {
      self->ws.async_close(self->close_reason, [self](beast::error_code) {});
    }
  });
}

void Session::close() {
  if (closing) return;
  closing = true;
  // The last messages (an error saying why) go out first.
  if (queue.empty()) ws.async_close(close_reason, [self = shared_from_this()](beast::error_code) {});
}

std::string_view mime_type(std::string_view path) {
  const auto ends = [&](std::string_view e) {
    return path.size() >= e.size() && path.substr(path.size() - e.size()) == e;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".wasm")) return "application/wasm";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".png")) return "image/png";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".json") || ends(".webmanifest")) return "application/json";
  if (ends(".ico")) return "image/x-icon";
  return "application/octet-stream";
}

// The host and port an Origin names, without its scheme: what a Host header holds.
std::string origin_authority(std::string_view origin) {
  const std::size_t scheme = origin.find("://");
  return std::string(scheme == std::string_view::npos ? origin : origin.substr(scheme + 3));
}

// The rooms' address: /jeu, or /jeu?salle=CODE, by which a proxy in front of several instances sends
// every connection of a room to the same one. The room's code itself travels in the messages.
bool game_address(std::string_view target) {
  const std::size_t query = target.find('?');
  return target.substr(0, query) == "/jeu";
}

// A browser always says where the page came from; a page of another site may not open a game.
bool origin_allowed(const Server& server, const http::request<http::string_body>& request) {
  const auto origin = request.find(http::field::origin);
  if (origin == request.end()) return true;  // not a browser: it could say anything anyway
  const std::string_view value(origin->value().data(), origin->value().size());
  for (const std::string& allowed : server.options.origins) {
    if (value == allowed) return true;
  }
  const auto host = request.find(http::field::host);
  return host != request.end() && origin_authority(value) == std::string(host->value());
}

// One HTTP connection: pages, or the handshake that turns it into a WebSocket session.
struct HttpSession : std::enable_shared_from_this<HttpSession> {
  HttpSession(Server& server, tcp::socket socket, std::string address, AddressSlot slot)
      : server(server), stream(std::move(socket)), address(std::move(address)), slot(std::move(slot)) {}
  ~HttpSession() {
    if (!slot.counted()) return;
    const auto it = server.idle_http.find(slot.address());
    if (it == server.idle_http.end()) return;
    std::erase_if(it->second, [](const std::weak_ptr<HttpSession>& w) { return w.expired(); });
    if (it->second.empty()) server.idle_http.erase(it);
  }

  // Between two requests of a connection kept alive: it may give way to another of its address.
  void wait_idle() {
    idle = true;
    if (slot.counted()) {
      std::deque<std::weak_ptr<HttpSession>>& waiting = server.idle_http[slot.address()];
      std::erase_if(waiting, [](const std::weak_ptr<HttpSession>& w) { return w.expired(); });
      waiting.push_back(weak_from_this());
    }
    read();
  }
  void give_way() {
    slot = AddressSlot();
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream.close();
  }

  void read() {
    parser.emplace();
    parser->header_limit(8 * 1024);
    parser->body_limit(1024);
    stream.expires_after(std::chrono::seconds(30));
    http::async_read(stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->idle = false;
      if (!ec) self->handle(parser_release(*self));
    });
  }
  static http::request<http::string_body> parser_release(HttpSession& s) { return s.parser->release(); }

  template <class Response>
  void reply(std::shared_ptr<Response> response) {
    response->set(http::field::server, "vaurel-serveur");
    response->set("X-Content-Type-Options", "nosniff");
    response->prepare_payload();
    const bool keep = response->keep_alive();
    http::async_write(stream, *response,
                      [self = shared_from_this(), response, keep](beast::error_code ec, std::size_t) {
                        if (ec || !keep) {
                          beast::error_code ignored;
                          self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->wait_idle();
                      });
  }

  void text_reply(const http::request<http::string_body>& request, http::status status, std::string text) {
    auto r = std::make_shared<http::response<http::string_body>>(status, request.version());
    r->set(http::field::content_type, "text/plain; charset=utf-8");
    r->keep_alive(request.keep_alive());
    r->body() = std::move(text);
    reply(r);
  }

  void handle(http::request<http::string_body> request) {
    const std::string target(request.target());
    if (websocket::is_upgrade(request)) {
      if (!game_address(target)) return text_reply(request, http::status::not_found, "Adresse inconnue.\n");
      if (!origin_allowed(server, request)) {
        return text_reply(request, http::status::forbidden, "Origine refusée.\n");
      }
      // Behind a reverse proxy every player comes from its address: the limits count the client's.
      std::string forwarded;
      const auto [first, last] = request.equal_range("X-Forwarded-For");
      for (auto field = first; field != last; ++field) {
        if (!forwarded.empty()) forwarded += ',';
        forwarded.append(field->value().data(), field->value().size());
      }
      // A connection counted since its accept keeps its place; one from a proxy takes its client's now.
      if (!slot.counted()) {
        const std::string client = client_address(address, forwarded, server.options.proxies);
        if (server.connections_by_address[client] >= server.options.connections_per_address) {
          return text_reply(request, http::status::too_many_requests,
                            "Trop de connexions depuis cette adresse.\n");
        }
        slot = AddressSlot(server.connections_by_address, client);
      }
      const ConnectionId id = server.next_id++;
      auto session = std::make_shared<Session>(server, stream.release_socket(), std::move(slot), id);
      server.sessions[id] = session;
      session->start(std::move(request));
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return text_reply(request, http::status::method_not_allowed, "Méthode refusée.\n");
    }
    std::string path = target.substr(0, target.find('?'));
    // Whoever routes the rooms asks whether this instance still serves.
    if (path == "/sante") return text_reply(request, http::status::ok, "ok\n");
    // The page builds its invitation links on an address other devices reach.
    if (path == "/adresses") {
      auto r = std::make_shared<http::response<http::string_body>>(http::status::ok, request.version());
      r->set(http::field::content_type, "application/json");
      r->set(http::field::cache_control, "no-store");
      r->keep_alive(request.keep_alive());
      r->body() = server.reachable;
      return reply(r);
    }
    if (path.empty() || path[0] != '/' || path.find("..") != std::string::npos ||
        path.find('\\') != std::string::npos || server.options.site_folder.empty()) {
      return text_reply(request, http::status::not_found, "Page introuvable.\n");
    }
    if (path.back() == '/') path += "index.html";
    const std::string file = server.options.site_folder + path;
    beast::error_code ec;
    http::file_body::value_type body;
    if (!std::filesystem::is_regular_file(file))
      return text_reply(request, http::status::not_found, "Page introuvable.\n");
    body.open(file.c_str(), beast::file_mode::scan, ec);
    if (ec) return text_reply(request, http::status::not_found, "Page introuvable.\n");
    const std::uint64_t size = body.size();
    if (request.method() == http::verb::head) {
      auto r = std::make_shared<http::response<http::empty_body>>(http::status::ok, request.version());
      r->set(http::field::content_type, mime_type(path));
      r->content_length(size);
      r->keep_alive(request.keep_alive());
      return reply(r);
    }
    auto r = std::make_shared<http::response<http::file_body>>(
        std::piecewise_construct, std::make_tuple(std::move(body)),
        std::make_tuple(http::status::ok, request.version()));
    r->set(http::field::content_type, mime_type(path));
    r->set(http::field::cache_control, "no-cache");
    r->keep_alive(request.keep_alive());
    reply(r);
  }

  Server& server;
  beast::tcp_stream stream;
  std::string address;
  AddressSlot slot;  // none for a trusted proxy's connection, counted under its client once upgraded
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;
  bool idle = false;
};

// Over its address's limit, a connection is told so at once and closed, before it can hold a descriptor.
void refuse_connection(tcp::socket socket) {
  static const std::string text = "Trop de connexions depuis cette adresse.\n";
  static const std::string response = "HTTP/1.1 429 Too Many Requests\r\nServer: vaurel-serveur\r\n"
                                      "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                                      std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
  auto refused = std::make_shared<tcp::socket>(std::move(socket));
  asio::async_write(*refused, asio::buffer(response), [refused](beast::error_code, std::size_t) {
    beast::error_code ignored;
    refused->shutdown(tcp::socket::shutdown_both, ignored);
  });
}

// Out of descriptors (or of kernel memory for sockets), the waiting connection stays in the listen queue:
// accepting again at once would fail again at once, so the server waits a little, and resumes as soon
// as connections that end have given some back.
bool out_of_descriptors(const beast::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == beast::errc::make_error_code(beast::errc::too_many_files_open_in_system);
}

void accept(Server& server, tcp::acceptor& acceptor) {
  acceptor.async_accept(
      asio::make_strand(*server.io), [&server, &acceptor](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;
        if (out_of_descriptors(ec)) {
          server.accept_pause->expires_after(std::chrono::milliseconds(100));
          server.accept_pause->async_wait([&server, &acceptor](beast::error_code e) {
            if (!e) accept(server, acceptor);
          });
          return;
        }
        if (!ec) {
          beast::error_code e;
          const tcp::endpoint peer = socket.remote_endpoint(e);
          // A view is one write: sent at once, not held back waiting for the last one's acknowledgement.
          beast::error_code ignored;
          socket.set_option(tcp::no_delay(true), ignored);
          if (!e) {
            const std::string address = client_address(peer.address().to_string(), {}, server.options.proxies);
            const std::vector<std::string>& proxies = server.options.proxies;
            AddressSlot slot;
            if (std::find(proxies.begin(), proxies.end(), address) == proxies.end()) {
              std::deque<std::weak_ptr<HttpSession>>& waiting = server.idle_http[address];
              while (server.connections_by_address[address] >= server.options.connections_per_address &&
                     !waiting.empty()) {
                const std::shared_ptr<HttpSession> kept = waiting.front().lock();
                waiting.pop_front();
                if (kept && kept->idle) kept->give_way();
              }
              if (waiting.empty()) server.idle_http.erase(address);
              if (server.connections_by_address[address] >= server.options.connections_per_address) {
                refuse_connection(std::move(socket));
                accept(server, acceptor);
                return;
              }
              slot = AddressSlot(server.connections_by_address, address);
            }
            std::make_shared<HttpSession>(server, std::move(socket), peer.address().to_string(), std::move(slot))
                ->read();
          }
        }
        accept(server, acceptor);
      });
}

// The cores this process may run on (taskset counts), less the network thread's.
int default_thinkers() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
  return std::max(1, cores - 1);
}

int run(int argc, char** argv) {
  Server server;
  if (const std::optional<std::string> problem = parse_options(argc, argv, server.options)) {
    std::fprintf(stderr, "vaurel-serveur : %s\n%s", problem->c_str(), help_text);
    return 2;
  }
  if (server.options.help) {
    std::fputs(help_text, stdout);
    return 0;
  }
  try {
    start_secrets();
    if (!server.options.postgresql.empty()) {
      // A name for this instance in the rooms it holds, new at each start.
      const std::uint64_t instance = make_seed();
      server.postgres = std::make_unique<PostgresStore>(server.options.postgresql, instance);
      server.front = std::make_unique<PostgresStore>(server.options.postgresql, instance);
    } else {
      std::filesystem::create_directories(server.options.data_folder);
      server.store = std::make_unique<SqliteStore>(server.options.data_folder);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaurel-serveur : %s\n", e.what());
    return 1;
  }
  server.hub.board = &server.board;
  server.hub.random = system_random();
  if (server.store) server.hub.store = server.store.get();
  if (server.store && server.store->needs_migration()) {
    // A store that kept only the human moves: its rooms are played once more by these computer players,
    // and from then on every move is kept.
    try {
      const std::vector<std::string> dropped = server.store->migrate(server.board, server.hub.players);
      for (const std::string& code : dropped) {
        std::fprintf(stderr, "vaurel-serveur : la salle %s n'a pas pu être reprise\n", code.c_str());
      }
      std::printf("vaurel-serveur : stockage mis à jour (tables %d, règles %d)\n", store_schema_version,
                  rules_version);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vaurel-serveur : mise à jour du stockage impossible : %s\n", e.what());
      return 1;
    }
  }
  // The computer's decisions are handed out from now on, those of rooms stopped while it decided included.
  const int thinkers = server.options.thinkers > 0 ? server.options.thinkers : default_thinkers();
  server.hub.deferred = true;
  server.hub.thinking.workers = thinkers;
  server.hub.thinking.limit_seconds = server.options.thinking_limit_seconds;
  if (server.store) {
    for (const std::string& code : load_rooms(server.hub)) {
      std::fprintf(stderr, "vaurel-serveur : la salle %s n'a pas pu être reprise\n", code.c_str());
    }
  }
  server.hub.store = &server.commits.store();
  asio::thread_pool disk(1);
  server.disk = &disk;
  std::optional<asio::thread_pool> taker;  // with a shared store only
  if (server.front) server.taker = &taker.emplace(1);
  asio::thread_pool thinking(static_cast<std::size_t>(thinkers));
  asio::thread_pool quick(1);
  server.thinkers = &thinking;
  server.quick = &quick;

  asio::io_context io;
  server.io = &io;
  asio::steady_timer sweeper(io);
  server.sweeper = &sweeper;
  asio::steady_timer disk_retry(io);
  server.disk_retry = &disk_retry;
  asio::steady_timer accept_pause(io);
  server.accept_pause = &accept_pause;
  server.sweep();
  tcp::acceptor acceptor(io);
  try {
    const tcp::endpoint endpoint(asio::ip::make_address(server.options.address), server.options.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaurel-serveur : impossible d'écouter sur %s:%u : %s\n",
                 server.options.address.c_str(), server.options.port, e.what());
    return 1;
  }
  {
    std::vector<std::string> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
      for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr == nullptr) continue;
        if (i->ifa_addr->sa_family == AF_INET) {
          inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
          inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr, text, sizeof text);
        } else {
          continue;
        }
        interfaces.emplace_back(text);
      }
      freeifaddrs(list);
    }
    boost::json::array addresses;
    for (const std::string& a :
         reachable_addresses(server.options.address, acceptor.local_endpoint().port(), interfaces)) {
      addresses.emplace_back(a);
    }
    server.reachable = boost::json::serialize(boost::json::object{{"adresses", addresses}});
  }
  // Alive before it takes any room.
  asio::steady_timer renewer(io);
  server.renewer = &renewer;
  if (server.front) {
    server.listening =
        server.options.address + ":" + std::to_string(static_cast<unsigned>(acceptor.local_endpoint().port()));
    std::string error;
    const std::optional<std::vector<std::string>> asked = server.renew_now(error);
    if (!asked) {
      std::fprintf(stderr, "vaurel-serveur : %s\n", error.c_str());
      return 1;
    }
    server.renewed(asked, error);
  }
  accept(server, acceptor);
  server.think();  // the rooms found waiting for the computer
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&io](beast::error_code, int) { io.stop(); });
  std::printf("vaurel-serveur : %zu salles reprises, écoute sur http://%s:%u/\n", server.hub.rooms.size(),
              server.options.address.c_str(), static_cast<unsigned>(acceptor.local_endpoint().port()));
  std::fflush(stdout);
  io.run();
  server.closing.clear();  // while the event loop they post to is still there
  server.taking.clear();
  // Stopped: the decisions under way are left, the moves accepted and not yet stored are stored, though
  // nobody was told of them.
  thinking.stop();
  quick.stop();
  thinking.join();
  quick.join();
  disk.join();
  if (taker) taker->join();
  try {
    if (server.commits.in_flight()) server.commits.committed();
    Released ignored;
    if (const std::optional<std::vector<QueuedWrite>> writes = server.commits.take(ignored)) {
      server.commit_writes(*writes);
    }
    // Its rooms are free for the other instances at once.
    if (server.postgres) server.postgres->leave();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vaurel-serveur : %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vaurel::server

int main(int argc, char** argv) { return vaurel::server::run(argc, argv); }
