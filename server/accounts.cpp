/*
 * Checks and normalises account input and turns passwords and tokens into strings fit for storing.
 * The text rules rest on CodePoints, whose -1 for malformed UTF-8 fails the address, name and
 * password checks alike. Passwords get a slow, salted hash that carries its own parameters; tokens
 * get a fast, unkeyed one that can be looked up. The hashing and token functions call InitCrypto
 * themselves, so callers need no set-up order.
 */
#include "server/accounts.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

namespace csserver {

HashCost HashCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

bool InitCrypto() {
  // The local static runs sodium_init once, even when first calls coincide. It returns 1 if the
  // library was already initialised, hence >= 0 and not == 0.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

long CodePoints(std::string_view s) {
  long n = 0;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; a stray continuation byte gives 0 and fails. Example: C3 A9
    // has length 2, starts as C3 & 1F = 3, and (3 << 6) | 29 hex makes E9, one code point.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return -1;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return -1;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return -1;
    i += len;
    ++n;
  }
  return n;
}

std::string NormalEmail(std::string_view email) {
  while (!email.empty() && email.front() == ' ') email.remove_prefix(1);
  while (!email.empty() && email.back() == ' ') email.remove_suffix(1);
  if (email.size() > 254 || CodePoints(email) < 0) return "";
  size_t at = email.find('@');
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return "";
  std::string_view domain = email.substr(at + 1);
  size_t dot = domain.rfind('.');
  if (domain.empty() || dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size()) return "";
  for (unsigned char c : email)
    if (c <= ' ' || c == 0x7F) return "";
  std::string out(email);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    // Folds ASCII letters alone; bytes from 0x80 up stay as they are, which keeps multi-byte
    // characters whole.
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return out;
}

bool ValidName(std::string_view name) {
  long n = CodePoints(name);
  if (n < 1 || n > 16) return false;
  for (unsigned char c : name)
    if (c < ' ' || c == 0x7F) return false;
  return true;
}

bool ValidPassword(std::string_view password) {
  long n = CodePoints(password);
  return n >= 1 && n <= 30;
}

std::string HashPassword(std::string_view password, const HashCost& cost) {
  InitCrypto();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memoryBytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return "";
  return out;
}

bool VerifyPassword(std::string_view password, const std::string& hash) {
  InitCrypto();
  // A usable hash leaves room for its NUL within STRBYTES. Verification reads the cost from the
  // hash itself, so hashes made at another cost still verify.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void SpendVerification(std::string_view password, const HashCost& cost) {
  // Made on the first call with that call's cost and kept for the life of the process; the cost
  // given to later calls has no effect.
  static const std::string dummy = HashPassword("not a password of anyone", cost);
  VerifyPassword(password, dummy);
}

std::string NewToken() {
  InitCrypto();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[2 * sizeof bytes + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return hex;
}

std::string TokenHash(std::string_view token) {
  InitCrypto();
  unsigned char digest[32];
  // No key or salt goes in: the same token must give the same digest, or a stored hash could not
  // be matched.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string UtcText(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

}  // namespace csserver
