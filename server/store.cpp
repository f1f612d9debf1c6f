/*
 * Runs the service's bound SQL over one connection to SQLite or PostgreSQL and turns the rows into
 * plain structs. Open picks the backend and runs its schema before a Store exists, so the methods
 * can rely on the tables. Statements go through Query, which holds the mutex for one statement at
 * a time and keeps the error text of a failure; single-row reads use FirstRow on top of it.
 * Columns arrive as optional text and are read by position, so a SELECT list and the code reading
 * it must change together. In the single-row look-ups nullopt means either no such row or a failed
 * statement.
 */
#include "server/store.h"

#include <cstdlib>

namespace csserver {
namespace {

// Open runs this each time, so the statements must tolerate objects that exist already. IF NOT
// EXISTS does not alter an old table: a column added here reaches new databases only. The key
// (event_id, user_id) of runs allows one row per player and event, and SubmitRun's ON CONFLICT
// clause depends on it.
const char* kSqliteSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL, password_hash TEXT NOT NULL,
  created TEXT NOT NULL, profile TEXT NOT NULL DEFAULT '', bonus TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions (user_id);
CREATE TABLE IF NOT EXISTS resets (code_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS events (
  id TEXT PRIMARY KEY, definition TEXT NOT NULL, bonus TEXT NOT NULL DEFAULT '', started INTEGER NOT NULL,
  is_current INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS runs (
  event_id TEXT NOT NULL, user_id INTEGER NOT NULL, score INTEGER NOT NULL, tag TEXT NOT NULL,
  multiplier REAL NOT NULL, ghost TEXT NOT NULL, submitted INTEGER NOT NULL, PRIMARY KEY (event_id, user_id));
CREATE INDEX IF NOT EXISTS runs_rank ON runs (event_id, score DESC, submitted);
)";

// The same tables and column names as the SQLite schema, since both backends share the queries
// below. Only types differ: PostgreSQL's INTEGER has 32 bits and its REAL is single precision,
// hence BIGINT and DOUBLE PRECISION here.
const char* kPostgresSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  id BIGSERIAL PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL, password_hash TEXT NOT NULL,
  created TEXT NOT NULL, profile TEXT NOT NULL DEFAULT '', bonus TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL, expires BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions (user_id);
CREATE TABLE IF NOT EXISTS resets (code_hash TEXT PRIMARY KEY, user_id BIGINT NOT NULL, expires BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS events (
  id TEXT PRIMARY KEY, definition TEXT NOT NULL, bonus TEXT NOT NULL DEFAULT '', started BIGINT NOT NULL,
  is_current INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS runs (
  event_id TEXT NOT NULL, user_id BIGINT NOT NULL, score INTEGER NOT NULL, tag TEXT NOT NULL,
  multiplier DOUBLE PRECISION NOT NULL, ghost TEXT NOT NULL, submitted BIGINT NOT NULL,
  PRIMARY KEY (event_id, user_id));
CREATE INDEX IF NOT EXISTS runs_rank ON runs (event_id, score DESC, submitted);
)";

// SQL NULL gives 0, and so does text that does not begin with a number.
int64_t ToInt(const std::optional<std::string>& v) { return v ? std::strtoll(v->c_str(), nullptr, 10) : 0; }
std::string ToText(const std::optional<std::string>& v) { return v ? *v : std::string(); }

// Reads by position, in the column order that AccountWhere selects.
Account ToAccount(const Row& r) {
  Account a;
  a.id = ToInt(r[0]);
  a.email = ToText(r[1]);
  a.name = ToText(r[2]);
  a.passwordHash = ToText(r[3]);
  a.created = ToText(r[4]);
  a.profile = ToText(r[5]);
  a.bonus = ToText(r[6]);
  return a;
}

// The account look-ups differ only in their key column: a column name from this file, never
// from outside text.
std::string AccountWhere(const char* column) {
  return std::string("SELECT id, email, name, password_hash, created, profile, bonus FROM accounts WHERE ") + column +
         " = $1";
}

}  // namespace

std::unique_ptr<Store> Store::Open(const std::string& sqlitePath, const std::string& postgresConninfo,
                                   std::string& error) {
  std::unique_ptr<Db> db = postgresConninfo.empty() ? OpenSqlite(sqlitePath, error) : OpenPostgres(postgresConninfo, error);
  if (!db) return nullptr;
  // On failure the unique_ptr closes over the connection's lifetime: db is destroyed on return and
  // the caller gets only the error.
  if (!db->Script(db->postgres() ? kPostgresSchema : kSqliteSchema, error)) return nullptr;
  return std::make_unique<Store>(std::move(db));
}

std::string Store::lastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// The lock covers this one statement, not a sequence of calls. A success leaves lastError_ alone,
// so it holds the latest failure even when later statements worked. A null `rows` means the caller
// wants no result.
bool Store::Query(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows) {
  std::lock_guard lock(mutex_);
  std::string error;
  if (db_->Query(sql, params, rows, error)) return true;
  lastError_ = error;
  return false;
}

bool Store::Exec(const std::string& sql, const std::vector<Param>& params) { return Query(sql, params, nullptr); }

std::optional<Row> Store::FirstRow(const std::string& sql, const std::vector<Param>& params) {
  std::vector<Row> rows;
  if (!Query(sql, params, &rows) || rows.empty()) return std::nullopt;
  return std::move(rows[0]);
}

// A taken email makes DO NOTHING skip the insert, so RETURNING yields no row and the result is 0.
// Generated ids start at 1 in both databases, which leaves 0 free for that meaning.
std::optional<int64_t> Store::CreateAccount(const std::string& email, const std::string& name,
                                            const std::string& passwordHash, const std::string& created) {
  std::vector<Row> rows;
  if (!Query("INSERT INTO accounts (email, name, password_hash, created) VALUES ($1, $2, $3, $4) "
             "ON CONFLICT (email) DO NOTHING RETURNING id",
             {email, name, passwordHash, created}, &rows))
    return std::nullopt;
  return rows.empty() ? 0 : ToInt(rows[0][0]);
}

std::optional<Account> Store::AccountByEmail(const std::string& email) {
  std::optional<Row> r = FirstRow(AccountWhere("email"), {email});
  return r ? std::optional<Account>(ToAccount(*r)) : std::nullopt;
}

std::optional<Account> Store::AccountById(int64_t id) {
  std::optional<Row> r = FirstRow(AccountWhere("id"), {id});
  return r ? std::optional<Account>(ToAccount(*r)) : std::nullopt;
}

bool Store::UpdateProfile(int64_t id, const std::string& name, const std::string& profile) {
  return Exec("UPDATE accounts SET name = $1, profile = $2 WHERE id = $3", {name, profile, id});
}

bool Store::SetPassword(int64_t id, const std::string& passwordHash) {
  return Exec("UPDATE accounts SET password_hash = $1 WHERE id = $2", {passwordHash, id});
}

// The hash is the primary key, so adding the same one twice fails and returns false.
bool Store::AddSession(const std::string& tokenHash, int64_t userId, int64_t expires) {
  return Exec("INSERT INTO sessions (token_hash, user_id, expires) VALUES ($1, $2, $3)", {tokenHash, userId, expires});
}

std::optional<int64_t> Store::SessionUser(const std::string& tokenHash, int64_t now) {
  std::optional<Row> r = FirstRow("SELECT user_id FROM sessions WHERE token_hash = $1 AND expires > $2", {tokenHash, now});
  return r ? std::optional<int64_t>(ToInt((*r)[0])) : std::nullopt;
}

bool Store::DropSessionsOf(int64_t userId) { return Exec("DELETE FROM sessions WHERE user_id = $1", {userId}); }

// The bound is the exact opposite of the look-ups' `expires > now`: a session with expires 100
// still counts at 99 and is removable at 100. If the first delete fails, the second is not tried.
bool Store::DropExpired(int64_t now) {
  return Exec("DELETE FROM sessions WHERE expires <= $1", {now}) &&
         Exec("DELETE FROM resets WHERE expires <= $1", {now});
}

bool Store::AddReset(const std::string& codeHash, int64_t userId, int64_t expires) {
  return Exec("INSERT INTO resets (code_hash, user_id, expires) VALUES ($1, $2, $3)", {codeHash, userId, expires});
}

std::optional<int64_t> Store::TakeReset(const std::string& codeHash, int64_t now) {
  // Checking, deleting and reading the user are one statement, so two requests with the same code
  // cannot both get the user. An expired code does not match and stays until DropExpired.
  std::optional<Row> r = FirstRow("DELETE FROM resets WHERE code_hash = $1 AND expires > $2 RETURNING user_id", {codeHash, now});
  return r ? std::optional<int64_t>(ToInt((*r)[0])) : std::nullopt;
}

std::optional<Event> Store::CurrentEvent() {
  std::optional<Row> r = FirstRow("SELECT id, definition, bonus FROM events WHERE is_current = 1", {});
  if (!r) return std::nullopt;
  return Event{ToText((*r)[0]), ToText((*r)[1]), ToText((*r)[2])};
}

// The steps run between BEGIN and COMMIT: pay out the outgoing event, clear the current flag,
// store the new event. `ok` chains them, so the first failure skips the rest and leads to the
// rollback.
bool Store::SetEvent(const Event& event, int64_t now) {
  if (!Exec("BEGIN", {})) return false;
  std::optional<Event> current = CurrentEvent();
  bool ok = true;
  // Setting the current event again under the same id only updates it and awards nothing; an event
  // without a bonus has nothing to award.
  if (current && current->id != event.id && !current->bonus.empty()) {
    std::vector<Row> winner;
    // The same order as Ranking, so the bonus goes to the player listed first there. An event
    // without runs has no winner, which is not an error.
    ok = Query("SELECT user_id FROM runs WHERE event_id = $1 ORDER BY score DESC, submitted, user_id LIMIT 1",
               {current->id}, &winner);
    if (ok && !winner.empty())
      ok = Exec("UPDATE accounts SET bonus = $1 WHERE id = $2", {current->bonus, ToInt(winner[0][0])});
  }
  // Must come before the insert, which sets the flag on the new row; the other way round would
  // clear that too.
  ok = ok && Exec("UPDATE events SET is_current = 0 WHERE is_current = 1", {});
  // An id that is already stored keeps its original `started`, because the update part does not
  // list it.
  ok = ok && Exec("INSERT INTO events (id, definition, bonus, started, is_current) VALUES ($1, $2, $3, $4, 1) "
                  "ON CONFLICT (id) DO UPDATE SET definition = excluded.definition, bonus = excluded.bonus, "
                  "is_current = 1",
                  {event.id, event.definition, event.bonus, now});
  if (!ok) {
    // A failing ROLLBACK would overwrite lastError_, so the real cause is saved first and put back
    // afterwards. The lock is taken only after both calls, since each locks the same non-recursive
    // mutex itself.
    std::string keep = lastError();
    Exec("ROLLBACK", {});
    std::lock_guard lock(mutex_);
    lastError_ = keep;
    return false;
  }
  return Exec("COMMIT", {});
}

bool Store::SubmitRun(const std::string& eventId, int64_t userId, int score, const std::string& tag,
                      double multiplier, const std::string& ghost, int64_t now) {
  // The WHERE belongs to the update: against a stored 500, a new 500 changes nothing and keeps the
  // earlier time, which matters for ties, while 501 replaces the whole row. A run that is not
  // better still returns true. The multiplier is bound as text with six decimals, 1.25 as
  // "1.250000".
  return Exec("INSERT INTO runs (event_id, user_id, score, tag, multiplier, ghost, submitted) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7) "
              "ON CONFLICT (event_id, user_id) DO UPDATE SET score = excluded.score, tag = excluded.tag, "
              "multiplier = excluded.multiplier, ghost = excluded.ghost, submitted = excluded.submitted "
              "WHERE excluded.score > runs.score",
              {eventId, userId, score, tag, std::to_string(multiplier), ghost, now});
}

std::optional<std::string> Store::Ghost(const std::string& eventId, int64_t userId) {
  std::optional<Row> r = FirstRow("SELECT ghost FROM runs WHERE event_id = $1 AND user_id = $2", {eventId, userId});
  return r ? std::optional<std::string>(ToText((*r)[0])) : std::nullopt;
}

// An event without runs gives an empty list; nullopt means only that the query failed. The user id
// settles equal scores with equal times, so the order is stable between calls.
std::optional<std::vector<Run>> Store::Ranking(const std::string& eventId) {
  std::vector<Row> rows;
  if (!Query("SELECT user_id, score FROM runs WHERE event_id = $1 ORDER BY score DESC, submitted, user_id", {eventId},
             &rows))
    return std::nullopt;
  std::vector<Run> out;
  out.reserve(rows.size());
  for (const Row& r : rows) out.push_back({ToInt(r[0]), static_cast<int>(ToInt(r[1]))});
  return out;
}

std::optional<RowDetails> Store::Details(const std::string& eventId, int64_t userId) {
  // The event test sits in the join, not in WHERE, so an account without a run in this event still
  // returns its row. Its tag is then NULL, which ToText turns into an empty string.
  std::optional<Row> r = FirstRow(
      "SELECT a.name, a.bonus, r.tag FROM accounts a LEFT JOIN runs r ON r.user_id = a.id AND r.event_id = $1 "
      "WHERE a.id = $2",
      {eventId, userId});
  if (!r) return std::nullopt;
  return RowDetails{ToText((*r)[0]), ToText((*r)[1]), ToText((*r)[2])};
}

}  // namespace csserver
