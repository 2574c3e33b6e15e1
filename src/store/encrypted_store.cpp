/*
 * Stores one text document in a single encrypted file. The file's header is a marker followed by a
 * nonce, and the rest is ciphertext then tag, sealed with the marker as associated data. Reads go
 * through probe, read_data_file and open_sealed, which decrypts in place, and load and open_image
 * share decrypt, which fetches the key from the KeyStore. save makes and stores a new key only
 * when none exists and no file is present, then streams the sealed content through
 * write_atomically. key_state, recover_key and move_aside test a key against the file and wipe the
 * plaintext afterwards.
 */
#include "store/encrypted_store.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// unknown means stat failed for a reason other than a missing entry, for example a permission
// error.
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
    // ENOTDIR means a component of the path is not a directory, so the data file cannot exist
    // either.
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
        // An interrupted read retries without losing the bytes already read.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        // At end of file the loop stops, and the short count tells the caller that the file held
        // less than was asked.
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
        // On an error got is -1 and the string shrinks back to what it held. On a short read it is
        // cut to the bytes actually read.
        into.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return got >= 0;
    };
    DataFile file;
    // A failed read of the header must not pass for a short, foreign file.
    if (!fill(file.header, header_size)) {
        return could_not_read();
    }
    // st_size is signed, and a negative value counts as zero. Example: a file of size S longer
    // than the header gets S minus header_size bytes read into sealed, while a file shorter than
    // the header gets none here.
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (!fill(file.sealed, size > header_size ? size - header_size : 0)) {
        return could_not_read();
    }
    // The file may have grown since fstat: read on to its real end, without
    // making the whole buffer move for the usual empty read.
    std::vector<char> more(std::size_t{64} * 1024);
    // got starts at 1 so the loop runs at least once, and the loop ends on the first empty read.
    for (ssize_t got = 1; got > 0;) {
        got = read_up_to(fd.get(), more.data(), more.size());
        if (got < 0) {
            return could_not_read();
        }
        file.sealed.append(more.data(), static_cast<std::size_t>(got));
    }
    return file;
}

enum class Opened { plaintext, foreign, failed_authentication };

// Decrypts the file's sealed part where it lies; on success it holds the plaintext.
Opened open_sealed(const EncryptionKey& key, DataFile& file) {
    const std::string_view header = file.header;
    // A file shorter than the header or without the marker is reported as foreign, not as a failed
    // key, so callers can tell the two apart.
    if (header.size() < header_size || !header.starts_with(magic)) {
        return Opened::foreign;
    }
    Nonce nonce{};
    // The nonce sits directly after the marker in the header.
    std::memcpy(nonce.data(), header.data() + magic.size(), nonce.size());
    // The marker is passed as associated data, as in save, so the tag also covers it.
    return open_in_place(key, nonce, bytes_of(magic), file.sealed) ? Opened::plaintext
                                                                   : Opened::failed_authentication;
}

constexpr std::string_view not_a_store = "The data file is not a Nivra encrypted store.";
constexpr std::string_view cannot_decrypt =
    "Could not decrypt your Nivra data: the key does not match or the file is damaged. The file "
    "was left untouched.";

// The data file, read whole, or nothing when there is none.
Result<std::optional<DataFile>> read_if_present(const fs::path& path) {
    const FileState state = probe(path);
    // Only a file known to be absent yields nothing. An unknown state is an error, so data that
    // exists but cannot be reached is never treated as missing.
    if (state.presence == Presence::absent) {
        return std::nullopt;
    }
    if (state.presence == Presence::unknown) {
        return failure("Could not read " + path.string() + ": " + state.error);
    }
    auto file = read_data_file(path);
    if (!file) {
        return failure(std::move(file.error()));
    }
    return std::optional<DataFile>(std::move(*file));
}

// The plaintext held a moment to prove a key; nothing of it stays in memory.
void wipe(DataFile& file) { OPENSSL_cleanse(file.sealed.data(), file.sealed.size()); }

// "20261214T014829Z": sorts by time and needs no character a file name may not hold.
std::string compact_utc(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    // If the time cannot be split into parts, the name falls back to a fixed word instead of
    // failing the move.
    if (gmtime_r(&seconds, &parts) == nullptr) {
        return "unknown-time";
    }
    std::array<char, 32> text{};
    // strftime returns 0 when the text does not fit; the 32-byte buffer holds the 16 characters
    // with room to spare.
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
    return {text.data(), length};
}

// Renames without ever replacing: a name taken already is an error (EEXIST).
int rename_no_replace(const fs::path& from, const fs::path& to) {
    // Unlike rename, this fails with EEXIST instead of overwriting a file moved aside earlier.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

}  // namespace

EncryptedStore::EncryptedStore(fs::path data_file, std::unique_ptr<KeyStore> keys)
    : data_file_(std::move(data_file)), keys_(std::move(keys)) {}

Result<std::optional<std::string>> EncryptedStore::load() {
    auto read = read_if_present(data_file_);
    if (!read) {
        return failure(std::move(read.error()));
    }
    std::optional<DataFile>& present = *read;
    if (!present) {
        return std::nullopt;
    }
    startup_trace::mark("store: file read");
    // The header and the sealed part are moved into decrypt, so no second buffer of the file's
    // size is made.
    auto text = decrypt(std::move(present->header), std::move(present->sealed));
    if (!text) {
        return failure(std::move(text.error()));
    }
    startup_trace::mark("store: decrypted");
    return std::optional<std::string>(std::move(*text));
}

Result<std::string> EncryptedStore::open_image(std::string image) {
    // An image shorter than the header leaves an empty sealed part and a short header, which
    // open_sealed reports as foreign.
    const std::size_t header = std::min(image.size(), header_size);
    std::string head = image.substr(0, header);
    image.erase(0, header);
    return decrypt(std::move(head), std::move(image));
}

