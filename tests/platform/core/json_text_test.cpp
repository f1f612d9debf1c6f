#include "platform/scene/json_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using engine::Json;

namespace {

Json Library(const std::string& text) { return Json::parse(text, nullptr, true, /*ignore_comments=*/true); }

// The fast reader must build exactly the library's tree, number kinds included.
void ExpectSameTree(const std::string& text) {
  Json quick;
  ASSERT_TRUE(engine::ParseJsonQuick(text, quick)) << text;
  const Json lib = Library(text);
  EXPECT_EQ(quick, lib) << text;
  EXPECT_EQ(quick.dump(), lib.dump()) << text;  // integer, unsigned and float stay apart
}

TEST(JsonText, ReadsWhatTheLibraryReadsIntoTheSameTree) {
  for (const char* text : {
           R"({"a": 1, "b": -2, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e3, "h": 2.5E-3, "i": 18446744073709551615})",
           R"([true, false, null, "", [], {}, [[1], {"x": [2]}]])",
           R"({"esc": "q\" b\\ s\/ \b\f\n\r\t \u00e9 \u20AC \ud83d\ude00 \u0000"})",
           "{\"utf8\": \"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}",
           "// a comment\n{\"a\": /* inline */ 1 // trailing\n}\n",
           R"({"dup": 1, "dup": 2})",
           "  \t\r\n 42 \n",
           R"({"n": 0.1, "m": 123456789.123456789, "k": 5e-324, "big": 9223372036854775807, "neg": -9223372036854775808})",
       })
    ExpectSameTree(text);
}

// What it is not sure of goes to the library: the faults it names, and the rare forms it reads.
TEST(JsonText, LeavesFaultsAndRareFormsToTheLibrary) {
  for (const char* text : {
           "", "{", "{\"a\" 1}", "[1,]", "{\"a\":1,}", "01", "1.", "-", ".5", "1e", "tru", "nul", "[1] x",
           "\"\x01\"", "\"\\x\"", "\"\\ud800\"", "\"\\udc00\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
           "/ 1", "/* open", "1e400", "1e-400", "18446744073709551616", "-9223372036854775809", "\xEF\xBB\xBF{}",
       }) {
    Json quick;
    EXPECT_FALSE(engine::ParseJsonQuick(text, quick)) << text;
  }
  // Whatever the library makes of them, the full reader makes the same.
  for (const char* text : {"1e-400", "18446744073709551616", "\xEF\xBB\xBF{\"a\": 1}"}) {
    Json out;
    engine::ParseJsonText(text, out);
    EXPECT_EQ(out.dump(), Library(text).dump()) << text;
  }
  Json out;
  EXPECT_THROW(engine::ParseJsonText("{\"a\" 1}", out), nlohmann::json::parse_error);
  std::string deep(600, '[');
  deep += std::string(600, ']');
  EXPECT_FALSE(engine::ParseJsonQuick(deep, out));
  engine::ParseJsonText(deep, out);
  EXPECT_EQ(out, Library(deep));
}

// Every scene and template the game ships reads to the library's tree.
TEST(JsonText, EveryShippedFileReadsToTheLibrarysTree) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(CS_TEST_CONTENT_DIR)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    SCOPED_TRACE(e.path().string());
    ExpectSameTree(ss.str());
    ++files;
  }
  EXPECT_GT(files, 100);
}

}  // namespace
