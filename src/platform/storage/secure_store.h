// Secure storage of a few named secrets (the account password).
//
// The desktop Secret Service is used when one answers on the session bus within a short time;
// otherwise an encrypted vault file in the data folder (XSalsa20-Poly1305, its key in a separate
// file of mode 0600). Secrets never appear in error texts. Main thread only; each call may block
// for at most the time-outs below.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SecureStore {
 public:
  enum class Backend { SecretService, Vault };

  struct Options {
    bool useSecretService = true;  // false: the vault only (tests, --data-dir runs)
    int probeTimeoutMs = 300;      // ms the Secret Service has to answer the first ping
    int callTimeoutMs = 3000;      // ms for one store/lookup/clear; then the vault takes over
  };

  static constexpr const char* kVaultFile = "vault.bin";
  static constexpr const char* kKeyFile = "vault.key";

  // Never fails: without a Secret Service the vault in `folder` is used. *note (optional) says
  // why the Secret Service was not chosen, for the log.
  static std::unique_ptr<SecureStore> Open(const std::filesystem::path& folder, const Options& options,
                                           std::string* note = nullptr);
  static std::unique_ptr<SecureStore> Open(const std::filesystem::path& folder) { return Open(folder, Options{}); }
  ~SecureStore();

  Backend backend() const;

  // "" when absent (or unreadable, with *error set).
  std::string Get(std::string_view name, std::string* error = nullptr);
  bool Has(std::string_view name, std::string* error = nullptr);
  bool Set(std::string_view name, std::string_view secret, std::string* error = nullptr);
  bool Remove(std::string_view name, std::string* error = nullptr);

 private:
  struct Impl;
  explicit SecureStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when a Secret Service answered a ping within `timeoutMs`. Without a session bus it
// returns at once. *why (optional) tells what failed.
bool SecretServiceAnswers(int timeoutMs, std::string* why = nullptr);

}  // namespace engine
