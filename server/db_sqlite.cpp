/*
 * Runs SQL on one SQLite connection and keeps its prepared statements for reuse. Query gets a
 * statement from Prepared, binds the values by name, steps it to the end while copying rows out as
 * text, then resets it for the next use. Cached statements live until the destructor, so values
 * belong in parameters: SQL text built per call would grow the cache. The connection is opened
 * without SQLite's own mutex, so calls must not overlap.
 */
#include <sqlite3.h>

#include "server/db.h"

namespace csserver {
namespace {

class SqliteDb : public Db {
 public:
  explicit SqliteDb(sqlite3* db) : db_(db) {}
  ~SqliteDb() override {
    // Statements go first, since sqlite3_close refuses a connection that still has unfinalised
    // ones.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  bool Query(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows,
             std::string& error) override {
    sqlite3_stmt* stmt = Prepared(sql, error);
    if (!stmt) return false;
    for (size_t i = 0; i < params.size(); ++i) {
      std::string name = "$" + std::to_string(i + 1);
      // SQLite takes $1 as a name, not a number: where $2 appears before $1 in the SQL, $2 has
      // index 1. A parameter the SQL does not mention gives 0 and is skipped.
      int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) continue;
      const Param& p = params[i];
      if (p.isInt)
        sqlite3_bind_int64(stmt, index, p.integer);
      else
        sqlite3_bind_text(stmt, index, p.text.data(), static_cast<int>(p.text.size()), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!rows) continue;
      Row row;
      int n = sqlite3_column_count(stmt);
      for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          // The text call comes before the byte count because it may convert the value: an integer
          // 42 becomes "42" with 2 bytes.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
      rows->push_back(std::move(row));
    }
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db_);
    // The reset ends the statement's run so that it can be stepped again; clearing keeps old
    // values out of the next run.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
  }

  bool Script(const std::string& sql, std::string& error) override {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "SQLite error";
    sqlite3_free(message);
    return false;
  }

  bool postgres() const override { return false; }

 private:
  sqlite3_stmt* Prepared(const std::string& sql, std::string& error) {
    for (auto& [text, stmt] : cache_)
      if (text == sql) return stmt;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return nullptr;
    }
    cache_.emplace_back(sql, stmt);
    return stmt;
  }

  sqlite3* db_;
  std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;
};

}  // namespace

std::unique_ptr<Db> OpenSqlite(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open can still leave a handle that must be closed; null is accepted.
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 5 s for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db, 5000);
  auto out = std::make_unique<SqliteDb>(db);
  // WAL keeps readers and the one writer out of each other's way; a file of the service alone.
  if (!out->Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error))
    return nullptr;
  return out;
}

}  // namespace csserver
