#include "store/encrypted_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/atomic_write.hpp"
#include "store/gcm.hpp"
#include "store/random.hpp"
#include "store/system_error.hpp"
#include "store/unique_fd.hpp"
#include "store/utf8.hpp"

namespace nivra::store {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view magic = "NIVRA-ENC-1";
constexpr std::size_t header_size = magic.size() + nonce_size;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

enum class Presence { absent, present, unknown };

// Only "no such file" counts as absent: a file we merely cannot look at may
// still hold the user's data.
struct FileState {
    Presence presence;
    std::string error;  // set when unknown
};

FileState probe(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return {Presence::present, {}};
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return {Presence::absent, {}};
    }
    return {Presence::unknown, last_error_text()};
}

Result<std::string> read_whole_file(const fs::path& path) {
    const auto could_not_read = [&] {
        return failure("Could not read " + path.string() + ": " + last_error_text());
    };
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        return could_not_read();
    }
    std::string content(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            // The file may have grown since fstat; read to its real end.
            content.resize(content.size() + 4096);
        }
        const ssize_t got = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return could_not_read();
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

}  // namespace

EncryptedStore::EncryptedStore(fs::path data_file, std::unique_ptr<KeyStore> keys)
    : data_file_(std::move(data_file)), keys_(std::move(keys)) {}

Result<std::optional<std::string>> EncryptedStore::load() {
    const FileState state = probe(data_file_);
    if (state.presence == Presence::absent) {
        return std::nullopt;
    }
    if (state.presence == Presence::unknown) {
        return failure("Could not read " + data_file_.string() + ": " + state.error);
    }
    auto file = read_whole_file(data_file_);
    if (!file) {
        return failure(std::move(file.error()));
    }
    auto key = keys_->get();
    if (!key) {
        return failure(std::move(key.error()));
    }
    if (!*key) {
        return failure(
            "The encryption key for your Nivra data is missing from the system keychain. The data "
            "file was left untouched.");
    }
    const std::string_view content = *file;
    if (content.size() < header_size || !content.starts_with(magic)) {
        return failure("The data file is not a Nivra encrypted store.");
    }
    Nonce nonce{};
    std::ranges::copy(bytes_of(content.substr(magic.size(), nonce_size)), nonce.begin());
    auto text = open(**key, nonce, bytes_of(magic), bytes_of(content.substr(header_size)));
    if (!text) {
        return failure(
            "Could not decrypt your Nivra data: the key does not match or the file is damaged. The "
            "file was left untouched.");
    }
    if (!is_valid_utf8(*text)) {
        return failure("Decrypted data is not valid text.");
    }
    return std::optional<std::string>(std::move(*text));
}

Status EncryptedStore::save(std::string_view text) {
    auto stored = keys_->get();
    if (!stored) {
        return failure(std::move(stored.error()));
    }
    EncryptionKey key{};
    if (*stored) {
        key = **stored;
    } else {
        if (probe(data_file_).presence != Presence::absent) {
            return failure(
                "The encryption key is missing, so saving was stopped to protect the existing data "
                "file.");
        }
        // The key must be safe in the key store before any file depends on it.
        if (!fill_random(key)) {
            return failure("Encryption failed.");
        }
        if (auto kept = keys_->set(key); !kept) {
            return kept;
        }
    }
    Nonce nonce{};
    if (!fill_random(nonce)) {
        return failure("Encryption failed.");
    }
    return write_atomically(data_file_, [&](const ByteSink& write) -> Status {
        if (auto header = write(bytes_of(magic)); !header) {
            return header;
        }
        if (auto header = write(nonce); !header) {
            return header;
        }
        return seal(key, nonce, bytes_of(magic), bytes_of(text), write);
    });
}

Status EncryptedStore::clear() {
    if (probe(data_file_).presence != Presence::absent) {
        std::error_code removed;
        fs::remove(data_file_, removed);
        if (removed) {
            return failure("Could not delete " + data_file_.string() + ": " + removed.message());
        }
    }
    return keys_->remove();
}

}  // namespace nivra::store
