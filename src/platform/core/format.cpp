/*
 * Turns "{0}" style templates into text and escapes strings for JSON. FormatList scans the
 * template once, copying plain characters and handing each valid placeholder's spec to the render
 * method of the argument it names. Without a D or F spec, floats go through FloatToString.
 * Malformed placeholders are copied through as written, so a bad template still gives readable
 * output.
 */
#include "platform/core/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string FloatToString(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Whole values print plainly, 12 as "12"; from 1e15 up they take the %g loop and may get an
  // exponent.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  // Tries more digits until the text reads back as the same float: 1.25 goes "1", "1.2", "1.25"
  // and stops. Comparing as float lets 0.1f, widened to double, end at "0.1".
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    if (static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(v)) break;
  }
  return buf;
}

std::string FormatArg::render(std::string_view spec) const {
  char buf[64];
  if (!spec.empty() && (spec[0] == 'D' || spec[0] == 'd') && kind_ != Kind::Str) {
    int width = spec.size() > 1 ? std::atoi(std::string(spec.substr(1)).c_str()) : 0;
    // A float loses its fraction here, so 7.9 with "D2" gives "07".
    long long v = kind_ == Kind::Float ? static_cast<long long>(f_) : i_;
    // printf counts the sign in the width, so -5 with "D2" comes out as "-5" here and is redone
    // below.
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    if (v < 0) {  // keep the sign in front of the padding, as "-05"
      std::snprintf(buf, sizeof buf, "-%0*lld", width, -v);
    }
    return buf;
  }
  if (!spec.empty() && (spec[0] == 'F' || spec[0] == 'f') && kind_ != Kind::Str) {
    int prec = spec.size() > 1 ? std::atoi(std::string(spec.substr(1)).c_str()) : 2;
    double v = kind_ == Kind::Float ? f_ : static_cast<double>(i_);
    std::snprintf(buf, sizeof buf, "%.*f", prec, v);
    return buf;
  }
  switch (kind_) {
    case Kind::Int: return std::to_string(i_);
    case Kind::Float: return FloatToString(f_);
    case Kind::Bool: return i_ ? "True" : "False";
    case Kind::Str: return std::string(s_);
  }
  return {};
}

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    // Doubled braces are tested before placeholders, so "{{0}}" yields the text "{0}".
    if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '{') { out += '{'; ++i; continue; }
    if (c == '}' && i + 1 < fmt.size() && fmt[i + 1] == '}') { out += '}'; ++i; continue; }
    if (c == '{') {
      size_t close = fmt.find('}', i);
      if (close == std::string_view::npos) { out.append(fmt.substr(i)); break; }
      std::string_view body = fmt.substr(i + 1, close - i - 1);
      std::string_view spec;
      if (size_t colon = body.find(':'); colon != std::string_view::npos) {
        spec = body.substr(colon + 1);
        body = body.substr(0, colon);
      }
      char* end = nullptr;
      std::string num(body);
      long idx = std::strtol(num.c_str(), &end, 10);
      // The empty test matters: strtol reads "" as 0 with nothing left over, so "{}" would pass
      // for argument 0.
      if (num.empty() || *end != '\0' || idx < 0 || static_cast<size_t>(idx) >= args.size()) {
        out.append(fmt.substr(i, close - i + 1));  // unknown placeholder stays visible
      } else {
        out += (args.begin() + idx)->render(spec);
      }
      i = close;
      continue;
    }
    out += c;
  }
  return out;
}

std::string JsonQuoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes above 0x7F would be negative and wrongly fall under the
    // 0x20 test.
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace engine
