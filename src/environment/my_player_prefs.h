// Typed preferences over the platform's save store, with the key registry: every key the game
// has read or written through here, with its type letter, persisted under "KeysList" as
// "key;letter" pieces joined by "|". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class MyPlayerPrefs {
 public:
  using KeyList = std::vector<std::pair<std::string, std::string>>;  // (key, type letter)

  // The store entry holding the registry; written straight to the store, never registered.
  static constexpr const char* kKeysList = "KeysList";
  // The account password: kept in the secure credential store only. The string operations,
  // HasKey and DeleteKey on this name go there; it is never registered nor in the plain store.
  static constexpr const char* kPasswordKey = "CurentPassword";

  // Loads the registry from "KeysList" once per process; later calls do nothing. A hand-edited
  // list is mended: a piece without ";", with an empty key, a letter other than I, F or S, a
  // reserved key, or a key met before is skipped (the first piece of a key wins).
  static void Init();
  // Registers `key` with `typ` unless registered, and then brings "KeysList" up to date. A key
  // containing "|" or ";" is refused (logged as a problem): false, and the caller stores nothing.
  static bool reg(std::string_view key, std::string_view typ);
  // A copy of the registry in registration order.
  static KeyList GetKeyList();
  // How often "KeysList" was rebuilt whole since start (a new key only appends its piece; a
  // delete or a mended list rebuilds it once). Lets tests prove registration stays linear.
  static int WholeListWrites();

  static void SetInt(std::string_view key, std::int32_t val);
  static std::int32_t GetInt(std::string_view key);
  static std::int32_t GetInt(std::string_view key, std::int32_t val);
  static void SetFloat(std::string_view key, float val);
  static float GetFloat(std::string_view key);
  static float GetFloat(std::string_view key, float val);
  static void SetString(std::string_view key, std::string val);
  static std::string GetString(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view val);

  // Whether the store holds a value for `key`. Does not register it.
  static bool HasKey(std::string_view key);
  // Deletes the value and drops the key from the loaded registry; "KeysList" keeps listing it
  // until the next new key rewrites the list.
  static void DeleteKey(std::string_view Key);
  // Deletes every value of the store ("KeysList" included) and empties the registry. The
  // secure credential store is left alone.
  static void DeleteAll();
  // Writes pending changes to disk (one transaction).
  static void Save();

  // Start-up: a "CurentPassword" value found in the plain store (an older build's) goes into the
  // secure credential store and leaves the plain store, its registry entry and the disk.
  // True when one was moved. Any access to the password through this class does it first.
  static bool MovePasswordToSecureStore();

  // What went wrong last (a failed Save, a mended "KeysList", a credential store error),
  // one problem per line; "" when nothing. Never contains a secret. Reading clears it.
  static std::string TakeProblems();
  // Sends each problem to `sink` as it happens instead of keeping it for TakeProblems (the game
  // logs them); empty = keep them again.
  static void SetProblemSink(std::function<void(const std::string&)> sink);

  // Forgets the loaded registry and closes the stores, as if the process had restarted (tests,
  // the prefs tool switching folders). Pending writes are saved first.
  static void ResetForTests();
};
