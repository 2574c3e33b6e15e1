#pragma once

#include <filesystem>

#include "store/key_store.hpp"

namespace nivra::store::testing {

// Keeps the key as hex text in a plain file, so that separate processes
// (the store CLI, Node) can share it in tests. Never for real keys.
class KeyFileStore final : public KeyStore {
  public:
    explicit KeyFileStore(std::filesystem::path file) : file_(std::move(file)) {}

    Result<std::optional<EncryptionKey>> get() override;
    Status set(const EncryptionKey& key) override;
    Status remove() override;

  private:
    std::filesystem::path file_;
};

}  // namespace nivra::store::testing
