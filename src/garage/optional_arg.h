// Operations that buttons call with or without an argument (`SlideCarrer()` and
// `SlideCarrer(dist)` share one name): the scene binding hands them an empty optional when the
// call gives no argument.
#pragma once

#include <optional>

#include "platform/scene/describe.h"

namespace engine::detail {
template <>
struct ArgTraits<std::optional<float>> {
  static constexpr ArgKind kind = ArgKind::Float;
  static std::optional<float> get(const CallArg& a) {
    if (std::holds_alternative<std::monostate>(a)) return std::nullopt;
    return ArgTraits<float>::get(a);
  }
};
template <>
struct ArgTraits<std::optional<bool>> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static std::optional<bool> get(const CallArg& a) {
    if (std::holds_alternative<std::monostate>(a)) return std::nullopt;
    return ArgTraits<bool>::get(a);
  }
};
}  // namespace engine::detail
