/*
 * Keeps named secrets either in the desktop keyring, reached over D-Bus through libsecret, or in
 * an encrypted vault file in the data folder. Open probes the keyring once, and the backend it
 * picks stays fixed for the life of the object. With the keyring chosen, Get and Set try it first
 * and fall back to the vault, while Remove clears both. The vault holds no secrets or key in
 * memory between calls: a change reads the whole file, edits a map and writes everything back.
 */
#include "platform/storage/secure_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/storage/files.h"

namespace engine {
namespace {

// ---------------------------------------------------------------------------------------------
// Vault file: "CSV1", a 24-byte nonce, then crypto_secretbox of the entries (each a 4-byte
// little-endian length and the bytes of the name, then the same for the secret).

constexpr char kVaultMagic[4] = {'C', 'S', 'V', '1'};
using Secrets = std::map<std::string, std::string, std::less<>>;

// clear() alone resets the length and leaves the bytes in the buffer, so they are overwritten
// first. sodium_memzero is used because a compiler may drop a plain memset of memory that is not
// read again.
void Wipe(std::string& s) {
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

// Overwrites the values only; the names are freed as they are.
void Wipe(Secrets& secrets) {
  for (auto& [name, value] : secrets) Wipe(value);
  secrets.clear();
}

// Lowest byte first whatever the machine's own order: 300 (0x12C) is written as 2C 01 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Takes four bytes off the front of `in`, so successive calls walk through the entries. With fewer
// than four left it returns false and changes neither argument.
bool GetU32(std::string_view& in, std::uint32_t* v) {
  if (in.size() < 4) return false;
  *v = 0;
  // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would widen to
  // a negative number and set all the higher bits.
  for (int i = 0; i < 4; ++i) *v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(4);
  return true;
}

// sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, hence the >=
// 0. The static runs it once, so a failure is remembered and not retried.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

class Vault {
 public:
  explicit Vault(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Missing vault = no secrets. False when it exists but cannot be opened.
  bool Read(Secrets* out, std::string* error) const {
    out->clear();
    std::string box, readError;
    if (!ReadWholeFile(folder_ / SecureStore::kVaultFile, &box, &readError)) {
      // An empty readError is how ReadWholeFile reports a missing file, as opposed to a broken
      // one.
      if (readError.empty()) return true;
      if (error) *error = readError;
      return false;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(false, key, error)) return false;
    const size_t header = sizeof kVaultMagic + crypto_secretbox_NONCEBYTES;
    // The smallest valid file is 4 + 24 + 16 = 44 bytes: magic, nonce and authentication tag. This
    // test must stay ahead of the subtraction below, which would wrap around to a huge size for a
    // shorter file.
    if (box.size() < header + crypto_secretbox_MACBYTES || std::memcmp(box.data(), kVaultMagic, 4) != 0) {
      sodium_memzero(key, sizeof key);
      if (error) *error = "the credential vault is damaged";
      return false;
    }
    // One entry "a" with the secret "xyz" takes 4 + 1 + 4 + 3 = 12 bytes, so its file is 56 bytes
    // long and 56 - 28 - 16 gives 12 again.
    std::string plain(box.size() - header - crypto_secretbox_MACBYTES, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data() + sizeof kVaultMagic);
    // The tag is verified before anything is decrypted. A changed byte and a wrong key fail in the
    // same way, which is why the message below names both.
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                        reinterpret_cast<const unsigned char*>(box.data() + header),
                                        box.size() - header, nonce, key);
    // Wiped before rc is looked at, so the success and failure paths are both covered.
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
      if (error) *error = "the credential vault is damaged or its key does not match";
      return false;
    }
    std::string_view in(plain);
    while (!in.empty()) {
      std::uint32_t nameSize = 0, valueSize = 0;
      // Each length is compared with what is left before it is used, because remove_prefix beyond
      // the end of a string_view is undefined.
      if (!GetU32(in, &nameSize) || in.size() < nameSize) break;
      std::string name(in.substr(0, nameSize));
      in.remove_prefix(nameSize);
      if (!GetU32(in, &valueSize) || in.size() < valueSize) break;
      (*out)[std::move(name)] = std::string(in.substr(0, valueSize));
      in.remove_prefix(valueSize);
    }
    Wipe(plain);
    return true;
  }

  bool Write(const Secrets& secrets, std::string* error) const {
    // No secrets means no vault file, which Read takes as an empty set. The key file stays and
    // serves the next Write.
    if (secrets.empty()) {
      std::error_code ec;
      std::filesystem::remove(folder_ / SecureStore::kVaultFile, ec);
      return true;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(true, key, error)) return false;
    std::string plain;
    for (const auto& [name, value] : secrets) {
      PutU32(plain, static_cast<std::uint32_t>(name.size()));
      plain += name;
      PutU32(plain, static_cast<std::uint32_t>(value.size()));
      plain += value;
    }
    std::string box(sizeof kVaultMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    std::memcpy(box.data(), kVaultMagic, sizeof kVaultMagic);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data() + sizeof kVaultMagic);
    // The key is reused from one write to the next, so the nonce has to be new each time: two
    // boxes under the same key and nonce would reveal how their contents differ. 24 random bytes
    // make a repeat negligible.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // The tag and ciphertext go right after the nonce, at offset 28, where Read expects them.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    Wipe(plain);
    return WriteWholeFileAtomic(folder_ / SecureStore::kVaultFile, box, error, 0600);
  }

 private:
  // Reads the key file; with `create`, makes a new random key when there is none or the old
  // one is unusable (whatever it locked is lost anyway).
  bool LoadKey(bool create, unsigned char key[crypto_secretbox_KEYBYTES], std::string* error) const {
    // Read and Write both come through here before they encrypt or decrypt, so this one check
    // covers them.
    if (!SodiumReady()) {
      if (error) *error = "libsodium failed to initialise";
      return false;
    }
    const std::filesystem::path path = folder_ / SecureStore::kKeyFile;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st {};
      // A key readable by others defeats the vault: narrow it back to the user.
      if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
      ssize_t n = ::read(fd, key, crypto_secretbox_KEYBYTES);
      char extra;
      // Exactly 32 bytes: the first read must fill the key and the second must hit the end of the
      // file. A file of 31 or 33 bytes is rejected.
      bool exact = n == static_cast<ssize_t>(crypto_secretbox_KEYBYTES) && ::read(fd, &extra, 1) == 0;
      ::close(fd);
      if (exact) return true;
      // With `create`, an unusable file falls through to the key generation below and is replaced.
      if (!create) {
        if (error) *error = "the credential vault key is damaged";
        return false;
      }
    } else if (!create) {
      if (error) *error = "the credential vault has no key file";
      return false;
    }
    crypto_secretbox_keygen(key);
    std::string bytes(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    // The key is saved before Write encrypts with it. If this fails, Write stops and the existing
    // vault file is left untouched.
    bool ok = WriteWholeFileAtomic(path, bytes, error, 0600);
    Wipe(bytes);
    if (ok) ::chmod(path.c_str(), 0600);  // the umask may not narrow, but never widen
    return ok;
  }

  std::filesystem::path folder_;
};

// ---------------------------------------------------------------------------------------------
// Secret Service over D-Bus. Every call runs under a cancellable that a watchdog thread trips
// after the time limit, so a hung or prompting service cannot stall the game.

class CancelAfter {
 public:
  // The thread starts in the constructor body, when the mutex, condition variable and flag it uses
  // have all been initialised.
  explicit CancelAfter(int ms) : cancellable_(g_cancellable_new()) {
    thread_ = std::thread([this, ms] {
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wake-ups and a done_ set before the wait began. wait_for
      // returns false only if the time ran out with done_ still false.
      if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; }))
        g_cancellable_cancel(cancellable_);
    });
  }
  // Wakes the watchdog at once instead of sitting out the limit. The join must precede the unref,
  // since the thread may still be cancelling the object.
  ~CancelAfter() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* get() const { return cancellable_; }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Takes ownership of `error`: the message is copied before the free, so the caller must not use
