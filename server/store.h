// What the service keeps: accounts, sessions, reset codes, events and runs. One connection,
// serialised by a mutex (the HTTP front runs handlers on several threads). Every statement binds
// its values; none is ever built from outside text.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/db.h"

namespace csserver {

struct Account {
  int64_t id = 0;
  std::string email;  // lower-case
  std::string name;
  std::string passwordHash;  // argon2id, libsodium's string form
  std::string created;       // "2026-12-24 20:00:00" UTC
  std::string profile;       // the profile snapshot as JSON text
  std::string bonus;         // prize won in an earlier event, shown on the leaderboard
};

struct Event {
  std::string id;
  std::string definition;  // JSON text of the race definition
  std::string bonus;       // prize of this event ("CarID 7")
};

struct Run {
  int64_t userId = 0;
  int score = 0;
};

struct RowDetails {
  std::string name, bonus, tag;
};

class Store {
 public:
  // Opens and creates the schema. `postgresConninfo` empty: the SQLite file `sqlitePath`.
  static std::unique_ptr<Store> Open(const std::string& sqlitePath, const std::string& postgresConninfo,
                                     std::string& error);
  explicit Store(std::unique_ptr<Db> db) : db_(std::move(db)) {}

  bool postgres() const { return db_->postgres(); }
  // The last failure, for the service's log.
  std::string lastError() const;

  // nullopt: failed; 0: the address is taken.
  std::optional<int64_t> CreateAccount(const std::string& email, const std::string& name,
                                       const std::string& passwordHash, const std::string& created);
  std::optional<Account> AccountByEmail(const std::string& email);
  std::optional<Account> AccountById(int64_t id);
  bool UpdateProfile(int64_t id, const std::string& name, const std::string& profile);
  bool SetPassword(int64_t id, const std::string& passwordHash);

  bool AddSession(const std::string& tokenHash, int64_t userId, int64_t expires);
  std::optional<int64_t> SessionUser(const std::string& tokenHash, int64_t now);
  bool DropSessionsOf(int64_t userId);
  bool DropExpired(int64_t now);

  bool AddReset(const std::string& codeHash, int64_t userId, int64_t expires);
  // The user of an unexpired code, which is used up.
  std::optional<int64_t> TakeReset(const std::string& codeHash, int64_t now);

  std::optional<Event> CurrentEvent();
  // Makes `event` current. When it replaces another event, that event's winner keeps its bonus.
  bool SetEvent(const Event& event, int64_t now);

  // Keeps the player's best run of the event (a lower score leaves the stored one).
  bool SubmitRun(const std::string& eventId, int64_t userId, int score, const std::string& tag, double multiplier,
                 const std::string& ghost, int64_t now);
  // nullopt: none stored (or failed).
  std::optional<std::string> Ghost(const std::string& eventId, int64_t userId);
  // Every run of the event, best first (ties: earlier first).
  std::optional<std::vector<Run>> Ranking(const std::string& eventId);
  std::optional<RowDetails> Details(const std::string& eventId, int64_t userId);

  // Raw access for tools and benchmarks that fill a store quickly.
  bool Exec(const std::string& sql, const std::vector<Param>& params);

 private:
  bool Query(const std::string& sql, const std::vector<Param>& params, std::vector<Row>* rows);
  // The first row of the result; nullopt when there is none or the statement failed.
  std::optional<Row> FirstRow(const std::string& sql, const std::vector<Param>& params);
  std::unique_ptr<Db> db_;
  mutable std::mutex mutex_;
  std::string lastError_;
};

}  // namespace csserver
