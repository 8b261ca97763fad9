#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "engine/turns.h"
#include "server/sqlite_store.h"

namespace vaurel::server {

namespace {

struct Clear {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, Clear>;

std::string connection_error(PGconn* db) {
  std::string m = db ? PQerrorMessage(db) : "connexion impossible";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

// The writes of a room check that this instance holds it by dividing by the count of rows it holds:
// held by another, the statement fails, and with it the transaction.
bool lost_room(const PGresult* r) {
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  return state && std::strcmp(state, "22012") == 0;
}

// One statement, its values passed apart from its text (never pasted into it).
Result run(PGconn* db, const char* sql, const std::vector<std::string>& values = {}) {
  std::vector<const char*> v;
  for (const std::string& s : values) v.push_back(s.c_str());
  Result r(PQexecParams(db, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0));
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    if (r && lost_room(r.get())) throw RoomLost("la salle est tenue par une autre instance");
    throw std::runtime_error("PostgreSQL : " + connection_error(db));
  }
  return r;
}

// Statements without values, several at once.
void run_script(PGconn* db, const char* sql) {
  Result r(PQexec(db, sql));
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error("PostgreSQL : " + connection_error(db));
  }
}

void run_quietly(PGconn* db, const char* sql) { Result r(PQexec(db, sql)); }

std::string value(const PGresult* r, int row, int column) {
  return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}
std::string value(const Result& r, int row, int column) { return value(r.get(), row, column); }
std::int64_t number(const PGresult* r, int row, int column) { return std::stoll(value(r, row, column)); }
std::int64_t number(const Result& r, int row, int column) { return number(r.get(), row, column); }

// PostgreSQL has no unsigned integers: 64 bits are kept as a bigint of the same bits.
std::string bits(std::uint64_t u) { return std::to_string(static_cast<std::int64_t>(u)); }
std::uint64_t from_bits(std::int64_t i) { return static_cast<std::uint64_t>(i); }

constexpr const char* schema =
    "CREATE TABLE versions (name text PRIMARY KEY, value integer NOT NULL);"
    "CREATE TABLE instances (id bigint PRIMARY KEY, alive_until timestamptz NOT NULL, address text NOT NULL);"
    "CREATE TABLE rooms (code text PRIMARY KEY, seed bigint NOT NULL, configuration text NOT NULL, "
    "created bigint NOT NULL, last_active bigint NOT NULL, owner bigint);"
    "CREATE TABLE devices (code text NOT NULL REFERENCES rooms(code) ON DELETE CASCADE, number integer NOT "
    "NULL, device text NOT NULL, PRIMARY KEY (code, number));"
    "CREATE TABLE actions (code text NOT NULL REFERENCES rooms(code) ON DELETE CASCADE, number integer NOT "
    "NULL, player integer NOT NULL, kind integer NOT NULL, station integer NOT NULL, ticket integer NOT NULL, "
    "plan text NOT NULL, random_state bigint NOT NULL, random_increment bigint NOT NULL, "
    "PRIMARY KEY (code, number));"
    "CREATE INDEX rooms_owner ON rooms (owner);";

// Any number the instances agree on: the lock that lets one of them create the tables.
// A room's rows removed, if this instance holds it (the devices and moves go with it).
constexpr const char* remove_held =
    "WITH gone AS (DELETE FROM rooms WHERE code = $1 AND owner = $2 RETURNING 1) "
    "SELECT 1 / (SELECT count(*)::integer FROM gone)";

constexpr const char* schema_lock = "SELECT pg_advisory_xact_lock(7402031801)";

}  // namespace

PostgresStore::PostgresStore(const std::string& conninfo, std::uint64_t instance)
    : conninfo_(conninfo), instance_(instance & 0x7FFFFFFFFFFFFFFFULL) {
  db_ = PQconnectdb(conninfo_.c_str());
  if (PQstatus(db_) != CONNECTION_OK) {
    const std::string message = "impossible de joindre PostgreSQL : " + connection_error(db_);
    PQfinish(db_);
    throw std::runtime_error(message);
  }
  try {
    // A transaction is on the disk when its commit returns, whatever the database's default.
    run_script(db_, "SET synchronous_commit = on");
    run_script(db_, "BEGIN");
    run(db_, schema_lock);
    const Result exists = run(db_, "SELECT to_regclass('versions') IS NOT NULL");
    if (value(exists, 0, 0) != "t") {
      run_script(db_, schema);
      run(db_, "INSERT INTO versions VALUES ('schema', $1), ('rules', $2)",
          {std::to_string(postgres_schema_version), std::to_string(rules_version)});
    } else {
      const Result v = run(db_, "SELECT name, value FROM versions");
      std::map<std::string, std::int64_t> versions;
      for (int i = 0; i < PQntuples(v.get()); ++i) versions[value(v, i, 0)] = number(v, i, 1);
      const std::int64_t tables = versions["schema"], rules = versions["rules"];
      // Tables of version 1 kept one token per device: the creating device's was its secret, an invited
      // device's the token of its link, which it may still show once. Their rows are written anew, once.
      if (tables == 1 && rules == rules_version) {
        run(db_,
            "UPDATE devices SET device = CASE WHEN number = 0 THEN device || '::' ELSE substr(device, 1, "
            "strpos(device, ':')) || ':' || substr(device, strpos(device, ':') + 1) || ':' END "
            "WHERE device NOT LIKE '%:%:%'");
        run(db_, "UPDATE versions SET value = $1 WHERE name = 'schema'", {std::to_string(postgres_schema_version)});
      } else if (tables != postgres_schema_version || rules != rules_version) {
        throw std::runtime_error("la base PostgreSQL a été écrite par une autre version du serveur (tables " +
                                 std::to_string(tables) + ", règles " + std::to_string(rules) +
                                 ") que celle-ci (tables " + std::to_string(postgres_schema_version) +
                                 ", règles " + std::to_string(rules_version) + ") : elle n'est pas modifiée");
      }
    }
    run_script(db_, "COMMIT");
  } catch (...) {
    PQfinish(db_);
    throw;
  }
}

PostgresStore::~PostgresStore() { PQfinish(db_); }

// After PostgreSQL restarted, the next call finds its connection broken: it connects again.
void PostgresStore::ensure_connected() {
  if (PQstatus(db_) == CONNECTION_OK) return;
  PQreset(db_);
  listening_ = false;
  if (PQstatus(db_) != CONNECTION_OK) {
    throw std::runtime_error("PostgreSQL injoignable : " + connection_error(db_));
  }
  run_script(db_, "SET synchronous_commit = on");
}

// Outside a batch, a write is its own transaction; inside one, its statements join the batch's stream.
template <class Write>
void PostgresStore::write(Write&& w) {
  if (batch_) return w();
  ensure_connected();
  // A connection PostgreSQL closed while it restarted shows only when used: connected again, the write
  // is tried once more.
  if (PQresultStatus(Result(PQexec(db_, "BEGIN")).get()) != PGRES_COMMAND_OK) {
    ensure_connected();
    run_script(db_, "BEGIN");
  }
  try {
    w();
    const Result r(PQexec(db_, "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
      throw std::runtime_error("PostgreSQL : enregistrement impossible : " + connection_error(db_));
  } catch (...) {
    run_quietly(db_, "ROLLBACK");
    throw;
  }
}

void PostgresStore::send(const char* sql, const std::vector<std::string>& values) {
  if (!batch_) {
    run(db_, sql, values);
    return;
  }
  std::vector<const char*> v;
  for (const std::string& x : values) v.push_back(x.c_str());
  if (!PQsendQueryParams(db_, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0)) {
    throw std::runtime_error("PostgreSQL : " + connection_error(db_));
  }
}

// The group commit: every statement of the batch goes out at once (libpq's pipeline), BEGIN first and
// COMMIT last, and the answers are read once, at the end: a batch costs one round trip, not several
// for each move. A statement that fails makes PostgreSQL skip the rest, COMMIT included.
void PostgresStore::begin_batch() {
  if (batch_) return;
  ensure_connected();
  if (!PQenterPipelineMode(db_)) throw std::runtime_error("PostgreSQL : " + connection_error(db_));
  batch_ = true;
  try {
    send("BEGIN", {});
  } catch (...) {
    abandon_batch();
    throw;
  }
}

// Reads every answer up to the pipeline's end; whether COMMIT was one of them, and why not.
bool PostgresStore::finish_pipeline(std::string& error, bool& lost) {
  bool committed = false;
  if (!PQpipelineSync(db_)) {
    error = connection_error(db_);
  } else {
    for (int empty = 0; empty < 2;) {
      PGresult* r = PQgetResult(db_);
      if (!r) {
        // One empty answer ends each statement's; two in a row, the connection is gone.
        if (PQstatus(db_) != CONNECTION_OK) break;
        ++empty;
        continue;
      }
      empty = 0;
      const ExecStatusType status = PQresultStatus(r);
      if (status == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      if (status == PGRES_FATAL_ERROR) {
        lost = lost || lost_room(r);
        if (error.empty()) error = PQresultErrorMessage(r);
      }
      if (status == PGRES_COMMAND_OK && std::strcmp(PQcmdStatus(r), "COMMIT") == 0) committed = true;
      PQclear(r);
    }
  }
  PQexitPipelineMode(db_);
  if (!committed) run_quietly(db_, "ROLLBACK");
  while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
  return committed;
}

void PostgresStore::commit_batch() {
  if (!batch_) return;
  std::string error;
  bool lost = false;
  try {
    send("COMMIT", {});
  } catch (const std::exception& e) {
    error = e.what();
  }
  batch_ = false;
  if (finish_pipeline(error, lost)) return;
  if (lost) throw RoomLost("une salle du lot est tenue par une autre instance");
  throw std::runtime_error("PostgreSQL : enregistrement impossible : " + (error.empty() ? connection_error(db_) : error));
}

// Inside a write: the room is still this instance's, and its last move is now.
void PostgresStore::check_held(const std::string& code, std::int64_t now) {
  send("WITH held AS (UPDATE rooms SET last_active = $3 WHERE code = $1 AND owner = $2 RETURNING 1) "
       "SELECT 1 / (SELECT count(*)::integer FROM held)",
       {code, std::to_string(instance_), std::to_string(now)});
}

void PostgresStore::add_room(const StoredRoom& room) {
  write([&] { insert_room(room); });
}

void PostgresStore::replace_room(const StoredRoom& room) {
  write([&] {
    send(remove_held, {room.code, std::to_string(instance_)});
    insert_room(room);
  });
}

void PostgresStore::insert_room(const StoredRoom& room) {
  send("INSERT INTO rooms VALUES ($1, $2, $3, $4, $5, $6)",
      {room.code, bits(room.seed), configuration_text(room.configuration), std::to_string(room.created),
       std::to_string(room.last_active), std::to_string(instance_)});
  for (std::size_t i = 0; i < room.devices.size(); ++i) {
    send("INSERT INTO devices VALUES ($1, $2, $3)", {room.code, std::to_string(i), device_text(room.devices[i])});
  }
  for (std::size_t i = 0; i < room.actions.size(); ++i) insert_action(room.code, i, room.actions[i]);
}

void PostgresStore::add_actions(const std::string& code, std::size_t index, const std::vector<Action>& actions,
                                std::int64_t now) {
  write([&] {
    check_held(code, now);
    // The key (room, number) refuses a move stored twice.
    for (std::size_t i = 0; i < actions.size(); ++i) insert_action(code, index + i, actions[i]);
  });
}

void PostgresStore::insert_action(const std::string& code, std::size_t index, const Action& a) {
  send("INSERT INTO actions VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
      {code, std::to_string(index), std::to_string(a.player), std::to_string(static_cast<int>(a.kind)),
       std::to_string(a.station), std::to_string(a.ticket),
       a.kind == ActionKind::detectives_plan ? plan_text(a.plan) : std::string(), bits(a.after.state),
       bits(a.after.increment)});
}

void PostgresStore::touch(const std::string& code, std::int64_t now) {
  write([&] { check_held(code, now); });
}

std::vector<StoredRoom> PostgresStore::load_rooms() { return {}; }

void PostgresStore::remove_room(const std::string& code) {
  write([&] {
    send(remove_held, {code, std::to_string(instance_)});
  });
}

StoredRoom PostgresStore::read_room(const std::string& code, PGresult* r) {
  StoredRoom room;
  room.code = code;
  room.seed = from_bits(number(r, 0, 0));
  room.configuration = configuration_from_text(value(r, 0, 1));
  room.created = number(r, 0, 2);
  room.last_active = number(r, 0, 3);
  const Result d = run(db_, "SELECT device FROM devices WHERE code = $1 ORDER BY number", {code});
  for (int i = 0; i < PQntuples(d.get()); ++i) room.devices.push_back(device_from_text(value(d, i, 0), room.devices.size()));
  const Result a = run(db_,
                       "SELECT player, kind, station, ticket, plan, random_state, random_increment FROM actions "
                       "WHERE code = $1 ORDER BY number",
                       {code});
  for (int i = 0; i < PQntuples(a.get()); ++i) {
    const std::int64_t kind = number(a, i, 1);
    if (kind < 0 || kind > static_cast<int>(ActionKind::detectives_plan)) throw std::runtime_error("coup illisible");
    Action action{static_cast<int>(number(a, i, 0)), static_cast<ActionKind>(kind), static_cast<int>(number(a, i, 2)),
                  static_cast<int>(number(a, i, 3))};
    if (action.kind == ActionKind::detectives_plan) action.plan = plan_from_text(value(a, i, 4));
    action.after.state = from_bits(number(a, i, 5));
    action.after.increment = from_bits(number(a, i, 6));
    room.actions.push_back(action);
  }
  return room;
}

PostgresStore::Taking PostgresStore::take_room(const std::string& code) {
  ensure_connected();
  run_script(db_, "BEGIN");
  try {
    // Free, already this instance's, or held by an instance that stopped renewing: the row's lock lets
    // one instance only take it.
    const Result r = run(db_,
                         "UPDATE rooms SET owner = $2 WHERE code = $1 AND (owner IS NULL OR owner = $2 OR NOT "
                         "EXISTS (SELECT 1 FROM instances WHERE id = rooms.owner AND alive_until > now())) "
                         "RETURNING seed, configuration, created, last_active",
                         {code, std::to_string(instance_)});
    Taking taking;
    if (PQntuples(r.get()) != 1) {
      const Result exists = run(db_, "SELECT 1 FROM rooms WHERE code = $1", {code});
      run_script(db_, "ROLLBACK");
      taking.outcome = PQntuples(exists.get()) == 1 ? Taking::Outcome::elsewhere : Taking::Outcome::absent;
      return taking;
    }
    taking.outcome = Taking::Outcome::taken;
    taking.room = read_room(code, r.get());
    run_script(db_, "COMMIT");
    return taking;
  } catch (...) {
    run_quietly(db_, "ROLLBACK");
    throw;
  }
}

std::optional<StoredRoom> PostgresStore::load_room(const std::string& code) {
  ensure_connected();
  run_script(db_, "BEGIN ISOLATION LEVEL REPEATABLE READ");
  try {
    const Result r = run(db_,
                         "SELECT seed, configuration, created, last_active FROM rooms WHERE code = $1 AND owner = $2",
                         {code, std::to_string(instance_)});
    std::optional<StoredRoom> room;
    if (PQntuples(r.get()) == 1) room = read_room(code, r.get());
    run_script(db_, "COMMIT");
    return room;
  } catch (...) {
    run_quietly(db_, "ROLLBACK");
    throw;
  }
}

void PostgresStore::abandon_batch() {
  if (!batch_) return;
  batch_ = false;
  std::string error;
  bool lost = false;
  // Nothing of it is committed: no COMMIT was sent.
  finish_pipeline(error, lost);
}

bool PostgresStore::can_write() {
  try {
    ensure_connected();
    run_script(db_, "SELECT 1");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void PostgresStore::release(const std::string& code) {
  write([&] { run(db_, "UPDATE rooms SET owner = NULL WHERE code = $1 AND owner = $2", {code, std::to_string(instance_)}); });
}

void PostgresStore::renew(const std::string& address) {
  write([&] {
    run(db_,
        "INSERT INTO instances VALUES ($1, now() + make_interval(secs => $2), $3) ON CONFLICT (id) DO UPDATE "
        "SET alive_until = EXCLUDED.alive_until, address = EXCLUDED.address",
        {std::to_string(instance_), std::to_string(lease_seconds), address});
  });
}

void PostgresStore::leave() {
  write([&] {
    run(db_, "UPDATE rooms SET owner = NULL WHERE owner = $1", {std::to_string(instance_)});
    run(db_, "DELETE FROM instances WHERE id = $1", {std::to_string(instance_)});
  });
}

int PostgresStore::remove_idle_rooms(std::int64_t before) {
  int removed = 0;
  write([&] {
    // The row's lock orders this against an instance taking the room: taken first, it is kept.
    const Result r = run(db_,
                         "DELETE FROM rooms WHERE last_active <= $1 AND (owner IS NULL OR NOT EXISTS (SELECT 1 "
                         "FROM instances WHERE id = rooms.owner AND alive_until > now()))",
                         {std::to_string(before)});
    removed = std::atoi(PQcmdTuples(r.get()));
  });
  return removed;
}

}  // namespace vaurel::server

namespace vaurel::server {

void PostgresStore::ask_for(const std::string& code) {
  ensure_connected();
  run(db_, "SELECT pg_notify('vaurel_salles', $1)", {code + " " + std::to_string(instance_)});
}

std::vector<std::string> PostgresStore::asked() {
  ensure_connected();
  if (!listening_) {
    run_script(db_, "LISTEN vaurel_salles");
    listening_ = true;
  }
  std::vector<std::string> codes;
  if (!PQconsumeInput(db_)) throw std::runtime_error("PostgreSQL : " + connection_error(db_));
  // Each instance hears every request, its own too: it answers only the others'.
  const std::string own = " " + std::to_string(instance_);
  while (PGnotify* n = PQnotifies(db_)) {
    const std::string request = n->extra;
    PQfreemem(n);
    const std::size_t space = request.find(' ');
    if (space != std::string::npos && request.substr(space) != own) codes.push_back(request.substr(0, space));
  }
  return codes;
}

}  // namespace vaurel::server