Result<std::string> EncryptedStore::decrypt(std::string header, std::string sealed) {
    // The key is fetched on every decrypt. A key store error, a missing key, a foreign file and a
    // failed tag each give their own message.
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
    DataFile file{.header = std::move(header), .sealed = std::move(sealed)};
    const Opened opened = open_sealed(*stored, file);
    if (opened == Opened::foreign) {
        return failure(std::string(not_a_store));
    }
    if (opened == Opened::failed_authentication) {
        return failure(std::string(cannot_decrypt));
    }
    // A tag that authenticates is not enough: the text must also be valid UTF-8 before it is
    // returned.
    if (!is_valid_utf8(file.sealed)) {
        return failure("Decrypted data is not valid text.");
    }
    return std::move(file.sealed);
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
        // A new key may be made only when no file exists. A present or unknown file might still
        // open with the lost key, and saving under a new key would overwrite it.
        if (probe(data_file_).presence != Presence::absent) {
            return failure(
                "The encryption key is missing, so saving was stopped to protect the existing data "
                "file.");
        }
        // The key must be safe in the key store before any file depends on it.
        if (!fill_random(key)) {
            return failure("Encryption failed.");
        }
        // If storing the new key fails, nothing is written.
        if (auto kept = keys_->set(key); !kept) {
            return kept;
        }
    }
    Nonce nonce{};
    // Each save draws a fresh random nonce, so two saves sealed with the same key do not share
    // one.
    if (!fill_random(nonce)) {
        return failure("Encryption failed.");
    }
    // The file is written as marker, then nonce, then the sealed text, the same layout that
    // open_sealed reads back.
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
    // The file is removed unless it is known to be absent. The key is removed only after the file
    // is gone, so a failed delete keeps the key.
    if (probe(data_file_).presence != Presence::absent) {
        std::error_code removed;
        fs::remove(data_file_, removed);
        if (removed) {
            return failure("Could not delete " + data_file_.string() + ": " + removed.message());
        }
    }
    return keys_->remove();
}

Result<EncryptedStore::KeyState> EncryptedStore::key_state() {
    auto file = read_if_present(data_file_);
    if (!file) {
        return failure(std::move(file.error()));
    }
    std::optional<DataFile>& present = *file;
    if (!present) {
        return KeyState::no_file;
    }
    auto key = keys_->get();
    if (!key) {
        return failure(std::move(key.error()));
    }
    std::optional<EncryptionKey>& stored = *key;
    if (!stored) {
        return KeyState::missing;
    }
    // The key and any decrypted plaintext are wiped right after the check, so only the verdict
    // leaves this method.
    const Opened opened = open_sealed(*stored, *present);
    OPENSSL_cleanse(stored->data(), stored->size());
    wipe(*present);
    if (opened == Opened::foreign) {
        return failure(std::string(not_a_store));
    }
    // A failed tag is reported as mismatch, which is the same result a damaged file gives.
    return opened == Opened::plaintext ? KeyState::opens : KeyState::mismatch;
}

Result<EncryptionKey> EncryptedStore::stored_key() {
    auto key = keys_->get();
    if (!key) {
        return failure(std::move(key.error()));
    }
    const std::optional<EncryptionKey>& stored = *key;
    if (!stored) {
        return failure(
            "There is no encryption key yet: Nivra makes one when it first saves your data.");
    }
    return *stored;
}

Result<bool> EncryptedStore::recover_key(const EncryptionKey& key) {
    auto file = read_if_present(data_file_);
    if (!file) {
        return failure(std::move(file.error()));
    }
    std::optional<DataFile>& present = *file;
    if (!present) {
        return failure("There is no data file for this code to open. Nothing was changed.");
    }
    // The offered key is stored only after it opens the file. false means it did not, and the key
    // store is left unchanged.
    const Opened opened = open_sealed(key, *present);
    wipe(*present);
    if (opened == Opened::foreign) {
        return failure(std::string(not_a_store));
    }
    if (opened == Opened::failed_authentication) {
        return false;
    }
    if (auto stored = keys_->set(key); !stored) {
        return failure(std::move(stored.error()));
    }
    return true;
}

Result<fs::path> EncryptedStore::move_aside(std::chrono::system_clock::time_point now) {
    // Only a file that exists and that the stored key cannot open, because the key is missing or
    // does not match, is moved aside.
    auto state = key_state();
    if (!state) {
        return failure(std::move(state.error()));
    }
    if (*state == KeyState::no_file) {
        return failure("There is no data file to move aside.");
    }
    if (*state == KeyState::opens) {
        return failure("The stored key opens the data file, so it was not moved.");
    }
    const fs::path folder = data_file_.parent_path();
    const std::string stem = "nivra-data.unreadable-" + compact_utc(now);
    // Two moves within one second keep both files.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // Example: the first move in a given second gets the stem plus .bin, the next gets the
        // stem plus -2.bin, and so on up to -100.bin.
        std::string name = stem;
        if (attempt > 1) {
            name.append("-").append(std::to_string(attempt));
        }
        fs::path target = folder / name.append(".bin");
        if (rename_no_replace(data_file_, target) == 0) {
            // The directory is synced so that the move survives a crash.
            if (auto synced = sync_directory(folder); !synced) {
                return failure(std::move(synced.error()));
            }
            return target;
        }
        // A name that is already taken moves on to the next suffix; any other error stops the
        // loop.
        if (errno != EEXIST) {
            return failure("Could not move " + data_file_.string() +
                           " aside: " + last_error_text());
        }
    }
    return failure("Could not move " + data_file_.string() +
                   " aside: too many unreadable files of this second.");
}

}  // namespace nivra::store
