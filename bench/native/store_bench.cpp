// Saves and loads of the encrypted data file against a plain write + data
// sync + rename (and a plain read) of the same number of bytes, measured in
// the same run and interleaved so both see the same disk.
//
//   nivra-store-bench WORK_DIR             the table
//   nivra-store-bench WORK_DIR --saves [--keychain] [BYTES...]
//                                          "bytes save_ms load_ms": medians of store
//                                          saves and loads only, the baselines of
//                                          the page benchmarks, for the sizes given
//                                          (by default 1 KB, 1, 10 and 50 MB);
//                                          --keychain keeps the key in the session's
//                                          keyring, as the app does, rather than in
//                                          memory

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/encrypted_store.hpp"
#include "store/key_encoding.hpp"
#include "store/keychain_key_store.hpp"
#include "support/memory_key_store.hpp"
#include "timing.hpp"

namespace {

namespace fs = std::filesystem;
using nivra::bench::Clock;
using nivra::bench::median;
using nivra::bench::milliseconds_since;

// A JSON-like document of exactly `size` bytes.
std::string document_of(std::size_t size) {
    std::string text = "{\"notes\":\"";
    const std::string_view filler = "a note along the route, with some words \\u2014 ";
    while (text.size() + 2 < size) {
        text.append(filler.substr(0, std::min(filler.size(), size - 2 - text.size())));
    }
    text += "\"}";
    text.resize(size, ' ');
    return text;
}

// The plain baseline: write, data sync, rename. `then_sync_directory` adds the
// directory sync the store does after its rename, to show its share.
bool plain_replace(const fs::path& path, const std::string& bytes, bool then_sync_directory) {
    const fs::path temporary = fs::path(path).replace_extension("bin.tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    const bool synced = ::fdatasync(fd) == 0;
    if (::close(fd) != 0 || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
        return false;
    }
    if (!then_sync_directory) {
        return true;
    }
    const int directory = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool directory_synced = directory >= 0 && ::fsync(directory) == 0;
    ::close(directory);
    return directory_synced;
}

std::string plain_read(const fs::path& path) {
    std::string bytes(fs::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    for (ssize_t got = 1; fd >= 0 && got > 0 && done < bytes.size();
         done += std::max<ssize_t>(got, 0)) {
        got = ::read(fd, bytes.data() + done, bytes.size() - done);
    }
    ::close(fd);
    return bytes;
}

struct Size {
    const char* label;
    std::size_t bytes;
    int runs;
};

}  // namespace

int main(int argc, char** argv) {
    const bool saves_only = argc >= 3 && std::string_view(argv[2]) == "--saves";
    if (argc != 2 && !saves_only) {
        std::fprintf(stderr,
                     "usage: nivra-store-bench WORK_DIR [--saves [--keychain] [BYTES...]]\n");
        return 2;
    }
    const fs::path work = argv[1];
    int first_size = 3;
    const bool keychain = saves_only && argc > 3 && std::string_view(argv[3]) == "--keychain";
    if (keychain) {
        ++first_size;
    }
    nivra::store::EncryptionKey key{};
    key.fill(0x42);
    std::unique_ptr<nivra::store::KeyStore> keys;
    if (keychain) {
        // An item of its own, so that a Nivra running in the same session keeps its key.
        keys = std::make_unique<nivra::store::KeychainKeyStore>("app.nivra.bench", "store-bench");
        if (!keys->set(key)) {
            std::fprintf(stderr, "the keyring refused the benchmark's key\n");
            return 1;
        }
    } else {
        auto keyring = std::make_shared<nivra::store::MemoryKeyring>();
        keyring->password = nivra::encode_hex(key);
        keys = std::make_unique<nivra::store::MemoryKeyStore>(keyring);
    }
    nivra::store::KeyStore* const bench_keys = keys.get();
    nivra::store::EncryptedStore store(work / "store" / "nivra-data.bin", std::move(keys));
    // Whatever happens below, the benchmark's key does not stay in the keyring
    // (declared after the store, so it runs while the store still lives).
    const std::unique_ptr<nivra::store::KeyStore, void (*)(nivra::store::KeyStore*)> forget_key(
        keychain ? bench_keys : nullptr,
        [](nivra::store::KeyStore* keys) { (void)keys->remove(); });
    const fs::path plain_file = work / "plain" / "nivra-data.bin";
    fs::create_directories(plain_file.parent_path());

    std::vector<Size> sizes = {
        {"1 KB", 1024, 41}, {"1 MB", 1 << 20, 15}, {"10 MB", 10 << 20, 7}, {"50 MB", 50 << 20, 5}};
    if (saves_only && argc > first_size) {
        // The exact sizes of the page benchmark's documents, so that both save the same bytes.
        sizes.clear();
        for (int arg = first_size; arg < argc; ++arg) {
            const std::string_view text(argv[arg]);
            std::size_t bytes = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), bytes);
            if (error != std::errc() || end != text.data() + text.size() || bytes < 2) {
                std::fprintf(stderr, "not a size in bytes: %s\n", argv[arg]);
                return 2;
            }
            sizes.push_back({"", bytes, bytes >= (std::size_t{5} << 20) ? 7 : 15});
        }
    }
    if (!saves_only) {
        std::printf("%-6s %12s %12s %7s %12s %12s %7s %12s %7s\n", "size", "store save",
                    "plain write", "ratio", "store load", "plain read", "ratio", "+dir sync",
                    "ratio");
    }
    for (const Size& size : sizes) {
        const std::string text = document_of(size.bytes);
        const std::string same_bytes(size.bytes + 39, 'x');  // what the store writes
        std::vector<double> saves;
        std::vector<double> writes;
        std::vector<double> synced_writes;
        std::vector<double> loads;
        std::vector<double> reads;
        for (int run = 0; run < size.runs; ++run) {
            auto start = Clock::now();
            if (!store.save(text)) {
                std::fprintf(stderr, "store save failed\n");
                return 1;
            }
            saves.push_back(milliseconds_since(start));

            start = Clock::now();
            const auto loaded = store.load();
            loads.push_back(milliseconds_since(start));
            if (!loaded || loaded->value_or("").size() != text.size()) {
                std::fprintf(stderr, "store load failed\n");
                return 1;
            }
            if (saves_only) {
                continue;
            }

            start = Clock::now();
            if (!plain_replace(plain_file, same_bytes, false)) {
                std::fprintf(stderr, "plain write failed\n");
                return 1;
            }
            writes.push_back(milliseconds_since(start));

            start = Clock::now();
            if (!plain_replace(plain_file, same_bytes, true)) {
                std::fprintf(stderr, "plain write failed\n");
                return 1;
            }
            synced_writes.push_back(milliseconds_since(start));

            start = Clock::now();
            const std::string read = plain_read(plain_file);
            reads.push_back(milliseconds_since(start));
        }
        const double save = median(saves);
        const double load = median(loads);
        if (saves_only) {
            std::printf("%zu %.3f %.3f\n", size.bytes, save, load);
            continue;
        }
        const double write = median(writes);
        const double synced_write = median(synced_writes);
        const double read = median(reads);
        std::printf("%-6s %9.2f ms %9.2f ms %6.2fx %9.2f ms %9.2f ms %6.2fx %9.2f ms %6.2fx\n",
                    size.label, save, write, save / write, load, read, load / read, synced_write,
                    save / synced_write);
    }
    if (saves_only) {
        return 0;
    }
    std::printf(
        "(medians; goals: store save <= 1.5x plain write at 10 MB, <= 1.3x at 50 MB; \"+dir "
        "sync\" is the plain write plus the directory sync the store also does)\n");
    return 0;
}
