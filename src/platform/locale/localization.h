// Text and texture tables by language. One manager lives for the whole process.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LanguageChange {
  std::string code;         // the table now in use ("en", "zh-CHS", ...)
  bool fellBack = false;    // the asked code matched no table: English is used
  std::string error;        // unreadable or malformed table files, one per line; "" when none
};

class Localization {
 public:
  static constexpr const char* kFallback = "en";

  // Tables are read from `folder` (every *.json) when first needed.
  explicit Localization(std::filesystem::path folder);
  ~Localization();
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  // Chooses the table whose code, alias or name equals `code` without regard to case ("_"
  // counts as "-"); else the one of its language part ("de-AT" -> "de"); else English.
  LanguageChange SetLanguage(std::string_view code);
  // The code of the table in use; English until SetLanguage is called.
  const std::string& Language() const;

  // The text for `key` in the table in use; "" when it has none.
  const std::string& Text(std::string_view key) const;
  // The texture path (relative to the content folder) for `key`; "" when it has none.
  const std::string& Texture(std::string_view key) const;

  // Codes of all tables found, sorted; whether a table is marked complete.
  std::vector<std::string> Languages() const;
  bool IsComplete(std::string_view code) const;
  // Problems met while reading the tables ("" when none).
  std::string LoadErrors() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide manager on ContentDir()/locale, created at first use.
Localization& Locale();
// Drops it; the next Locale() reads the tables again (tests, content reloads).
void ResetLocale();

}  // namespace engine
