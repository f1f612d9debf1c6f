/*
 * Exercises SecureStore on real files with its Secret Service backend switched off, then times the
 * probe that decides whether that service is usable. The fixture opens stores over one directory
 * per test, so a value read by a second store must have come from disk. Damage is done by editing
 * or deleting the vault and key files behind an open store. The probe tests pose the session bus
 * through environment variables, once absent and once as a socket that does not reply.
 */
#include "platform/storage/secure_store.h"

#include <gtest/gtest.h>

#include "support/env_var.h"
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using engine::SecureStore;

namespace {

using cstest::EnvVar;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SecureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps parallel runs apart. The folder is cleared but not created
    // here, so Open has to cope with a missing one.
    dir_ = fs::path(::testing::TempDir()) / ("secure-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<SecureStore> Vault() {
    SecureStore::Options options;
    options.useSecretService = false;
    return SecureStore::Open(dir_, options);
  }

  fs::path dir_;
};

TEST_F(SecureStoreTest, VaultKeepsSecretsEncryptedAndPrivate) {
  const std::string secret = "hunter2-very-secret";
  {
    // This store is destroyed before the next one opens, so the values read below were loaded from
    // the files.
    auto store = Vault();
    EXPECT_EQ(store->backend(), SecureStore::Backend::Vault);
    EXPECT_EQ(store->Get("CurentPassword"), "");
    ASSERT_TRUE(store->Set("CurentPassword", secret));
    ASSERT_TRUE(store->Set("Other", "second"));
  }
  auto store = Vault();
  EXPECT_EQ(store->Get("CurentPassword"), secret);
  EXPECT_EQ(store->Get("Other"), "second");

  for (const char* name : {SecureStore::kVaultFile, SecureStore::kKeyFile}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / name).c_str(), &st), 0) << name;
    // st_mode also carries the file type, so the mask keeps just the permission bits: 0600 is read
    // and write for the owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  std::string vault = Slurp(dir_ / SecureStore::kVaultFile);
  EXPECT_EQ(vault.find(secret), std::string::npos);
  EXPECT_EQ(vault.find("CurentPassword"), std::string::npos);  // names are secret too

  ASSERT_TRUE(store->Remove("CurentPassword"));
  EXPECT_FALSE(store->Has("CurentPassword"));
  EXPECT_EQ(store->Get("Other"), "second");
  ASSERT_TRUE(store->Remove("Other"));
  EXPECT_FALSE(fs::exists(dir_ / SecureStore::kVaultFile));  // nothing left to keep
}

TEST_F(SecureStoreTest, DamagedVaultReportsAndCanBeWrittenAgain) {
  auto store = Vault();
  ASSERT_TRUE(store->Set("CurentPassword", "old"));
  std::string vault = Slurp(dir_ / SecureStore::kVaultFile);
  vault[vault.size() - 1] ^= 0x40;  // one flipped bit fails the authentication
  std::ofstream(dir_ / SecureStore::kVaultFile, std::ios::binary | std::ios::trunc) << vault;

  std::string error;
  // The store was open before the file changed, so Get must look at the disk again; a cached copy
  // would still answer "old".
  EXPECT_EQ(store->Get("CurentPassword", &error), "");
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  // The message must not carry the stored value. The search is for bare letters, so wording such
  // as "folder" would fail it too.
  EXPECT_EQ(error.find("old"), std::string::npos);

  ASSERT_TRUE(store->Set("CurentPassword", "new", &error)) << error;
  EXPECT_EQ(store->Get("CurentPassword"), "new");
}

TEST_F(SecureStoreTest, LostKeyMeansNoSecret) {
  auto store = Vault();
  ASSERT_TRUE(store->Set("CurentPassword", "pw"));
  fs::remove(dir_ / SecureStore::kKeyFile);
  std::string error;
  EXPECT_EQ(store->Get("CurentPassword", &error), "");
  EXPECT_FALSE(error.empty());
}

TEST(SecretServiceProbe, NoSessionBusSkipsAtOnce) {
  EnvVar bus("DBUS_SESSION_BUS_ADDRESS", nullptr), runtime("XDG_RUNTIME_DIR", nullptr);
  std::string why;
  EXPECT_FALSE(engine::SecretServiceAnswers(300, &why));
  EXPECT_EQ(why, "no D-Bus session") << "gave up before trying any connection";
}

// A bus that accepts the connection and then never says a word must not hold the game
// longer than the probe's limit.
TEST(SecretServiceProbe, SilentBusTimesOut) {
  fs::path socketPath = fs::path(::testing::TempDir()) / ("silent-bus-" + std::to_string(::getpid()));
  fs::remove(socketPath);
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to fit the fixed sun_path array, since a cut one would no longer match
  // busAddress.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // There is no accept call: the kernel completes connections from the backlog, so the client
  // connects and then waits for a reply.
  ASSERT_EQ(::listen(listener, 4), 0);

  std::string busAddress = "unix:path=" + socketPath.string();
  EnvVar bus("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str());
  auto start = std::chrono::steady_clock::now();
  std::string why;
  EXPECT_FALSE(engine::SecretServiceAnswers(300, &why));
  auto took = std::chrono::steady_clock::now() - start;
  // Loose bound: a busy machine may be slow to wake us, but never waits for the silent bus.
  EXPECT_LT(took, std::chrono::milliseconds(2000)) << why;
  EXPECT_GE(took, std::chrono::milliseconds(250)) << "gave up before the limit: " << why;

  SecureStore::Options options;
  // The silent bus is still in the environment, so Open probes it for 100 ms and then falls back
  // to the vault.
  options.probeTimeoutMs = 100;
  fs::path dir = fs::path(::testing::TempDir()) / ("secure-silent-" + std::to_string(::getpid()));
  auto store = SecureStore::Open(dir, options);
  EXPECT_EQ(store->backend(), SecureStore::Backend::Vault);
  ::close(listener);
  fs::remove(socketPath);
  fs::remove_all(dir);
}

}  // namespace
