// A snapshot of the encrypted data file against a plain copy of the same file
// into the same folder: read/write through a 1 MB buffer, then the same data
// sync. Interleaved, in the same run, so both see the same disk and load.
//
//   nivra-snapshot-bench WORK_DIR [MEGABYTES]     default 50

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/encrypted_store.hpp"
#include "store/snapshot_folder.hpp"
#include "support/memory_key_store.hpp"
#include "timing.hpp"

namespace {

namespace fs = std::filesystem;
using nivra::bench::median;
using nivra::bench::time_ms;

constexpr int rounds = 7;

// The baseline: what a program without the kernel's help does to copy a file.
bool plain_copy(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(std::size_t{1} << 20U);
    while (ok) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
    }
    ok = ok && ::fdatasync(out) == 0;
    if (in >= 0) {
        ::close(in);
    }
    if (out >= 0) {
        ::close(out);
    }
    const int folder = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) {
        ::close(folder);
    }
    return ok;
}

// A document text of `size` bytes.
std::string document_of(std::size_t size) {
    std::string text = "{\"notes\":\"";
    while (text.size() + 2 < size) {
        text += "a note along the route, with some honest words about the day. ";
    }
    text.resize(size - 2);
    return text + "\"}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nivra-snapshot-bench WORK_DIR [MEGABYTES]\n");
        return 2;
    }
    const fs::path work = argv[1];
    std::size_t megabytes = 50;
    if (argc > 2) {
        std::from_chars(argv[2], argv[2] + std::string_view(argv[2]).size(), megabytes);
    }
    const fs::path data_file = work / "nivra-data.bin";
    nivra::store::EncryptedStore store(data_file,
                                       std::make_unique<nivra::store::MemoryKeyStore>(
                                           std::make_shared<nivra::store::MemoryKeyring>()));
    if (!store.save(document_of(megabytes * 1000 * 1000))) {
        std::fprintf(stderr, "could not write the data file\n");
        return 1;
    }
    nivra::store::SnapshotFolder snapshots(data_file, {.count = 1000, .bytes = ~std::uint64_t{0}});
    const fs::path folder = snapshots.folder();
    std::vector<double> plain;
    std::vector<double> snapshot;
    for (int round = 0; round < rounds; ++round) {
        // Each copy starts from the file as the page cache holds it after a save.
        const fs::path copy = work / ("plain-" + std::to_string(round) + ".bin");
        fs::create_directories(folder);
        plain.push_back(time_ms([&] {
            if (!plain_copy(data_file, folder / copy.filename())) {
                std::fprintf(stderr, "plain copy failed\n");
            }
        }));
        snapshot.push_back(time_ms([&] {
            if (!snapshots.take(nivra::store::SnapshotReason::DeleteNote)) {
                std::fprintf(stderr, "snapshot failed\n");
            }
        }));
        fs::remove_all(folder);
    }
    const double plain_ms = median(plain);
    const double snapshot_ms = median(snapshot);
    std::printf("-- snapshot of a %zu MB data file (median of %d, interleaved)\n", megabytes,
                rounds);
    std::printf("plain copy (read/write 1 MB, data sync)  %8.1f ms\n", plain_ms);
    std::printf("snapshot (kernel copy, data sync, link)  %8.1f ms  %.2fx  (goal <= 1.20x)\n",
                snapshot_ms, snapshot_ms / plain_ms);
    return 0;
}
