#pragma once

#include <string>

#include "store/key_store.hpp"

namespace nivra::store {

// The key as a password in the user's keyring, reached through the Secret
// Service (gnome-keyring and kin): an item identified by the attributes
// `service` and `account`, holding 64 lowercase hex digits. The keyring is
// opened anew for every call; nothing is cached.
//
// A locked keyring is reported as an error, never as "no key stored", so a
// key that is only locked away is never replaced by a new one.
class KeychainKeyStore final : public KeyStore {
  public:
    KeychainKeyStore(std::string service, std::string account);

    Result<std::optional<EncryptionKey>> get() override;
    Status set(const EncryptionKey& key) override;
    Status remove() override;

  private:
    std::string service_;
    std::string account_;
};

}  // namespace nivra::store
