// Accounts: register, login, forgotten password, profile update and read.
#include <fstream>
#include <nlohmann/json.hpp>

#include "server/service.h"

namespace csserver {
namespace {

using nlohmann::json;

// Builds the account object that the account endpoints send back. An empty token leaves "token"
// out, while withProfile false keeps "data" as an empty string. Invalid UTF-8 in a stored text is
// replaced on output; the default handler would throw.
std::string UserJson(const Account& a, const std::string& token, bool withProfile) {
  json d;
  d["id"] = a.id;
  d["email"] = a.email;
  d["name"] = a.name;
  d["created"] = a.created;
  for (const char* rate : {"rate1", "rate2", "rate3", "rate4", "rate5"}) d[rate] = 0;
  d["data"] = withProfile ? a.profile : "";
  if (!token.empty()) d["token"] = token;
  return d.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Field(const Request& r, const char* name) { return r.form.Get(name).value_or(""); }

}  // namespace

// The cheap checks run before the password is hashed. Whether the address is free is decided by
// CreateAccount itself: no value means the store failed, 0 means the address is taken. A new
// account is logged in at once, and its token leaves only in this reply, since the store is given
// just the hash.
Reply Service::Register(const Request& r) {
  std::string email = NormalEmail(Field(r, "email"));
  std::string name = Field(r, "name"), password = Field(r, "password");
  if (email.empty()) return ErrorReply(kBadEmail);
  if (!ValidName(name)) return ErrorReply(kBadName);
  if (!ValidPassword(password)) return ErrorReply(kBadPassword);
  std::string hash = HashPassword(password, options_.hashCost);
  if (hash.empty()) return ErrorReply(kInternal);
  std::optional<int64_t> id = store_.CreateAccount(email, name, hash, UtcText(NowSeconds()));
  if (!id) return ErrorReply(kInternal);
  if (*id == 0) return ErrorReply(kEmailTaken);
  std::string token = NewToken();
  if (!store_.AddSession(TokenHash(token), *id, NowSeconds() + options_.sessionSeconds)) return ErrorReply(kInternal);
  std::optional<Account> a = store_.AccountById(*id);
  if (!a) return ErrorReply(kInternal);
  return DataReply(UserJson(*a, token, true));
}

Reply Service::Login(const Request& r) {
  std::string email = NormalEmail(Field(r, "email"));
  std::string password = Field(r, "password");
  // A malformed address takes the same path as an unknown one, so it gets kWrongLogin here and not
  // the kBadEmail that Register gives.
  std::optional<Account> a = email.empty() ? std::nullopt : store_.AccountByEmail(email);
  // One answer, and about one duration, whether or not the address has an account.
  if (!a) {
    SpendVerification(password, options_.hashCost);
    return ErrorReply(kWrongLogin);
  }
  if (!VerifyPassword(password, a->passwordHash)) return ErrorReply(kWrongLogin);
  std::string token = NewToken();
  if (!store_.AddSession(TokenHash(token), a->id, NowSeconds() + options_.sessionSeconds)) return ErrorReply(kInternal);
  return DataReply(UserJson(*a, token, true));
}

Reply Service::Restore(const Request& r) {
  std::string email = NormalEmail(Field(r, "email"));
  if (email.empty()) return ErrorReply(kBadEmail);
  std::optional<Account> a = store_.AccountByEmail(email);
  // The same answer for every address, so the endpoint does not tell who has an account.
  if (!a) return DataReply("");
  std::string code = NewToken();
  // The store gets the hash of the code, valid for 3600 s; the code itself goes only into the
  // mail.
  if (!store_.AddReset(TokenHash(code), a->id, NowSeconds() + 3600)) return ErrorReply(kInternal);
  std::error_code ec;
  // The error is not looked at here: if the directory is missing, the file does not open and the
  // stream check at the end reports it.
  std::filesystem::create_directories(options_.outbox, ec);
  // The random part keeps two mails written in the same second from sharing a file.
  std::filesystem::path file = options_.outbox / (std::to_string(NowSeconds()) + "-" + NewToken().substr(0, 12) + ".eml");
  // Binary mode keeps the "\r\n" line ends as written on platforms that translate "\n".
  std::ofstream out(file, std::ios::binary);
  out << "To: " << a->email << "\r\n"
      << "Subject: Your Countersteer password\r\n"
      << "Content-Type: text/plain; charset=utf-8\r\n\r\n"
      << "Hello " << a->name << ",\r\n\r\n"
      << "someone asked for a new password for this pilot account. To choose one, open\r\n\r\n"
      << "  " << options_.publicUrl << "/v1/reset?code=" << code << "\r\n\r\n"
      << "within one hour. If it was not you, ignore this mail: your password stays as it is.\r\n";
  // Closing flushes the buffer, so a write that fails only then, such as on a full disk, is still
  // seen by the check below.
  out.close();
  if (!out) return ErrorReply(kInternal);
  return DataReply("");
}

// Takes the fields that the form of ResetPage posts. The password is checked before TakeReset, so
// a refused password leaves the code untouched and the player can try again with the same link.
Reply Service::ResetPassword(const Request& r) {
  std::string code = Field(r, "code"), password = Field(r, "password");
  if (!ValidPassword(password)) return ErrorReply(kBadPassword);
  std::optional<int64_t> user = code.empty() ? std::nullopt : store_.TakeReset(TokenHash(code), NowSeconds());
  if (!user) return ErrorReply(kBadResetCode);
  std::string hash = HashPassword(password, options_.hashCost);
  if (hash.empty() || !store_.SetPassword(*user, hash)) return ErrorReply(kInternal);
  // Whoever knew the old password is logged out everywhere.
  store_.DropSessionsOf(*user);
  return DataReply("");
}

Reply Service::ResetPage(const Request& r) {
  std::string code = r.query.Get("code").value_or("");
  // The code is put into the HTML unescaped, so nothing but 64 lowercase hex digits may pass; a
  // quote or "<" would change the page. Whether the code is still valid is only found out when the
  // form is posted.
  bool hex = code.size() == 64 && code.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!hex) return {400, "<!doctype html><title>Countersteer</title><p>This link is not valid.</p>\n", "text/html; charset=utf-8"};
  return {200,
          "<!doctype html><meta charset=utf-8><title>Countersteer: new password</title>\n"
          "<form method=post action=\"/v1/reset\"><input type=hidden name=code value=\"" + code + "\">\n"
          "<label>New password (1 to 30 characters) <input type=password name=password maxlength=30 required></label>\n"
          "<button>Set password</button></form>\n",
          "text/html; charset=utf-8"};
}

// Stores a new name and profile for the token's account and answers with the account as read back,
// without the profile the client has just sent.
Reply Service::Change(const Request& r) {
  Session s = CheckToken(r.form.Get("token"));
  if (s.code != kOk) return ErrorReply(s.code);
  std::string name = Field(r, "name"), data = Field(r, "data");
  if (!ValidName(name)) return ErrorReply(kBadName);
  // Size comes before parsing, so an oversized text is never parsed.
  if (data.size() > options_.maxProfileBytes) return ErrorReply(kTooLarge);
  // Empty data skips this check and goes to the store as it is; other text must be a JSON object,
  // so "[]" or "5" is refused.
  if (!data.empty() && !json::parse(data, nullptr, false).is_object()) return ErrorReply(kBadRequest);
  if (!store_.UpdateProfile(s.userId, name, data)) return ErrorReply(kInternal);
  std::optional<Account> a = store_.AccountById(s.userId);
  if (!a) return ErrorReply(kInternal);
  return DataReply(UserJson(*a, "", false));
}

Reply Service::GetProfile(const Request& r) {
  Session s = CheckToken(r.query.Get("token"));
  if (s.code != kOk) return ErrorReply(s.code);
  std::optional<Account> a = store_.AccountById(s.userId);
  // A token whose account cannot be read is answered like an expired session, not as an internal
  // error.
  if (!a) return ErrorReply(kSessionExpired);
  return DataReply(UserJson(*a, "", true));
}

}  // namespace csserver
