// Reading the service's replies and the two JSON texts the client writes (the profile snapshot
// and the platform tag). Pure functions over text: no engine state, so they are fuzzed alone.
//
// A reply is trusted only as far as it is read: it must be one JSON object whose "errorCode" is an
// integer, and a success must carry what its reader needs; anything else is a failure with a
// problem text for the log (which never quotes the reply, since replies carry session tokens).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "online/user_service_records.h"

namespace online {

// Most entries a profile snapshot may carry either way.
inline constexpr size_t kMaxSnapshotEntries = 10'000;

struct ReplyStatus {
  bool valid = false;  // a JSON object with an integer "errorCode"
  int errorCode = 0;
  std::string problem;  // why it is not valid
};

ReplyStatus ReadStatus(std::string_view text);

// Each reads a reply whose status is valid and 0; false with `problem` when the reply lacks what
// the caller reads.
// "data" must be an object; its members fill `out` by name.
bool ReadUserReply(std::string_view text, UserData& out, std::string& problem);
// "data" must be an array of row objects.
bool ReadTopListReply(std::string_view text, std::vector<TopListItem>& out, std::string& problem);
// "data" must be an object whose "data" is the JSON text of a race definition.
bool ReadOnlineSetupReply(std::string_view text, OnlineEventReply& out, std::string& problem);
// data.data, the ghost as Base64 text ("" when the service has none to give).
bool ReadGhostReply(std::string_view text, std::string& base64, std::string& problem);

// {"Platform": N}
std::string WriteTag(const TagData& tag);
bool ReadTag(std::string_view text, TagData& out);

// {"Data": [{"Key": ..., "Type": ..., "Val": ...}, ...]}, members in that order.
std::string WriteSnapshot(const SaveData& snapshot);
// Entries beyond kMaxSnapshotEntries and entries that are not objects of three strings are left
// out and counted in `skipped`.
bool ReadSnapshot(std::string_view text, SaveData& out, size_t& skipped, std::string& problem);

}  // namespace online
