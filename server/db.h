// One database connection that runs one statement at a time with bound parameters ($1, $2, ...
// in order of first appearance) and returns rows of text. The two backends differ only here
// and in their schema; every statement's SQL is shared (store.cpp). Calls are serialised by the
// caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace csserver {

struct Param {
  Param(std::string s) : text(std::move(s)) {}
  Param(const char* s) : text(s) {}
  Param(int64_t v) : isInt(true), integer(v), text(std::to_string(v)) {}
  Param(int v) : Param(static_cast<int64_t>(v)) {}
  bool isInt = false;
  int64_t integer = 0;
  std::string text;
};

using Row = std::vector<std::optional<std::string>>;

class Db {
 public:
  virtual ~Db() = default;
  // Runs `sql` with `params`; the result rows (if `rows` is given). False with `error` on failure.
  virtual bool Query(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows,
                     std::string& error) = 0;
  // Runs several statements without parameters (the schema).
  virtual bool Script(const std::string& sql, std::string& error) = 0;
  virtual bool postgres() const = 0;
};

// A SQLite file (created when missing; ":memory:" for a private in-memory database).
std::unique_ptr<Db> OpenSqlite(const std::string& path, std::string& error);
// A PostgreSQL connection string ("host=/run/postgresql dbname=countersteer" or a URI).
std::unique_ptr<Db> OpenPostgres(const std::string& conninfo, std::string& error);

}  // namespace csserver
