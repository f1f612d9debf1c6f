// The language the user's system is set to, read from the POSIX locale variables.
#pragma once

#include <string_view>

namespace engine {

enum class SystemLanguage {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
  English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
  Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
  Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish,
  Ukrainian, Vietnamese, ChineseSimplified, ChineseTraditional, Unknown,
};

// "English", "ChineseSimplified", ...
std::string_view SystemLanguageName(SystemLanguage language);

// A POSIX locale name such as "de_DE.UTF-8", "zh_TW", "pt_BR@euro" or "zh@Hant". Chinese
// without a region or script is plain Chinese; "C" and "POSIX" are English; "" is Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

// The override when set, else the first non-empty of LC_ALL, LC_MESSAGES and LANG.
SystemLanguage GetSystemLanguage();
void SetSystemLanguage(SystemLanguage language);
void ResetSystemLanguage();

}  // namespace engine
