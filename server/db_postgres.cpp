/*
 * Runs SQL over one libpq connection, which the object owns until its destructor calls PQfinish.
 * Query sends a single statement with its parameters and appends copies of the result to the
 * caller's rows; Script sends a batch without parameters. Both take their error text from the
 * connection. OpenPostgres hands out an object once the connection is up, and null otherwise.
 */
#include <libpq-fe.h>

#include "server/db.h"

namespace csserver {
namespace {

class PostgresDb : public Db {
 public:
  explicit PostgresDb(PGconn* c) : conn_(c) {}
  ~PostgresDb() override { PQfinish(conn_); }

  bool Query(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows,
             std::string& error) override {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& p : params) values.push_back(p.text.c_str());
    // Values travel as text, integers included, and with no types given the server infers them
    // from the SQL. The final 0 asks for text results.
    PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    bool ok = r && (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK);
    if (!ok) {
      // Copied before PQreset, which replaces the connection's message.
      error = PQerrorMessage(conn_);
      if (PQstatus(conn_) == CONNECTION_BAD) PQreset(conn_);  // the next statement gets a fresh connection
    } else if (rows) {
      int n = PQntuples(r), m = PQnfields(r);
      for (int i = 0; i < n; ++i) {
        Row row;
        for (int c = 0; c < m; ++c) {
          // PQgetvalue returns an empty string for NULL as well, so this test is what keeps NULL
          // apart from "".
          if (PQgetisnull(r, i, c))
            row.emplace_back(std::nullopt);
          else
            row.emplace_back(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
        }
        rows->push_back(std::move(row));
      }
    }
    PQclear(r);
    return ok;
  }

  bool Script(const std::string& sql, std::string& error) override {
    PGresult* r = PQexec(conn_, sql.c_str());
    bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) error = PQerrorMessage(conn_);
    PQclear(r);
    return ok;
  }

  bool postgres() const override { return true; }

 private:
  PGconn* conn_;
};

}  // namespace

std::unique_ptr<Db> OpenPostgres(const std::string& conninfo, std::string& error) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (!c || PQstatus(c) != CONNECTION_OK) {
    error = c ? PQerrorMessage(c) : "out of memory";
    // A failed connection still has a handle to free; PQfinish accepts null.
    PQfinish(c);
    return nullptr;
  }
  // Notices ("relation already exists, skipping") are not errors; keep them off the console.
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return std::make_unique<PostgresDb>(c);
}

}  // namespace csserver
