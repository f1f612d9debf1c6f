// Positional text formatting in the "{0}" style that log lines and localised
// texts use: "{0}" inserts the first argument, "{1:D2}" pads an integer to two
// digits, "{0:F1}" prints a number with one decimal, "{{" and "}}" are braces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class FormatArg {
 public:
  FormatArg(int v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}
  FormatArg(unsigned long long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}
  FormatArg(float v) : kind_(Kind::Float), f_(v) {}
  FormatArg(double v) : kind_(Kind::Float), f_(v) {}
  FormatArg(bool v) : kind_(Kind::Bool), i_(v) {}
  FormatArg(const char* v) : kind_(Kind::Str), s_(v ? v : "") {}
  FormatArg(std::string_view v) : kind_(Kind::Str), s_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Str), s_(v) {}
  std::string render(std::string_view spec) const;

 private:
  enum class Kind { Int, Float, Bool, Str } kind_;
  long long i_ = 0;
  double f_ = 0;
  std::string_view s_;
};

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args);

template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
  return FormatList(fmt, {FormatArg(args)...});
}

// Shortest round-trip text of a float as players read it ("0.5", "12", "1.25").
std::string FloatToString(double v);

// `s` (UTF-8) as a JSON string literal with its quotes: the short escapes where JSON has them,
// \u00XX for the other control bytes, everything else as it stands.
std::string JsonQuoted(std::string_view s);

}  // namespace engine
