// Numbers that a memory editor should not be able to change: credits, the selected car, scores
// and score multipliers. The value never sits in memory as itself: it is kept XOR-masked with a
// key drawn for each instance, beside a check word derived from both, and a second copy masked
// with another key. A read whose check word does not match means someone wrote into the masked
// bits; the edit is reported once per instance and the read answers with the last value set
// through the program (taken from the second copy, which then repairs the first).
//
// Main thread only, like the rest of the game state.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace engine {

namespace protected_detail {
// A fresh masking key (never 0), different for every call.
uint32_t NextKey();
// The check word of `bits` masked with `key`.
constexpr uint32_t Check(uint32_t bits, uint32_t key) {
  uint32_t h = (bits ^ 0x5bd1e995u) * 0x9e3779b1u;
  h ^= (h >> 15) ^ key;
  h *= 0x85ebca6bu;
  return h ^ (h >> 13);
}
// Sends one line about a detected edit to the reporter.
void Report(const std::string& message);
}  // namespace protected_detail

// Where detected edits are reported. The default writes a line to standard error; the game
// points it at its log at start-up. An empty function restores the default.
void SetTamperReporter(std::function<void(const std::string& message)> reporter);

template <class T>
class Protected {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>, "int or float only");

 public:
  Protected() { set(T{}); }
  Protected(T v) { set(v); }  // NOLINT: reads like the plain number it replaces
  // A copy is keyed anew, so two instances never share a key.
  Protected(const Protected& o) { set(o.get()); }
  Protected& operator=(const Protected& o) {
    if (this != &o) set(o.get());
    return *this;
  }
  Protected& operator=(T v) {
    set(v);
    return *this;
  }
  operator T() const { return get(); }  // NOLINT

  T get() const {
    if (protected_detail::Check(masked_, key_) == check_) return std::bit_cast<T>(masked_ ^ key_);
    return recover();
  }
  void set(T v) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    key_ = protected_detail::NextKey();
    masked_ = bits ^ key_;
    check_ = protected_detail::Check(masked_, key_);
    backupKey_ = protected_detail::NextKey();
    backup_ = bits ^ backupKey_;
    backupCheck_ = protected_detail::Check(backup_, backupKey_);
  }

  // Whether an edit has been detected on this instance since it was made.
  bool tampered() const { return tampered_; }

  // What a memory editor sees and changes (tests only): the masked word.
  uint32_t rawMaskedForTests() const { return masked_; }
  void pokeMaskedForTests(uint32_t raw) { masked_ = raw; }
  void pokeBothForTests(uint32_t raw) {
    masked_ = raw;
    backup_ = raw;
  }

 private:
  T recover() const {
    if (!tampered_) {
      tampered_ = true;
      protected_detail::Report("Protected value: its memory was edited; the last good value is kept");
    }
    // The second copy holds the last value set; when it was edited too nothing trustworthy is
    // left and the value reads as zero.
    uint32_t bits = protected_detail::Check(backup_, backupKey_) == backupCheck_ ? backup_ ^ backupKey_ : 0u;
    masked_ = bits ^ key_;
    check_ = protected_detail::Check(masked_, key_);
    return std::bit_cast<T>(bits);
  }

  // Repaired from const reads: they are the memory, not the value.
  mutable uint32_t key_ = 0, masked_ = 0, check_ = 0;
  uint32_t backupKey_ = 0, backup_ = 0, backupCheck_ = 0;
  mutable bool tampered_ = false;
};

using ProtectedInt = Protected<int32_t>;
using ProtectedFloat = Protected<float>;

}  // namespace engine
