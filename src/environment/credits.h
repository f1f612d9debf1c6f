// Credit arithmetic. A balance is an int in the store; a payment that would pass the largest int
// stops there instead of wrapping into a negative balance.
#pragma once

#include <climits>

inline int AddCredits(int balance, long long amount) {
  const long long sum = static_cast<long long>(balance) + amount;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}
