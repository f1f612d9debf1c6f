// Every reader of the service's replies, and the profile snapshot reader, on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "online/reply_parsing.h"

// Hands one input to each reader in turn and ignores the results, so a run fails through a crash,
// a hang or a sanitizer report. A snapshot is written back just when it was read successfully. The
// view carries its length; no terminating zero is promised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  online::ReadStatus(text);
  std::string problem, base64;
  online::UserData user;
  online::ReadUserReply(text, user, problem);
  std::vector<online::TopListItem> rows;
  online::ReadTopListReply(text, rows, problem);
  online::OnlineEventReply event;
  online::ReadOnlineSetupReply(text, event, problem);
  online::ReadGhostReply(text, base64, problem);
  online::TagData tag;
  online::ReadTag(text, tag);
  online::SaveData snapshot;
  size_t skipped = 0;
  if (online::ReadSnapshot(text, snapshot, skipped, problem)) online::WriteSnapshot(snapshot);
  return 0;
}
