// The account rules the service enforces: what an e-mail address, a pilot name and a password
// may be, argon2id password hashes, and session tokens (random, handed out once, kept only as a
// hash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace csserver {

// Cost of one password hash. The defaults are libsodium's interactive limits (64 MiB, 2 passes);
// tests and benchmarks use the minimum.
struct HashCost {
  unsigned long long ops = 2;
  size_t memoryBytes = size_t{64} << 20;
  static HashCost Minimum();
};

// Code points of valid UTF-8 text; -1 when it is not valid UTF-8.
long CodePoints(std::string_view text);

// Lower-cased, trimmed address; "" when it is not one ("local@domain.tld", at most 254 bytes, no
// spaces or control characters).
std::string NormalEmail(std::string_view email);
// 1 to 16 code points of valid UTF-8 without control characters.
bool ValidName(std::string_view name);
// 1 to 30 code points of valid UTF-8.
bool ValidPassword(std::string_view password);

// argon2id in libsodium's self-describing string form; "" when hashing failed (out of memory).
std::string HashPassword(std::string_view password, const HashCost& cost);
bool VerifyPassword(std::string_view password, const std::string& hash);
// Spends the time of one verification, so an unknown address answers as slowly as a known one.
void SpendVerification(std::string_view password, const HashCost& cost);

// 256 random bits as 64 lower-case hex digits.
std::string NewToken();
// What the store keeps of a token or reset code: BLAKE2b-256 in hex.
std::string TokenHash(std::string_view token);

// Seconds since 1970 (UTC), and the same moment as "YYYY-MM-DD HH:MM:SS".
int64_t NowSeconds();
std::string UtcText(int64_t seconds);

// Initialises libsodium once; false when it cannot (no entropy source).
bool InitCrypto();

}  // namespace csserver
