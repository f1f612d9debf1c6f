#include "platform/storage/stores.h"

#include <memory>

#include "platform/storage/data_folder.h"

namespace engine {
namespace {

struct Stores {
  std::unique_ptr<KeyValueStore> prefs;
  std::unique_ptr<SecureStore> credentials;
  SecureStore::Options credentialOptions;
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

void CloseDefaultStores() {
  Stores& s = Get();
  if (s.prefs) {
    std::string error;
    if (!s.prefs->Save(&error)) s.Note("save store: " + error);
  }
  s.prefs.reset();
  s.credentials.reset();
}

std::string DefaultStoreStatus() { return Get().status; }

}  // namespace engine
