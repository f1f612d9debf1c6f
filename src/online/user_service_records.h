// The records the online client exchanges with its service. Field names are the service's JSON
// member names; absent members keep the values written here.
#pragma once

#include <string>
#include <vector>

#include "environment/race_records.h"

namespace online {

struct ErrorData {
  int errorCode = 0;  // 0 = success
  std::string errorText;
  std::string errorInfo;
};

// An account as the service returns it on register, login, profile update and profile read.
struct UserData {
  int id = 0;
  std::string email;
  std::string password;  // the client never reads or keeps it
  std::string name;      // pilot name
  std::string created;
  int rate1 = 0, rate2 = 0, rate3 = 0, rate4 = 0, rate5 = 0;
  std::string data;   // the profile snapshot as JSON text
  std::string token;  // session token
};

struct GetData {
  int errorCode = 0;
  UserData data;
};

// One preference of the profile snapshot: its key, type letter ("I", "F", "S") and value as text.
struct PrefVal {
  std::string Key;
  std::string Type;
  std::string Val;
};

struct SaveData {
  std::vector<PrefVal> Data;
};

// The platform a run was submitted from: 1 macOS, 8 iPhone, 11 Android, 32 Switch, or what the
// service reports.
struct TagData {
  int Platform = 0;
};

// One leaderboard row.
struct TopListItem {
  int UserId = 0;
  int score = 0;
  int position = 0;
  std::string name;
  bool I_am = false;  // the requesting player's row
  TagData Tag;
  bool hasTag = false;  // the row carried a readable tag
  std::string Bonus;    // the row's reward ("CarID" + separator + car id)
};

// A stored ghost as the service holds it; the client reads the reply by path instead.
struct GhostData {
  int user_id = 0;
  int track = 0;
  std::string data;  // Base64 of the ghost record
};

// What a successful event-definition reply carries.
struct OnlineEventReply {
  RaceSetup Setup;    // the definition (only the fields the client copies matter)
  std::string bonus;  // the event's prize
  std::string id;     // the event id as text
};

}  // namespace online
