#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/result.hpp"

namespace nivra {

// The document's first load, started on the store thread as soon as the
// data directory is Nivra's, so that the keyring lookup, the file read and
// the decryption run while the window and its page are still starting. The
// page's first `load_data` is answered with that result, failure or not,
// exactly as a load at that moment would have been; every later one loads
// again. A save or clear in between makes the early result stale, and it is
// dropped. Store thread only: the store thread's order is what makes the
// page's load wait for the early one to finish.
class EarlyLoad {
  public:
    using Loaded = Result<std::optional<std::string>>;

    explicit EarlyLoad(std::function<Loaded()> load) : load_(std::move(load)) {}

    void start() { early_.emplace(load_()); }

    // The early result once, else a fresh load.
    [[nodiscard]] Loaded load() {
        if (!early_) {
            return load_();
        }
        Loaded loaded = std::move(*early_);
        early_.reset();
        return loaded;
    }

    void forget() { early_.reset(); }

  private:
    std::function<Loaded()> load_;
    std::optional<Loaded> early_;
};

}  // namespace nivra
