/*
 * Keeps rooms, their devices and their moves in three SQLite tables, and converts devices,
 * configurations and plans to and from the short texts held there. Opening compares the versions
 * in the meta table before writing, then creates, upgrades or refuses the file. Adding or
 * replacing a room and adding moves pass through write(), which gives them a transaction of their
 * own or a savepoint inside an open batch. Reads go through select_rooms(), which rebuilds rooms
 * from three ordered queries. A file without versions sets legacy_, and migrate() has to run
 * before it takes writes.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace vaurel::server {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + " : " + (db ? sqlite3_errmsg(db) : "base inaccessible"));
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, "requête refusée");
}

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(db, "requête invalide");
  return Statement(s);
}

void bind_text(sqlite3_stmt* s, int i, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which callers need as they pass
  // temporaries such as configuration_text(...). An empty string has a non-null data(), so it is
  // stored as empty text and not as NULL, which the NOT NULL columns would refuse.
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A statement kept prepared is left reset: none stays busy into the next commit.
void run(sqlite3* db, sqlite3_stmt* s) {
  // A statement that yields a row counts as failed too. The message is copied before the reset
  // because later calls on the connection may overwrite it.
  if (sqlite3_step(s) != SQLITE_DONE) {
    const std::string message = std::string("écriture impossible : ") + sqlite3_errmsg(db);
    sqlite3_reset(s);
    throw std::runtime_error(message);
  }
  sqlite3_reset(s);
}

std::string column_text(sqlite3_stmt* s, int i) {
  // The text is asked for before its length: sqlite3_column_text may convert the value, and
  // sqlite3_column_bytes then counts the converted form. A NULL column reads as an empty string.
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

}  // namespace

// A device as one short text: "f" for the fugitive, the detectives' digits, then ":" and the hash of
// its secret, ":" and the hash of its link's token (each empty when it has none), and ":u" once the link
// has been used. Tables of version 1 held "seats:hash" alone, the token the device was given: the
// creating device's (number 0) is its secret, an invited device's its link, not yet used, which gives it a
// secret of its own when it comes back.
std::string device_text(const Device& d) {
  // A device holding the fugitive and detectives 0 and 2, with a secret hash H and no link, gives
  // "f02:H::"; with a used link of hash K it gives "f02:H:K:u". The separators are written even
  // for absent hashes, since the reader counts the parts.
  std::string t = d.seats.fugitive ? "f" : "";
  for (int i = 0; i < detective_count; ++i) {
    if (d.seats.detectives[i]) t += static_cast<char>('0' + i);
  }
  t += ":" + (d.secret_hash ? hash_to_hex(*d.secret_hash) : std::string());
  t += ":" + (d.link_hash ? hash_to_hex(*d.link_hash) : std::string());
  return t + (d.link_used ? ":u" : ":");
}

Device device_from_text(const std::string& t, std::size_t number) {
  Device d;
  const std::size_t colon = t.find(':');
  if (colon == std::string::npos) throw std::runtime_error("appareil illisible");
  for (std::size_t i = 0; i < colon; ++i) {
    if (t[i] == 'f') {
      d.seats.fugitive = true;
    } else if (t[i] >= '0' && t[i] < '0' + detective_count) {
      d.seats.detectives[static_cast<std::size_t>(t[i] - '0')] = true;
    } else {
      throw std::runtime_error("appareil illisible");
    }
  }
  std::vector<std::string_view> parts;
  // Splits what follows the first colon and keeps empty parts: "H::" gives "H", "" and "", whereas
  // the one-token "H" gives a single part, which is how the two forms are told apart below.
  for (std::size_t from = colon + 1;;) {
    const std::size_t next = t.find(':', from);
    parts.push_back(std::string_view(t).substr(from, next == std::string::npos ? std::string::npos : next - from));
    if (next == std::string::npos) break;
    from = next + 1;
  }
  const auto hash = [](std::string_view hex) {
    const std::optional<TokenHash> h = hash_from_hex(hex);
    if (!h) throw std::runtime_error("appareil illisible");
    return *h;
  };
  if (parts.size() == 1) {
    (number == 0 ? d.secret_hash : d.link_hash) = hash(parts[0]);
  } else if (parts.size() == 3 && (parts[2].empty() || parts[2] == "u")) {
    if (!parts[0].empty()) d.secret_hash = hash(parts[0]);
    if (!parts[1].empty()) d.link_hash = hash(parts[1]);
    d.link_used = parts[2] == "u";
  } else {
    throw std::runtime_error("appareil illisible");
  }
  return d;
}

// Positions are fixed: one character for the fugitive, five for the detectives' kinds, one for
// each ticket option, so eight at débutant and nine when a level letter follows. Kinds take one
// digit each, so their values have to stay within 0 to 9.
std::string configuration_text(const GameConfiguration& c) {
  std::string t = c.fugitive_is_human ? "h" : "c";
  for (int k : c.detective_kinds) t += static_cast<char>('0' + k);
  t += c.black_tickets_enabled ? "b" : "-";
  t += c.limited_tickets ? "l" : "-";
  // The computer's level last, left out at débutant: rooms stored before the levels read the same.
  if (c.computer_level == ComputerLevel::confirme) t += 'c';
  if (c.computer_level == ComputerLevel::expert) t += 'e';
  return t;
}

GameConfiguration configuration_from_text(const std::string& t) {
  if (t.size() != 8 && t.size() != 9) throw std::runtime_error("configuration illisible");
  GameConfiguration c;
  c.fugitive_is_human = t[0] == 'h';
  for (std::size_t i = 0; i < detective_count; ++i) {
    const int k = t[1 + i] - '0';
    if (k != absent && k != human && k != computer) throw std::runtime_error("configuration illisible");
    c.detective_kinds[i] = k;
  }
  c.black_tickets_enabled = t[6] == 'b';
  c.limited_tickets = t[7] == 'l';
  if (t.size() == 9) {
    if (t[8] == 'c') {
      c.computer_level = ComputerLevel::confirme;
    } else if (t[8] == 'e') {
      c.computer_level = ComputerLevel::expert;
    } else {
      throw std::runtime_error("configuration illisible");
    }
  }
  return c;
}

// The computer detectives' plan: for each detective "-", or his station and ticket ("57:2"), by commas.
std::string plan_text(const JointMove& plan) {
  std::string t;
  for (int d = 0; d < detective_count; ++d) {
    if (d > 0) t += ',';
    const std::optional<Move>& m = plan[static_cast<std::size_t>(d)];
    t += m ? std::to_string(m->station) + ":" + std::to_string(m->ticket) : "-";
  }
  return t;
}

JointMove plan_from_text(const std::string& t) {
  JointMove plan{};
  std::size_t at = 0;
  for (int d = 0; d < detective_count; ++d) {
    // find returns npos after the last comma, and min turns that into the end of the text. With
    // "57:2,-,-,-,-", of 12 characters, the passes end at 4, 6, 8, 10 and 12, and at finishes at
    // 13.
    const std::size_t end = std::min(t.find(',', at), t.size());
    const std::string one = t.substr(at, end - at);
    if (one != "-") {
      const std::size_t colon = one.find(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == one.size() ||
          one.find_first_not_of("0123456789:") != std::string::npos) {
        throw std::runtime_error("plan illisible");
      }
      plan[static_cast<std::size_t>(d)] =
          Move{std::stoi(one.substr(0, colon)), std::stoi(one.substr(colon + 1))};
    }
    if (d + 1 < detective_count && end == t.size()) throw std::runtime_error("plan illisible");
    at = end + 1;
  }
  // After a complete plan at stands one past the end, 13 for the 12 characters above; a smaller
  // value means that a comma followed the last detective's entry.
  if (at <= t.size()) throw std::runtime_error("plan illisible");
  return plan;
}

namespace {

bool table_exists(sqlite3* db, const char* name) {
  Statement s = prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

int meta_value(sqlite3* db, const char* name) {
  Statement s = prepare(db, "SELECT value FROM meta WHERE name = ?");
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(s.get()) != SQLITE_ROW)
    throw std::runtime_error(std::string("version illisible : ") + name);
  return sqlite3_column_int(s.get(), 0);
}

// Shared by open_file(), for a new file, and migrate(), which drops and remakes the table. The
// primary key makes SQLite refuse a second move at the same place in a room.
constexpr const char* actions_table =
    "CREATE TABLE actions (code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE, number INTEGER NOT "
    "NULL, player INTEGER NOT NULL, kind INTEGER NOT NULL, station INTEGER NOT NULL, ticket INTEGER NOT "
    "NULL, "
    "plan TEXT NOT NULL, random_state INTEGER NOT NULL, random_increment INTEGER NOT NULL, PRIMARY KEY "
    "(code, "
    "number));";

// From one token per device ("seats:hash") to its secret and its link: the creating device's token was its
// secret, an invited device's the token of its link, which it may still show once.
constexpr const char* devices_upgrade =
    "UPDATE devices SET device = CASE WHEN number = 0 THEN device || '::' ELSE substr(device, 1, "
    "instr(device, ':')) || ':' || substr(device, instr(device, ':') + 1) || ':' END "
    "WHERE device NOT LIKE '%:%:%'";

// Both callers run this inside the transaction that makes the tables, so that tables and versions
// appear together: open_file() would take a rooms table without meta for a legacy file.
void write_versions(sqlite3* db) {
  exec(db, "CREATE TABLE meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  const std::string versions = "INSERT INTO meta VALUES ('schema', " + std::to_string(store_schema_version) +
                               "), ('rules', " + std::to_string(rules_version) + ")";
  exec(db, versions.c_str());
}

}  // namespace

SqliteStore::SqliteStore(const std::string& folder) : path_(folder + "/" + store_file_name) {
  try {
    db_ = open_file(false);
  } catch (const std::exception& e) {
    // A data folder made read-only: its rooms are served as they stand, and can_write() opens the file
    // for writing again once the folder takes writes. Whatever else failed is said as it was.
    if (!std::filesystem::exists(path_)) throw;
    // Kept so that, when the read-only attempt fails as well, the caller hears why the normal
    // opening failed.
    const std::runtime_error first(e.what());
    try {
      db_ = open_file(true);
    } catch (const std::exception&) {
      throw first;
    }
    read_only_ = true;
  }
}

sqlite3* SqliteStore::open_file(bool read_only) {
  sqlite3* db = nullptr;
  // Without its -shm file a folder that cannot be written to opens only as a file that nothing changes.
  const std::string name = read_only ? "file:" + path_ + "?immutable=1" : path_;
  const int flags = read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX
                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    const std::string message = "impossible d'ouvrir " + path_ + " : " + (db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    throw std::runtime_error(message);
  }
  try {
    sqlite3_busy_timeout(db, 5000);
    // Read before anything is written: a file of a newer server is left exactly as it is.
    const bool versioned = table_exists(db, "meta");
    const bool fresh = !versioned && !table_exists(db, "rooms");
    // Three cases: a meta table gives the stored numbers, a file with neither table counts as
    // current, and a rooms table without meta counts as version 0.
    const int schema = versioned ? meta_value(db, "schema") : fresh ? store_schema_version : 0;
    const int rules = versioned ? meta_value(db, "rules") : fresh ? rules_version : 0;
    if (schema > store_schema_version || rules > rules_version) {
      throw std::runtime_error(path_ + " a été écrit par une version plus récente du serveur (tables " +
                               std::to_string(schema) + ", règles " + std::to_string(rules) +
                               ") que celle-ci (tables " + std::to_string(store_schema_version) +
                               ", règles " + std::to_string(rules_version) +
                               ") : ses parties ne sont pas reprises, et le fichier est laissé tel quel.");
    }
    // Newer numbers were refused above, so differing rules here are older ones. The test applies
    // to versioned files alone: an unversioned one has rules 0 and goes on as legacy.
    if (versioned && (schema < 1 || rules != rules_version)) {
      throw std::runtime_error(path_ + " a été écrit pour d'autres règles du jeu (tables " +
                               std::to_string(schema) + ", règles " + std::to_string(rules) +
                               ") : ses parties ne sont pas reprises, et le fichier est laissé tel quel.");
    }
    if (read_only && fresh) throw std::runtime_error("impossible d'ouvrir " + path_ + " en écriture");
    legacy_ = !versioned && !fresh;
    if (!read_only) {
      exec(db, "PRAGMA journal_mode=WAL");
      // FULL: a transaction is on the disk when its commit returns, not only safe from a killed process.
      exec(db, "PRAGMA synchronous=FULL");
    }
    // The foreign key setting belongs to the connection, and changing it inside a transaction has
    // no effect, so it comes before any BEGIN. Without it, deleting a room would leave its devices
    // and moves behind.
    exec(db, "PRAGMA foreign_keys=ON");
    // Tables of version 1 kept one token per device: its rows are written anew, once. A file opened for
    // reading only is read as it stands, and brought up to date when it is opened for writing.
    if (versioned && schema < store_schema_version && !read_only) {
      exec(db, "BEGIN IMMEDIATE");
      try {
        // Device 0's "f:H" becomes "f:H::", a secret with no link, and device 1's "2:K" becomes
        // "2::K:", an unused link with no secret. Rows that already have two colons are left out.
        exec(db, devices_upgrade);
        const std::string version = "UPDATE meta SET value = " + std::to_string(store_schema_version) +
                                    " WHERE name = 'schema'";
        exec(db, version.c_str());
        exec(db, "COMMIT");
      } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
    if (fresh) {
      exec(db, "BEGIN IMMEDIATE");
      exec(
          db,
          "CREATE TABLE rooms (code TEXT PRIMARY KEY, seed INTEGER NOT NULL, configuration TEXT NOT NULL, "
          "created INTEGER NOT NULL, last_active INTEGER NOT NULL);"
          "CREATE TABLE devices (code TEXT NOT NULL REFERENCES rooms(code) ON DELETE CASCADE, number INTEGER "
          "NOT NULL, device TEXT NOT NULL, PRIMARY KEY (code, number));");
      exec(db, actions_table);
      write_versions(db);
      exec(db, "COMMIT");
    }
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  return db;
}

SqliteStore::~SqliteStore() {
  // An open batch is dropped, not committed: only commit_batch() makes it last. The statements are
  // finalized before sqlite3_close, which fails while any remain.
  if (batch_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  for (auto& [sql, s] : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

// Prepared once: parsing the same few statements at every move cost the server more than running them.
sqlite3_stmt* SqliteStore::statement(const char* sql) {
  // One SQL text has one statement, so asking for it again ends the earlier use and clears its
  // values; callers must finish with it first. s refers to the map's own entry: a failed prepare
  // leaves null there, and the next call tries again.
  sqlite3_stmt*& s = statements_[sql];
  if (!s) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
      s = nullptr;
      fail(db_, "requête invalide");
    }
  } else {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  return s;
}

void SqliteStore::step(const char* sql) { run(db_, statement(sql)); }

// When w() throws, its changes are undone and the exception passes on. BEGIN IMMEDIATE takes the
// write lock at once, so a busy file fails before w() runs. A batch needs a savepoint, since
// SQLite does not nest transactions.
template <class Write>
void SqliteStore::write(Write&& w) {
  step(batch_ ? "SAVEPOINT one_write" : "BEGIN IMMEDIATE");
  try {
    w();
    step(batch_ ? "RELEASE one_write" : "COMMIT");
  } catch (...) {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE. The result
    // is ignored so that the first error is the one reported.
    sqlite3_exec(db_, batch_ ? "ROLLBACK TO one_write; RELEASE one_write" : "ROLLBACK", nullptr, nullptr,
                 nullptr);
    throw;
  }
}

void SqliteStore::begin_batch() {
  if (batch_) return;
  exec(db_, "BEGIN IMMEDIATE");
  batch_ = true;
}

void SqliteStore::commit_batch() {
  if (!batch_) return;
  // Cleared whatever the outcome, so that the next write opens its own transaction. A COMMIT can
  // fail and leave the transaction open, hence the ROLLBACK, and the message is read first because
  // that call replaces it.
  batch_ = false;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string message = std::string("enregistrement impossible : ") + sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw std::runtime_error(message);
  }
}

void SqliteStore::abandon_batch() {
  if (!batch_) return;
  batch_ = false;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Answers false inside a batch, where a second BEGIN would fail. After a read-only opening it
// first tries open_file(false), which also brings old tables up to date. A legacy file has no meta
// table, so the answer stays false until migrate() has made one.
bool SqliteStore::can_write() {
  if (batch_) return false;
  if (read_only_) {
    sqlite3* writable = nullptr;
    try {
      writable = open_file(false);
    } catch (const std::exception&) {
      return false;
    }
    // The cached statements belong to the old connection: they go before it is closed, and
    // statement() prepares them again on the new one.
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
    sqlite3_close(db_);
    db_ = writable;
    read_only_ = false;
  }
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // Setting the value to itself still makes SQLite write, so the commit has to reach the disk;
  // BEGIN and COMMIT alone would test only the lock.
  if (sqlite3_exec(db_, "UPDATE meta SET value = value WHERE name = 'schema'", nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

void SqliteStore::add_room(const StoredRoom& room) {
  write([&] { insert_room(room); });
}

void SqliteStore::replace_room(const StoredRoom& room) {
  write([&] {
    // The cascade takes the old devices and moves along, so numbering restarts from 0 without
    // meeting old rows. With no such room the delete matches nothing.
    sqlite3_stmt* s = statement("DELETE FROM rooms WHERE code = ?");
    bind_text(s, 1, room.code);
    run(db_, s);
    insert_room(room);
  });
}

void SqliteStore::insert_room(const StoredRoom& room) {
  sqlite3_stmt* s = statement("INSERT INTO rooms VALUES (?, ?, ?, ?, ?)");
  bind_text(s, 1, room.code);
  // SQLite integers are signed 64-bit: a seed above that range is stored as a negative number,
  // 2^64 - 1 as -1, and the cast in select_rooms() restores it.
  sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(room.seed));
  bind_text(s, 3, configuration_text(room.configuration));
  sqlite3_bind_int64(s, 4, room.created);
  sqlite3_bind_int64(s, 5, room.last_active);
  run(db_, s);
  for (std::size_t i = 0; i < room.devices.size(); ++i) {
    sqlite3_stmt* d = statement("INSERT INTO devices VALUES (?, ?, ?)");
    bind_text(d, 1, room.code);
    sqlite3_bind_int64(d, 2, static_cast<sqlite3_int64>(i));
    bind_text(d, 3, device_text(room.devices[i]));
    run(db_, d);
  }
  for (std::size_t i = 0; i < room.actions.size(); ++i) insert_action(room.code, i, room.actions[i]);
}

void SqliteStore::add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                              std::int64_t now) {
  write([&] {
    // The list has no gap: the move before the first one is stored already.
    if (index > 0) {
      // With index 4 and two moves, number 3 must exist, then 4 and 5 are written. A move already
      // stored at 4 is refused by the primary key, and write() undoes the whole call.
      sqlite3_stmt* c = statement("SELECT 1 FROM actions WHERE code = ? AND number = ?");
      bind_text(c, 1, code);
      sqlite3_bind_int64(c, 2, static_cast<sqlite3_int64>(index - 1));
      const bool there = sqlite3_step(c) == SQLITE_ROW;
      // Reset by hand since run() is not used here: left on its row, the statement would stay busy
      // during the commit or rollback.
      sqlite3_reset(c);
      if (!there) throw std::runtime_error("écriture impossible : coup précédent absent");
    }
    for (std::size_t i = 0; i < actions.size(); ++i) insert_action(code, index + i, actions[i]);
    touch(code, now);
  });
}

void SqliteStore::insert_action(const std::string& code, std::size_t index, const Action& action) {
  sqlite3_stmt* a = statement("INSERT INTO actions VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  bind_text(a, 1, code);
  sqlite3_bind_int64(a, 2, static_cast<sqlite3_int64>(index));
  sqlite3_bind_int(a, 3, action.player);
  sqlite3_bind_int(a, 4, static_cast<int>(action.kind));
  sqlite3_bind_int(a, 5, action.station);
  sqlite3_bind_int(a, 6, action.ticket);
  bind_text(a, 7, action.kind == ActionKind::detectives_plan ? plan_text(action.plan) : std::string());
  sqlite3_bind_int64(a, 8, static_cast<sqlite3_int64>(action.after.state));
  sqlite3_bind_int64(a, 9, static_cast<sqlite3_int64>(action.after.increment));
  run(db_, a);
}

// A single statement needs no write(): it commits by itself or joins the open transaction. An
// unknown code matches no row and is no error.
void SqliteStore::touch(const std::string& code, std::int64_t now) {
  sqlite3_stmt* t = statement("UPDATE rooms SET last_active = ? WHERE code = ?");
  sqlite3_bind_int64(t, 1, now);
  bind_text(t, 2, code);
  run(db_, t);
}

std::vector<StoredRoom> SqliteStore::load_rooms() { return select_rooms({}); }

std::optional<StoredRoom> SqliteStore::load_room(const std::string& code) {
  std::vector<StoredRoom> one = select_rooms(code);
  if (one.empty()) return std::nullopt;
  return std::move(one.front());
}

std::vector<StoredRoom> SqliteStore::select_rooms(const std::string& code) {
  // "?1 = ''" keeps every room; otherwise the one asked for.
  std::vector<StoredRoom> rooms;
  std::map<std::string, std::size_t> at;
  Statement r =
      prepare(db_,
              "SELECT code, seed, configuration, created, last_active FROM rooms WHERE ?1 = '' OR code = ?1 "
              "ORDER BY code");
  bind_text(r.get(), 1, code);
  // A loop ends on SQLITE_DONE or on an error alike, so rc is tested after each; otherwise a
  // failed read would pass for a shorter list.
  int rc = 0;
  while ((rc = sqlite3_step(r.get())) == SQLITE_ROW) {
    StoredRoom room;
    room.code = column_text(r.get(), 0);
    room.seed = static_cast<std::uint64_t>(sqlite3_column_int64(r.get(), 1));
    room.configuration = configuration_from_text(column_text(r.get(), 2));
    room.created = sqlite3_column_int64(r.get(), 3);
    room.last_active = sqlite3_column_int64(r.get(), 4);
    at[room.code] = rooms.size();
    rooms.push_back(std::move(room));
  }
  Statement d =
      prepare(db_, "SELECT code, device FROM devices WHERE ?1 = '' OR code = ?1 ORDER BY code, number");
  bind_text(d.get(), 1, code);
  if (rc != SQLITE_DONE) fail(db_, "lecture impossible");
  while ((rc = sqlite3_step(d.get())) == SQLITE_ROW) {
    std::vector<Device>& devices = rooms[at.at(column_text(d.get(), 0))].devices;
    // Rows come in order of number, from 0 without gaps as insert_room() writes them, so the size
    // so far is the device's number.
    devices.push_back(device_from_text(column_text(d.get(), 1), devices.size()));
  }
  // A file that kept only the human moves has neither plans nor generators.
  Statement a = prepare(
      db_, legacy_ ? "SELECT code, player, kind, station, ticket FROM actions WHERE ?1 = '' OR code = ?1 "
                     "ORDER BY code, number"
                   : "SELECT code, player, kind, station, ticket, plan, random_state, random_increment "
                     "FROM actions WHERE ?1 = '' OR code = ?1 ORDER BY code, number");
  bind_text(a.get(), 1, code);
  // The range is checked before the cast to ActionKind; a legacy file may hold nothing beyond
  // move.
  const int last_kind = static_cast<int>(legacy_ ? ActionKind::move : ActionKind::detectives_plan);
  if (rc != SQLITE_DONE) fail(db_, "lecture impossible");
  while ((rc = sqlite3_step(a.get())) == SQLITE_ROW) {
    const int kind = sqlite3_column_int(a.get(), 2);
    if (kind < 0 || kind > last_kind) throw std::runtime_error("coup illisible");
    Action action{sqlite3_column_int(a.get(), 1), static_cast<ActionKind>(kind),
                  sqlite3_column_int(a.get(), 3), sqlite3_column_int(a.get(), 4)};
    if (!legacy_) {
      if (action.kind == ActionKind::detectives_plan) action.plan = plan_from_text(column_text(a.get(), 5));
      action.after.state = static_cast<std::uint64_t>(sqlite3_column_int64(a.get(), 6));
      action.after.increment = static_cast<std::uint64_t>(sqlite3_column_int64(a.get(), 7));
    }
    rooms[at.at(column_text(a.get(), 0))].actions.push_back(action);
  }
  if (rc != SQLITE_DONE) fail(db_, "lecture impossible");
  return rooms;
}

std::vector<std::string> SqliteStore::migrate(const BoardGraph& board, const ComputerPlayers& players) {
  if (!legacy_) return {};
  std::vector<StoredRoom> migrated;
  std::vector<std::string> failed;
  // Rooms are read and replayed before the transaction, while the old actions table still exists.
  // A room that cannot be replayed is set aside and does not stop the others.
  for (const StoredRoom& old : load_rooms()) {
    try {
      migrated.push_back(stored_room(replay_human_moves(board, old, players)));
    } catch (const std::exception&) {
      failed.push_back(old.code);
    }
  }
  exec(db_, "BEGIN IMMEDIATE");
  try {
    exec(db_, "DROP TABLE actions");
    exec(db_, actions_table);
    exec(db_, devices_upgrade);
    for (const std::string& code : failed) remove_room(code);
    for (const StoredRoom& room : migrated) {
      for (std::size_t i = 0; i < room.actions.size(); ++i) insert_action(room.code, i, room.actions[i]);
    }
    write_versions(db_);
    exec(db_, "COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // Only after the commit: on a failure the file and legacy_ both still say legacy, and migrate()
  // can be called again.
  legacy_ = false;
  return failed;
}

void SqliteStore::remove_room(const std::string& code) {
  sqlite3_stmt* s = statement("DELETE FROM rooms WHERE code = ?");
  bind_text(s, 1, code);
  run(db_, s);
}

}  // namespace vaurel::server
