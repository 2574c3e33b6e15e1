// A test-only command line around the encrypted store, for checks that need
// another process: interoperability with Node's crypto and crash safety.
//
//   nivra-store-cli save DATA_FILE KEY_FILE    the text on stdin becomes the document
//   nivra-store-cli load DATA_FILE KEY_FILE    prints the document ("null" when none)
//   nivra-store-cli save-loop DATA_FILE KEY_FILE FIRST
//       saves numbered documents FIRST, FIRST + 1, … until killed, printing
//       each number to stdout before its save starts
//   nivra-store-cli store-thread-loop DATA_FILE KEY_FILE FIRST
//       the same, each save handed to a store thread as the app does, the
//       next once the one before has answered; each number is printed once
//       its save was handed over. When stdin ends it closes as the app
//       closes (the store thread finishes what it was handed) and exits 0
//
// The key is kept as hex in KEY_FILE. Failures print the store's message to
// stderr and exit with status 1.

#include <unistd.h>

#include <cstdio>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "store/encrypted_store.hpp"
#include "support/key_file_store.hpp"
#include "support/numbered_document.hpp"
#include "workers/serial_executor.hpp"

namespace {

using nivra::store::EncryptedStore;

int fail(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        return fail("usage: nivra-store-cli save|load DATA_FILE KEY_FILE | save-loop … FIRST");
    }
    const std::string_view command = argv[1];
    EncryptedStore store(argv[2], std::make_unique<nivra::store::testing::KeyFileStore>(argv[3]));

    if (command == "save") {
        const std::string text{std::istreambuf_iterator<char>(std::cin),
                               std::istreambuf_iterator<char>()};
        const auto saved = store.save(text);
        return saved ? 0 : fail(saved.error());
    }
    if (command == "load") {
        const auto loaded = store.load();
        if (!loaded) {
            return fail(loaded.error());
        }
        std::cout << (*loaded ? **loaded : std::string("null"));
        return 0;
    }
    if (command == "save-loop" && argc == 5) {
        for (std::uint64_t n = std::stoull(argv[4]);; ++n) {
            std::printf("%llu\n", static_cast<unsigned long long>(n));
            std::fflush(stdout);
            if (const auto saved = store.save(nivra::store::testing::numbered_document(n));
                !saved) {
                return fail(saved.error());
            }
        }
    }
    if (command == "store-thread-loop" && argc == 5) {
        nivra::SerialExecutor store_thread;
        std::jthread closer([&store_thread] {
            char ignored = 0;
            while (::read(STDIN_FILENO, &ignored, 1) > 0) {
            }
            store_thread.shutdown();
        });
        for (std::uint64_t n = std::stoull(argv[4]);; ++n) {
            std::promise<nivra::Status> saved;
            if (!store_thread.post([&store, &saved, n] {
                    saved.set_value(store.save(nivra::store::testing::numbered_document(n)));
                })) {
                return 0;
            }
            std::printf("%llu\n", static_cast<unsigned long long>(n));
            std::fflush(stdout);
            if (const auto status = saved.get_future().get(); !status) {
                return fail(status.error());
            }
        }
    }
    return fail("unknown command: " + std::string(command));
}
