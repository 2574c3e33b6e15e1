#include "store/encrypted_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/random.hpp"
#include "common/startup_trace.hpp"
#include "common/system_error.hpp"
#include "store/atomic_write.hpp"
#include "store/bytes.hpp"
#include "store/file_format.hpp"
#include "store/gcm.hpp"
#include "store/unique_fd.hpp"
#include "store/utf8.hpp"

namespace nivra::store {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view magic = data_file_magic;
constexpr std::size_t header_size = data_file_header_size;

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

// Reads until `size` bytes are in or the file ends; the count read, or -1.
ssize_t read_up_to(int fd, char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// The data file split where the cipher needs it: the header apart, so the
// rest can be decrypted where it lies without another whole-size buffer.
struct DataFile {
    std::string header;  // up to header_size bytes
    std::string sealed;  // ciphertext then tag
};

Result<DataFile> read_data_file(const fs::path& path) {
    const auto could_not_read = [&] {
        return failure("Could not read " + path.string() + ": " + last_error_text());
    };
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        return could_not_read();
    }
    // Appends up to `size` bytes; false on a read error, with errno still set.
    const auto fill = [&](std::string& into, std::size_t size) {
        const std::size_t kept = into.size();
        into.resize(kept + size);
        const ssize_t got = read_up_to(fd.get(), into.data() + kept, size);
        into.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return got >= 0;
    };
    DataFile file;
    // A failed read of the header must not pass for a short, foreign file.
    if (!fill(file.header, header_size)) {
        return could_not_read();
    }
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (!fill(file.sealed, size > header_size ? size - header_size : 0)) {
        return could_not_read();
    }
    // The file may have grown since fstat: read on to its real end, without
    // making the whole buffer move for the usual empty read.
    std::vector<char> more(std::size_t{64} * 1024);
    for (ssize_t got = 1; got > 0;) {
        got = read_up_to(fd.get(), more.data(), more.size());
        if (got < 0) {
            return could_not_read();
        }
        file.sealed.append(more.data(), static_cast<std::size_t>(got));
    }
    return file;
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
    auto file = read_data_file(data_file_);
    if (!file) {
        return failure(std::move(file.error()));
    }
    startup_trace::mark("store: file read");
    auto text = decrypt(std::move(file->header), std::move(file->sealed));
    if (!text) {
        return failure(std::move(text.error()));
    }
    startup_trace::mark("store: decrypted");
    return std::optional<std::string>(std::move(*text));
}

Result<std::string> EncryptedStore::open_image(std::string image) {
    const std::size_t header = std::min(image.size(), header_size);
    std::string head = image.substr(0, header);
    image.erase(0, header);
    return decrypt(std::move(head), std::move(image));
}

Result<std::string> EncryptedStore::decrypt(std::string header, std::string sealed) {
    auto key = keys_->get();
    startup_trace::mark("store: key read");
    if (!key) {
        return failure(std::move(key.error()));
    }
    const std::optional<EncryptionKey>& stored = *key;
    if (!stored) {
        return failure(
            "The encryption key for your Nivra data is missing from the system keychain. The data "
            "file was left untouched.");
    }
    const EncryptionKey& secret = *stored;
    if (header.size() < header_size || !std::string_view(header).starts_with(magic)) {
        return failure("The data file is not a Nivra encrypted store.");
    }
    Nonce nonce{};
    std::memcpy(nonce.data(), header.data() + magic.size(), nonce.size());
    if (!open_in_place(secret, nonce, bytes_of(magic), sealed)) {
        return failure(
            "Could not decrypt your Nivra data: the key does not match or the file is damaged. The "
            "file was left untouched.");
    }
    if (!is_valid_utf8(sealed)) {
        return failure("Decrypted data is not valid text.");
    }
    return sealed;
}

Status EncryptedStore::save(std::string_view text) {
    auto stored = keys_->get();
    if (!stored) {
        return failure(std::move(stored.error()));
    }
    EncryptionKey key{};
    if (const std::optional<EncryptionKey>& found = *stored; found) {
        key = *found;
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
