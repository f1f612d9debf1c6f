// The weekly event: its definition, run submission with the ghost, ghost download, leaderboard.
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "replay/ghost_record.h"
#include "server/service.h"

namespace csserver {
namespace {

using nlohmann::json;

// Standard Base64 with padding: length a multiple of 4, the alphabet, "=" only at the end.
bool ValidBase64(const std::string& text) {
  // Empty text passes this and every later check, so SendTrack tests for an empty ghost itself.
  if (text.size() % 4 != 0) return false;
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=') {
      // Only the last two places may hold "=": in 8 characters, index 6 passes and index 5 does
      // not.
      if (i + 2 < text.size()) return false;
      ++pad;
    } else if (!alpha || pad) {
      // Also refuses a letter after padding, as in "AB=C".
      return false;
    }
  }
  return pad <= 2;
}

// True only when the whole text is one decimal number that fits: "", "+5", " 5" and "12x" all
// fail. For "12x" out has already become 12, so use it only after a true result.
bool ParseInt(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseInt64(const std::string& text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// What the leaderboard shows of a submission's tag: {"Platform": N}, nothing else.
bool NormalTag(const std::string& text, std::string& out) {
  json tag = json::parse(text, nullptr, false);
  if (!tag.is_object()) return false;
  auto p = tag.find("Platform");
  if (p == tag.end() || !p->is_number_integer()) return false;
  // Built anew and not copied, so other members the client sent are dropped: {"Platform":2,"x":1}
  // becomes {"Platform":2}.
  out = json{{"Platform", p->get<int64_t>()}}.dump();
  return true;
}

}  // namespace

Reply Service::Settings(const Request& r) {
  Session s = CheckToken(r.query.Get("token"));
  if (s.code != kOk) return ErrorReply(s.code);
  std::optional<Event> e = CurrentEvent();
  if (!e) return ErrorReply(kNoEvent);
  json d;
  d["id"] = e->id;
  d["bonus"] = e->bonus;
  // The definition goes out as a JSON string holding JSON text, so the client parses it a second
  // time.
  d["data"] = e->definition;
  return DataReply(d.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Accepts a run for the current event only, and checks everything before the store is touched. The
// cheap field checks and the size limit come before the ghost is decoded.
Reply Service::SendTrack(const Request& r) {
  Session s = CheckToken(r.form.Get("token"));
  if (s.code != kOk) return ErrorReply(s.code);
  std::optional<Event> e = CurrentEvent();
  if (!e) return ErrorReply(kNoEvent);
  // A run finished after the event has changed is refused here, as is one without a track_id.
  if (r.form.Get("track_id").value_or("") != e->id) return ErrorReply(kNoEvent);
  int score = 0;
  std::string tag;
  std::string ghost = r.form.Get("data").value_or("");
  std::string multiplierText = r.form.Get("multiplier").value_or("1");
  double multiplier = 0;
  // from_chars also reads "inf" and "nan", which is why the test below asks for a finite value. A
  // missing multiplier counts as 1; the accepted range is above 0 up to and including 10.
  auto [end, ec] = std::from_chars(multiplierText.data(), multiplierText.data() + multiplierText.size(), multiplier);
  if (!ParseInt(r.form.Get("score").value_or(""), score) || score < 0 || ec != std::errc() ||
      end != multiplierText.data() + multiplierText.size() || !std::isfinite(multiplier) || multiplier <= 0 ||
      multiplier > 10 || !NormalTag(r.form.Get("tag").value_or(""), tag))
    return ErrorReply(kBadRequest);
  if (ghost.size() > options_.maxGhostBytes) return ErrorReply(kTooLarge);
  // The ghost must be what every client can race against: standard Base64 of a record that
  // decodes with the game's own checks.
  if (ghost.empty() || !ValidBase64(ghost)) return ErrorReply(kBadGhost);
  {
    // Decoded only as a check: the store gets the Base64 text, and both buffers are freed at the
    // end of this block.
    std::string bytes, why;
    ghostrec::Record record;
    if (!ghostrec::FromBase64(ghost, bytes) || !ghostrec::Decode(bytes, record, why)) return ErrorReply(kBadGhost);
  }
  if (!store_.SubmitRun(e->id, s.userId, score, tag, multiplier, ghost, NowSeconds())) return ErrorReply(kInternal);
  // Must follow the write: with the cache dropped earlier, another request could fill it again
  // from the runs before this one.
  NoteRun(e->id, s.userId, score);
  return DataReply("");
}

Reply Service::GetTrack(const Request& r) {
  Session s = CheckToken(r.query.Get("token"));
  if (s.code != kOk) return ErrorReply(s.code);
  int64_t user = 0;
  if (!ParseInt64(r.query.Get("user_id").value_or(""), user)) return ErrorReply(kBadRequest);
  std::string track = r.query.Get("track").value_or("");
  // The track need not be the current event, and the user need not be the one asking.
  std::optional<std::string> ghost = store_.Ghost(track, user);
  if (!ghost) return ErrorReply(kNoGhost);
  json d;
  d["user_id"] = user;
  int trackNumber = 0;
  // A track that reads as an int is sent as a number, "12" as 12; other names stay strings.
  d["track"] = ParseInt(track, trackNumber) ? json(trackNumber) : json(track);
  d["data"] = *ghost;
  return DataReply(d.dump());
}

Reply Service::TopList(const Request& r) {
  Session s = CheckToken(r.query.Get("token"));
  if (s.code != kOk) return ErrorReply(s.code);
  std::optional<Event> e = CurrentEvent();
  if (!e) return ErrorReply(kNoEvent);
  std::shared_ptr<const Ranking> ranking = RankingOf(e->id);
  if (!ranking) return ErrorReply(kInternal);
  // Six lines: the best six, or the best three and the three up to the player; a player without
  // a run closes the list with a row of score 0.
  constexpr size_t kLines = 6;
  const size_t n = ranking->runs.size();
  auto me = ranking->index.find(s.userId);
  std::vector<size_t> shown;
  if (me == ranking->index.end() || me->second < kLines) {
    // Without a run of their own, the player sees at most the best five, which leaves the sixth
    // line for the closing row.
    size_t top = me == ranking->index.end() ? kLines - 1 : kLines;
    for (size_t i = 0; i < std::min(n, top); ++i) shown.push_back(i);
  } else {
    for (size_t i = 0; i < kLines / 2; ++i) shown.push_back(i);
    // For the player at index 9 this adds 7, 8 and 9, so the list shows positions 1, 2, 3, 8, 9
    // and 10. The branch starts at index 6, where it adds 4, 5 and 6, so it cannot repeat the
    // first three.
    for (size_t i = me->second - (kLines / 2 - 1); i <= me->second; ++i) shown.push_back(i);
  }
  json rows = json::array();
  auto add = [&](int64_t user, int position, int score) {
    // One store lookup per row, six at most. If it finds nothing, the row stays, with empty name,
    // tag and bonus.
    std::optional<RowDetails> d = store_.Details(e->id, user);
    json row;
    row["user_id"] = user;
    row["position"] = position;
    row["score"] = score;
    row["name"] = d ? d->name : "";
    row["i_am"] = user == s.userId;
    row["tag"] = d ? d->tag : "";
    row["bonus"] = d ? d->bonus : "";
    rows.push_back(std::move(row));
  };
  for (size_t i : shown) add(ranking->runs[i].userId, static_cast<int>(i + 1), ranking->runs[i].score);
  // Position 0 marks a player without a run, as ranked rows count from 1.
  if (me == ranking->index.end()) add(s.userId, 0, 0);
  return DataReply(rows.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace csserver
