// The process-wide stores of the running game, opened in DataFolder() on first use.
#pragma once

#include <string>

#include "platform/storage/key_value_store.h"
#include "platform/storage/secure_store.h"

namespace engine {

// The save store. When the data folder cannot hold it, an in-memory store stands in (the game
// still runs, nothing persists) and DefaultStoreStatus() says why.
KeyValueStore& PrefsStore();

// The credential store of the data folder.
SecureStore& CredentialStore();

// Options for the next opening of CredentialStore() (tests use the vault alone).
void SetCredentialStoreOptions(const SecureStore::Options& options);

// The next opening of PrefsStore() reads only: nothing on disk is created, moved or changed
// (commands that only look). A damaged or unreadable store then stands in empty and
// PrefsStoreUnreadable() says so.
void SetPrefsStoreReadOnly(bool readOnly);
bool PrefsStoreUnreadable();

// Saves and closes both; the next use opens them again, in the data folder of that moment.
// Called at quit, and by tests between cases.
void CloseDefaultStores();

// What went wrong or was notable while opening them (one line each); "" when nothing. For the log.
std::string DefaultStoreStatus();

}  // namespace engine
