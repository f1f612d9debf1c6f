// A fresh data folder per test, with the process-wide stores pointed at it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "environment/fresh_save.h"
#include "environment/my_player_prefs.h"
#include "environment/save_manager.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/stores.h"

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("env-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    engine::Log::SetEcho(false);  // expected damage reports stay out of the output
    UseFreshSave(dir_);
    SaveManager::ResetForTests();
  }
  void TearDown() override {
    MyPlayerPrefs::ResetForTests();
    SaveManager::ResetForTests();
    engine::SetDataFolderOverride({});
    engine::Log::SetEcho(true);
    std::filesystem::remove_all(dir_);
  }

  // As if the game quit and started again on the same folder.
  static void Restart() { MyPlayerPrefs::ResetForTests(); }

  static std::string KeysList() {
    engine::KeyValueStore& store = engine::PrefsStore();
    return store.HasKey("KeysList") ? store.GetString("KeysList") : "<absent>";
  }

  std::filesystem::path dir_;
};
