/*
 * Keeps one save store and one credential store in a function-local static and hands out
 * references to them. The accessors open a store on first use, with whatever was set beforehand,
 * and append notable results to a shared status text. CloseDefaultStores saves the prefs and
 * destroys both, so references obtained earlier dangle and the next access opens anew.
 */
#include "platform/storage/stores.h"

#include <memory>

#include "platform/storage/data_folder.h"

namespace engine {
namespace {

struct Stores {
  std::unique_ptr<KeyValueStore> prefs;
  std::unique_ptr<SecureStore> credentials;
  SecureStore::Options credentialOptions;
  bool prefsReadOnly = false;
  bool prefsUnreadable = false;
  std::string status;

  void Note(const std::string& line) {
    if (line.empty()) return;
    if (!status.empty()) status += '\n';
    status += line;
  }
};

// Never destroyed before the last user: the destructor at exit saves the store.
Stores& Get() {
  static Stores stores;
  return stores;
}

}  // namespace

KeyValueStore& PrefsStore() {
  Stores& s = Get();
  // Either outcome here fills prefs, so the writable open below is skipped and cannot touch the
  // folder.
  if (!s.prefs && s.prefsReadOnly) {
    std::string error;
    s.prefs = KeyValueStore::OpenReadOnly(DataFolder(), &error);
    if (!s.prefs) {
      s.prefsUnreadable = true;
      s.Note("save store unreadable: " + error);
      s.prefs = KeyValueStore::InMemory();
    }
  }
  if (!s.prefs) {
    std::string error, warning;
    s.prefs = KeyValueStore::Open(DataFolder(), &error, &warning);
    s.Note(warning);
    if (!s.prefs) {
      s.Note("save store unavailable, nothing will persist: " + error);
      s.prefs = KeyValueStore::InMemory();
    }
  }
  return *s.prefs;
}

SecureStore& CredentialStore() {
  Stores& s = Get();
  if (!s.credentials) {
    std::string note;
    s.credentials = SecureStore::Open(DataFolder(), s.credentialOptions, &note);
    s.Note("credential store: " + note);
  }
  return *s.credentials;
}

void SetCredentialStoreOptions(const SecureStore::Options& options) { Get().credentialOptions = options; }

void SetPrefsStoreReadOnly(bool readOnly) { Get().prefsReadOnly = readOnly; }

bool PrefsStoreUnreadable() { return Get().prefsUnreadable; }

// The credential options, the read-only flag and the status text survive a close, so status lines
// accumulate over reopenings.
void CloseDefaultStores() {
  Stores& s = Get();
  if (s.prefs) {
    std::string error;
    if (!s.prefs->Save(&error)) s.Note("save store: " + error);
  }
  s.prefs.reset();
  s.credentials.reset();
  s.prefsUnreadable = false;
}

std::string DefaultStoreStatus() { return Get().status; }

}  // namespace engine