// the pointer again. Null is accepted.
std::string TakeError(GError* error, const char* what) {
  std::string text = std::string(what) + ": " + (error && error->message ? error->message : "unknown error");
  if (error) g_error_free(error);
  return text;
}

bool SessionBusConfigured() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  // GLib finds $XDG_RUNTIME_DIR/bus on its own; beyond that it would try X11 autolaunch,
  // which can take seconds, so without either there is no bus for us.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat st {};
    std::string bus = std::string(runtime) + "/bus";
    if (::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
  }
  return false;
}

// NONE makes libsecret match the schema name as well as the attributes. The static keeps the
// returned pointer valid between calls.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.countersteer.Credential",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

}  // namespace

bool SecretServiceAnswers(int timeoutMs, std::string* why) {
  if (!SessionBusConfigured()) {
    if (why) *why = "no D-Bus session";
    return false;
  }
  // One limit spans both calls below. With 500 ms, a connection that takes 300 leaves the ping
  // about 200 before it is cancelled.
  CancelAfter limit(timeoutMs);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, limit.get(), &error);
  if (!bus) {
    if (why) *why = TakeError(error, "session bus");
    return false;
  }
  // Ping does no keyring work, so it cannot raise an unlock prompt. The default flags let the bus
  // start the service if it is not running yet.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, timeoutMs, limit.get(), &error);
  g_object_unref(bus);
  if (!reply) {
    if (why) *why = TakeError(error, "Secret Service");
    return false;
  }
  g_variant_unref(reply);
  return true;
}

