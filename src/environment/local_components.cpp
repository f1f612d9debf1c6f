/*
 * Two components localise a scene object when it wakes: one rewrites a label's text, the other
 * replaces an image's sprite. A label's text is looked up as a key, upper-cased on request by
 * ToUpperUtf8, then filled in by engine::Format. The upper-casing works on raw UTF-8: each
 * character is decoded, mapped by Upper and encoded again.
 */
#include "environment/local_components.h"

#include "environment/game_environment.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/locale/localization.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

namespace {

// Upper case of one code point for the scripts the text tables use (Latin, Greek, Cyrillic);
// others, and letters without a single upper form (such as the sharp s), stay.
char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  // 0xF7 is the division sign, not a letter; 0xE9 (é) becomes 0xC9 (É).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // The four exceptions have no capital just before them, so pairing would turn 0x131 (dotless i)
  // into 0x130.
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs capitals with the next code point; the run 0x139..0x148 and
    // 0x179..0x17E start one later.
    bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // 0x101 is odd and unshifted, giving 0x100; 0x13A is even and shifted, giving 0x139. Capitals
    // fail the test and stay.
    return ((c & 1) == (shifted ? 0u : 1u)) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  // Final sigma shares the capital of the ordinary one; subtracting 0x20 would hit the unassigned
  // 0x3A2.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

std::string ToUpperUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the string fails here, before its missing bytes are read.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {  // not UTF-8: pass the byte through
      out += s[i++];
      continue;
    }
    // The mask drops the length bits of the lead byte: for len 2, 0xFF >> 3 is 0x1F, keeping five
    // payload bits.
    char32_t c = len == 1 ? b : b & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    char32_t u = Upper(c);
    if (u == c) {
      out.append(s, i, len);
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
    i += len;
  }
  return out;
}

}  // namespace

void LocalTxt::Awake() {
  if (auto* label = GetComponent<engine::Text>()) {
    std::string text = GameEnvironment::LocalText(label->text);
    // Done before Format, so the translations inserted for val and val1 keep their own case.
    if (ToUpper) text = ToUpperUtf8(text);
    // With val empty the text skips Format altogether, and braces in it stay literal.
    if (!val.empty() && val1.empty())
      text = engine::Format(text, GameEnvironment::LocalText(val));
    else if (!val.empty())
      text = engine::Format(text, GameEnvironment::LocalText(val), GameEnvironment::LocalText(val1));
    label->text = text;
  }
  // Outside the label check, so the component goes even when there was no label.
  engine::Destroy(this);
}

void LocalTxt::describe(engine::Describer<LocalTxt>& d) {
  d.field("ToUpper", &LocalTxt::ToUpper, "upper-case the translation")
      .field("val", &LocalTxt::val, "key of {0}; \"\" unused")
      .field("val1", &LocalTxt::val1, "key of {1}; \"\" unused");
}

void LocalImg::Awake() {
  auto* image = GetComponent<engine::Image>();
  if (!image) return;
  const std::string& picture = engine::Locale().Texture(localizedKey);
  if (picture.empty()) {
    // Better the design-time picture than none.
    engine::Log::ErrorOnce("LocalImg." + localizedKey, "LocalImg on '" + gameObject()->path() + "': no picture for key '" +
                                                            localizedKey + "' in language " + engine::Locale().Language());
    return;
  }
  image->sprite = picture;
}

void LocalImg::describe(engine::Describer<LocalImg>& d) {
  d.field("localizedKey", &LocalImg::localizedKey, "localisation key of the picture");
}
