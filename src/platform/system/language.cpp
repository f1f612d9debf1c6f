/*
 * Turns a POSIX locale name into a SystemLanguage and decides which one applies to the process.
 * GetSystemLanguage returns the override if one is set; otherwise it hands a locale variable to
 * SystemLanguageFromLocale, which strips the name down to a language code and looks that up in a
 * table. Only Chinese goes on to consider script and region. The mutex guards the override alone;
 * the environment is read after it is released.
 */
#include "platform/system/language.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace engine {
namespace {

std::mutex g_mutex;
std::optional<SystemLanguage> g_override;

// Indexed by the enum's numeric value, so the order must match the declaration of SystemLanguage,
// and Unknown must stay last because it sets the array size.
constexpr std::array<std::string_view, static_cast<size_t>(SystemLanguage::Unknown) + 1> kNames = {
    "Afrikaans", "Arabic",     "Basque",    "Belarusian", "Bulgarian",     "Catalan",           "Chinese",
    "Czech",     "Danish",     "Dutch",     "English",    "Estonian",      "Faroese",           "Finnish",
    "French",    "German",     "Greek",     "Hebrew",     "Hungarian",     "Icelandic",         "Indonesian",
    "Italian",   "Japanese",   "Korean",    "Latvian",    "Lithuanian",    "Norwegian",         "Polish",
    "Portuguese", "Romanian",  "Russian",   "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",   "Thai",       "Turkish",   "Ukrainian",  "Vietnamese",    "ChineseSimplified", "ChineseTraditional",
    "Unknown"};
// Catches a missing name, which would leave the last element empty, and a shift before English.
// Two names swapped elsewhere still compile.
static_assert(kNames.back() == "Unknown" && kNames[static_cast<size_t>(SystemLanguage::English)] == "English");

// ISO 639 codes (and a few retired ones still seen in the wild) to languages.
constexpr std::pair<std::string_view, SystemLanguage> kCodes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},       {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},    {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},       {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},     {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},       {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},       {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},    {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},      {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},      {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian},    {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},   {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},      {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},      {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese}, {"zh", SystemLanguage::Chinese},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // and a plain char may be negative.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  auto i = static_cast<size_t>(language);
  // A number cast from outside the enum gives "Unknown" instead of a read past the table.
  return i < kNames.size() ? kNames[i] : "Unknown";
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  if (locale.empty()) return SystemLanguage::Unknown;
  // Tested before the name is split, since "c" is not in kCodes and "C.UTF-8" would end as
  // Unknown.
  if (locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") return SystemLanguage::English;
  // language[_territory][.codeset][@modifier]
  std::string_view modifier;
  // Cut from the right: modifier, then codeset, then territory. "sr_RS.UTF-8@latin" leaves
  // modifier "latin", territory "RS" and code "sr".
  if (auto at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  if (auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  std::string_view territory;
  if (auto sep = locale.find_first_of("_-"); sep != std::string_view::npos) {
    territory = locale.substr(sep + 1);
    locale = locale.substr(0, sep);
  }
  const std::string code = Lower(locale);
  SystemLanguage language = SystemLanguage::Unknown;
  for (const auto& [c, l] : kCodes)
    if (code == c) language = l;
  if (language != SystemLanguage::Chinese) return language;

  const std::string script = Lower(modifier), region = Lower(territory);
  // The script may come as the modifier ("zh@Hans") or in the territory's place ("zh-Hans"), so
  // both are compared with it.
  if (script == "hans" || region == "hans" || region == "cn" || region == "sg") return SystemLanguage::ChineseSimplified;
  if (script == "hant" || region == "hant" || region == "tw" || region == "hk" || region == "mo")
    return SystemLanguage::ChineseTraditional;
  return SystemLanguage::Chinese;
}

SystemLanguage GetSystemLanguage() {
  {
    std::lock_guard lock(g_mutex);
    if (g_override) return *g_override;
  }
  // An empty variable counts as unset, but the first non-empty one decides even when its code is
  // not in the table: LC_ALL=xx gives Unknown without a look at LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return SystemLanguageFromLocale(value);
  return SystemLanguage::Unknown;
}

void SetSystemLanguage(SystemLanguage language) {
  std::lock_guard lock(g_mutex);
  // Unknown is an override like the others and hides the environment; ResetSystemLanguage brings
  // it back.
  g_override = language;
}

void ResetSystemLanguage() {
  std::lock_guard lock(g_mutex);
  g_override.reset();
}

}  // namespace engine