struct SecureStore::Impl {
  Backend backend = Backend::Vault;
  Options options;
  Vault vault;
  std::string folderAttribute;  // keeps credentials of different data folders apart

  explicit Impl(const std::filesystem::path& folder) : vault(folder) {}

  // Secret Service helpers: false with *error on failure; lookups report "absent" as success.
  bool ServiceLookup(std::string_view name, std::string* value, bool* found, std::string* error) {
    CancelAfter limit(options.callTimeoutMs);
    GError* gerror = nullptr;
    std::string key(name);
    // A null result without gerror means no such entry, so gerror alone decides failure. The name
    // is copied first because a string_view need not end in NUL, as C strings must.
    gchar* secret = secret_password_lookup_sync(Schema(), limit.get(), &gerror, "name", key.c_str(), "folder",
                                                folderAttribute.c_str(), nullptr);
    if (gerror) {
      if (error) *error = TakeError(gerror, "Secret Service lookup");
      if (secret) secret_password_free(secret);
      return false;
    }
    *found = secret != nullptr;
    if (secret) {
      value->assign(secret);
      secret_password_free(secret);  // wipes the copy libsecret held
    }
    return true;
  }

  bool ServiceStore(std::string_view name, std::string_view secret, std::string* error) {
    CancelAfter limit(options.callTimeoutMs);
    GError* gerror = nullptr;
    std::string key(name), label = "Countersteer " + std::string(name), value(secret);
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                             limit.get(), &gerror, "name", key.c_str(), "folder",
                                             folderAttribute.c_str(), nullptr);
    // Done before the result is checked, so a failed store wipes this copy too.
    Wipe(value);
    if (!ok) {
      if (error) *error = TakeError(gerror, "Secret Service store");
      return false;
    }
    return true;
  }

  bool ServiceClear(std::string_view name, std::string* error) {
    CancelAfter limit(options.callTimeoutMs);
    GError* gerror = nullptr;
    std::string key(name);
    secret_password_clear_sync(Schema(), limit.get(), &gerror, "name", key.c_str(), "folder",
                               folderAttribute.c_str(), nullptr);
    // The call also returns false when nothing matched, so its result is ignored; removing an
    // absent entry counts as success.
    if (gerror) {
      if (error) *error = TakeError(gerror, "Secret Service clear");
      return false;
    }
    return true;
  }

  bool VaultGet(std::string_view name, std::string* value, bool* found, std::string* error) {
    Secrets secrets;
    if (!vault.Read(&secrets, error)) return false;
    auto it = secrets.find(name);
    *found = it != secrets.end();
    // Copied out before the wipe, because the iterator points into the map.
    if (*found) *value = it->second;
    Wipe(secrets);
    return true;
  }

  // A null `secret` means remove. Either way the whole vault is rewritten, under a new nonce.
  bool VaultSet(std::string_view name, const std::string_view* secret, std::string* error) {
    Secrets secrets;
    std::string readError;
    // An unreadable vault cannot be repaired; writing a new one is the only way forward.
    if (!vault.Read(&secrets, &readError)) secrets.clear();
    if (secret)
      secrets[std::string(name)] = std::string(*secret);
    else if (secrets.erase(std::string(name)) == 0 && readError.empty())
      return true;  // nothing to remove: leave the file alone
    bool ok = vault.Write(secrets, error);
    Wipe(secrets);
    return ok;
  }
};

