// The host's main-thread work per save body, against the store's own save of
// the same text in the same run: a whole body (validated and its members
// found, then stored) and a change set with one small member changed
// (spliced into the held text, then stored). Reading the body is not counted:
// it runs in chunks between other main-loop work.
//
//   nivra-splice-bench WORK_DIR

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/save_bodies.hpp"
#include "common/hex.hpp"
#include "store/encrypted_store.hpp"
#include "store/key_encoding.hpp"
#include "support/memory_key_store.hpp"
#include "timing.hpp"

namespace {

using nivra::bench::median;
using nivra::bench::time_ms;

// A document of about `size` bytes shaped like the page's: most of it in
// dialogs, a small Self Map.
std::string document_of(std::size_t size) {
    std::string dialogs = "[";
    const std::string message =
        R"({"id":"msg_00000000-0000-4000-8000-000000000001","participantId":"p_anna","text":"завтра maybe tired \"again\" 🙂 später","timestamp":"15.01.23 10:30","sourceLine":1})";
    while (dialogs.size() + message.size() + 300 < size) {
        dialogs += dialogs.size() > 1 ? "," : "";
        dialogs += message;
    }
    dialogs += "]";
    return R"({"version":2,"sessions":[],"sessionEntries":[],"completedSessions":{},"selfMap":{"items":[{"id":"self_1","text":"a fear"}],"updatedAt":"2026-01-01T00:00:00.000Z"},"dialogs":[{"id":"dialog_1","parsedMessages":)" +
           dialogs + R"(}],"dialogReports":[],"settings":{"language":"en"}})";
}

std::string changes_body(std::uint64_t generation, int run) {
    return R"({"generation":)" + std::to_string(generation) +
           R"(,"order":["version","sessions","sessionEntries","completedSessions","selfMap","dialogs","dialogReports","settings"],"members":{"selfMap":{"items":[{"id":"self_1","text":"a fear )" +
           std::to_string(run) + R"("}],"updatedAt":"2026-01-01T00:00:00.000Z"}}})";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nivra-splice-bench WORK_DIR\n");
        return 2;
    }
    auto keyring = std::make_shared<nivra::store::MemoryKeyring>();
    nivra::store::EncryptionKey key{};
    key.fill(0x42);
    keyring->password = nivra::encode_hex(key);
    nivra::store::EncryptedStore store(std::filesystem::path(argv[1]) / "nivra-data.bin",
                                       std::make_unique<nivra::store::MemoryKeyStore>(keyring));
    auto saved = std::make_shared<nivra::bridge::SavedDocument>();
    nivra::bridge::SaveBodies bodies(
        "t", [&store](std::string_view text) { return store.save(text); }, saved);

    struct Size {
        const char* label;
        std::size_t bytes;
        int runs;
    };
    const Size sizes[] = {{"1 MB", 1 << 20, 15}, {"10 MB", 10 << 20, 7}, {"50 MB", 50 << 20, 5}};
    std::printf("%-6s %12s %12s %7s %12s %7s\n", "size", "store save", "whole body", "ratio",
                "one change", "ratio");
    for (const Size& size : sizes) {
        const std::string text = document_of(size.bytes);
        std::vector<double> saves;
        std::vector<double> wholes;
        std::vector<double> changes;
        for (int run = 0; run < size.runs; ++run) {
            bool stored = false;
            saves.push_back(time_ms([&] { stored = store.save(text).has_value(); }));
            nlohmann::json whole;
            wholes.push_back(time_ms([&] { whole = bodies.receive("t", "save_data", text); }));
            const auto body = changes_body(whole.value("generation", std::uint64_t{0}), run);
            nlohmann::json changed;
            changes.push_back(
                time_ms([&] { changed = bodies.receive("t", "save_changes", body); }));
            if (!stored || whole.contains("error") || changed.contains("error")) {
                std::fprintf(stderr, "save failed: %s %s\n", whole.dump().c_str(),
                             changed.dump().c_str());
                return 1;
            }
        }
        const double save = median(saves);
        std::printf("%-6s %9.2f ms %9.2f ms %6.2fx %9.2f ms %6.2fx\n", size.label, save,
                    median(wholes), median(wholes) / save, median(changes), median(changes) / save);
    }
    std::printf(
        "(medians; host main-thread time per save body, body reading excluded, against "
        "the store's own save of the same text)\n");
    return 0;
}
