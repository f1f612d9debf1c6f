// The Secret Service path against a real keyring daemon on a private session bus. Runs only
// where dbus-run-session and gnome-keyring-daemon are installed; skips elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/storage/secure_store.h"

namespace fs = std::filesystem;
using engine::SecureStore;

namespace {

bool OnPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs inside the private session started below.
TEST(SecretServiceLive, InsideSession) {
  if (!std::getenv("CS_SECRET_SERVICE_LIVE")) GTEST_SKIP() << "runs inside SecretServiceLive.OnPrivateBus";
  fs::path dir = fs::path(std::getenv("HOME")) / "data";
  SecureStore::Options vaultOnly;
  vaultOnly.useSecretService = false;
  ASSERT_TRUE(SecureStore::Open(dir, vaultOnly)->Set("Old", "from-the-vault"));

  auto store = SecureStore::Open(dir);
  ASSERT_EQ(store->backend(), SecureStore::Backend::SecretService);
  std::string error;
  ASSERT_TRUE(store->Set("CurentPassword", "pw-live", &error)) << error;
  EXPECT_EQ(store->Get("CurentPassword"), "pw-live");
  EXPECT_FALSE(fs::exists(dir / SecureStore::kVaultFile) && SecureStore::Open(dir, vaultOnly)->Has("CurentPassword"));

  // A secret the vault kept while no keyring answered moves into the keyring on first read.
  EXPECT_EQ(store->Get("Old"), "from-the-vault");
  EXPECT_FALSE(fs::exists(dir / SecureStore::kVaultFile));
  EXPECT_EQ(SecureStore::Open(dir)->Get("Old"), "from-the-vault");

  // Another data folder sees none of it.
  EXPECT_EQ(SecureStore::Open(dir / "other")->Get("CurentPassword"), "");

  ASSERT_TRUE(store->Remove("CurentPassword", &error)) << error;
  EXPECT_EQ(SecureStore::Open(dir)->Get("CurentPassword"), "");
}

TEST(SecretServiceLive, OnPrivateBus) {
  if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon"))
    GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon";
  fs::path home = fs::path(::testing::TempDir()) / ("keyring-home-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  // A throw-away HOME and runtime folder: the user's own keyring is never touched.
  std::string command = "cd '" + home.string() + "' && HOME='" + home.string() + "' XDG_RUNTIME_DIR='" +
                        home.string() + "/runtime' CS_SECRET_SERVICE_LIVE=1 timeout 60 dbus-run-session -- sh -c '"
                        "eval $(printf testpass | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null); "
                        "exec \"$0\" --gtest_filter=SecretServiceLive.InsideSession' '" + self + "' >'" +
                        home.string() + "/log' 2>&1";
  int status = std::system(command.c_str());
  std::string log;
  {
    FILE* f = std::fopen((home / "log").c_str(), "r");
    char buffer[4096];
    size_t n;
    while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) log.append(buffer, n);
    if (f) std::fclose(f);
  }
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
  fs::remove_all(home);
}

}  // namespace