SecureStore::SecureStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SecureStore::~SecureStore() = default;

std::unique_ptr<SecureStore> SecureStore::Open(const std::filesystem::path& folder, const Options& options,
                                               std::string* note) {
  auto impl = std::make_unique<Impl>(folder);
  impl->options = options;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  // Normalising lets different spellings of a folder find the same credentials: "/data/x/../saves"
  // becomes "/data/saves". It works on the text alone and does not resolve symbolic links.
  impl->folderAttribute = (ec ? folder : absolute.lexically_normal()).string();
  // Stays in the note when the option is off, because && then skips the probe; otherwise a failed
  // probe overwrites it with its reason.
  std::string why = "disabled";
  if (options.useSecretService && SecretServiceAnswers(options.probeTimeoutMs, &why))
    impl->backend = Backend::SecretService;
  if (note) *note = impl->backend == Backend::SecretService ? "Secret Service" : "vault file (" + why + ")";
  return std::unique_ptr<SecureStore>(new SecureStore(std::move(impl)));
}

SecureStore::Backend SecureStore::backend() const { return impl_->backend; }

std::string SecureStore::Get(std::string_view name, std::string* error) {
  if (error) error->clear();
  std::string value;
  bool found = false;
  if (impl_->backend == Backend::SecretService) {
    if (impl_->ServiceLookup(name, &value, &found, error) && found) return value;
  }
  // The vault may hold what was saved while no Secret Service was around.
  std::string vaultError;
  if (!impl_->VaultGet(name, &value, &found, &vaultError)) {
    // An earlier keyring error is kept in preference to the vault's.
    if (error && error->empty()) *error = vaultError;
    return {};
  }
  if (found && impl_->backend == Backend::SecretService && impl_->ServiceStore(name, value, nullptr))
    impl_->VaultSet(name, nullptr, nullptr);  // moved into the keyring: no copy left on disk
  return found ? value : std::string();
}

// Get returns an empty string for an absent secret, so one stored as empty also counts as not
// there.
bool SecureStore::Has(std::string_view name, std::string* error) {
  std::string value = Get(name, error);
  bool has = !value.empty();
  Wipe(value);
  return has;
}

bool SecureStore::Set(std::string_view name, std::string_view secret, std::string* error) {
  if (error) error->clear();
  // The Secret Service API takes NUL-terminated text; anything else goes to the vault.
  bool service = impl_->backend == Backend::SecretService && secret.find('\0') == std::string_view::npos;
  if (service && impl_->ServiceStore(name, secret, error)) {
    impl_->VaultSet(name, nullptr, nullptr);
    return true;
  }
  std::string vaultError;
  if (impl_->VaultSet(name, &secret, &vaultError)) {
    if (error) error->clear();
    return true;
  }
  // Both stores failed: the keyring's reason, if there is one, comes first, then "; " and the
  // vault's.
  if (error) *error = error->empty() ? vaultError : *error + "; " + vaultError;
  return false;
}

bool SecureStore::Remove(std::string_view name, std::string* error) {
  if (error) error->clear();
  bool ok = true;
  if (impl_->backend == Backend::SecretService) ok = impl_->ServiceClear(name, error);
  std::string vaultError;
  // Runs even when the keyring failed, so one broken store does not keep the other from being
  // cleared. The result is true only if both succeeded.
  if (!impl_->VaultSet(name, nullptr, &vaultError)) {
    if (error) *error = error->empty() ? vaultError : *error + "; " + vaultError;
    ok = false;
  }
  return ok;
}

}  // namespace engine
