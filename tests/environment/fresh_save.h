// Points the game's stores at a fresh folder: the save store there, the password in a vault
// there (never the desktop keyring), and the preference registry forgotten.
#pragma once

#include <filesystem>

#include "environment/my_player_prefs.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/stores.h"

inline void UseFreshSave(const std::filesystem::path& folder) {
  engine::SetDataFolderOverride(folder);
  engine::SecureStore::Options vaultOnly;
  vaultOnly.useSecretService = false;
  engine::SetCredentialStoreOptions(vaultOnly);
  MyPlayerPrefs::ResetForTests();
}
