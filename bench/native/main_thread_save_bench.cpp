// The window's thread's time per autosave of a 10 MB document, the way the
// host saved before (the save body stored on the window's thread) and now
// (handed to the store thread, answered when it is done), interleaved in one
// run. The key sits in the session's keyring, as the app keeps it.
//
//   nivra-main-thread-save-bench WORK_DIR [BYTES]
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/wiring.hpp"
#include "bridge/save_bodies.hpp"
#include "store/data_store.hpp"
#include "store/encrypted_store.hpp"
#include "store/keychain_key_store.hpp"
#include "support/queue_loop.hpp"
#include "timing.hpp"
#include "workers/serial_executor.hpp"

namespace {

namespace fs = std::filesystem;
using nivra::bench::Clock;
using nivra::bench::median;
using nivra::bench::milliseconds_since;
using nlohmann::json;

constexpr std::string_view token = "bench-token";

// A document object of about `size` bytes: its weight in "dialogs", and a
// small "selfMap" that each edit changes.
std::string document_of(std::size_t size) {
    std::string text = R"({"version":1,"selfMap":{"items":["first"]},"dialogs":[)";
    const std::string message =
        R"({"id":"msg_1","text":"a message of a long dialog, with some words"},)";
    while (text.size() + message.size() + 2 < size) {
        text += message;
    }
    text.pop_back();
    return text + "]}";
}

std::string edit_of(std::uint64_t generation, int n) {
    return R"({"generation":)" + std::to_string(generation) +
           R"(,"order":["version","selfMap","dialogs"],"members":{"selfMap":{"items":["edit )" +
           std::to_string(n) + R"("]}}})";
}

struct Times {
    std::vector<double> before;      // the whole save on the window's thread
    std::vector<double> now;         // the window's thread's part now
    std::vector<double> round_trip;  // now: from handing over to the answer
};

void print(const char* label, const Times& times) {
    const double before = median(times.before);
    const double now = median(times.now);
    std::printf("  %-26s %9.2f ms %9.3f ms %9.5fx %11.2f ms\n", label, before, now,
                before > 0 ? now / before : 0.0, median(times.round_trip));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: nivra-main-thread-save-bench WORK_DIR [BYTES]\n");
        return 2;
    }
    std::size_t bytes = std::size_t{10} << 20U;
    if (argc == 3) {
        const std::string_view text(argv[2]);
        (void)std::from_chars(text.data(), text.data() + text.size(), bytes);
    }
    // An item of its own, so that a Nivra running in the same session keeps its key.
    auto keys = std::make_unique<nivra::store::KeychainKeyStore>("app.nivra.bench", "main-thread");
    nivra::store::KeyStore* const bench_keys = keys.get();
    auto data = std::make_shared<nivra::store::DataStore>(nivra::store::EncryptedStore(
        fs::path(argv[1]) / "store" / "nivra-data.bin", std::move(keys)));
    auto handlers = nivra::wire_store(data);
    nivra::bridge::SaveBodies bodies(std::string(token), handlers.store_save, handlers.saved);
    nivra::testing::QueueLoop main_loop;
    nivra::SerialExecutor store_thread;
    const auto hand_over = nivra::save_bodies_on_store_thread(bodies, store_thread, main_loop);

    const std::string document = document_of(bytes);
    std::uint64_t generation = 0;
    const auto stored = [&](const json& answer) {
        if (!answer.contains("generation") || !answer["generation"].is_number()) {
            std::fprintf(stderr, "the save failed: %s\n", answer.dump().c_str());
            return false;
        }
        generation = answer["generation"].get<std::uint64_t>();
        return true;
    };
    // Before: the window's thread stored the body itself.
    const auto save_before = [&](std::string_view command, const std::string& body,
                                 std::vector<double>& times) {
        const auto start = Clock::now();
        const json answer = bodies.receive(token, command, body);
        times.push_back(milliseconds_since(start));
        return stored(answer);
    };
    // Now: it hands the body over, and later runs the answer.
    const auto save_now = [&](std::string_view command, const std::string& body, Times& times) {
        std::optional<json> answer;
        double main_thread = 0;
        const auto start = Clock::now();
        hand_over({token, command, body, false}, [&](const json& reply) {
            const auto answered = Clock::now();
            answer = reply;
            main_thread += milliseconds_since(answered);
        });
        main_thread += milliseconds_since(start);
        main_loop.run_until([&] { return answer.has_value(); });
        times.round_trip.push_back(milliseconds_since(start));
        times.now.push_back(main_thread);
        return answer && stored(*answer);
    };

    Times edits;
    Times wholes;
    bool fine = save_now("save_data", document, wholes);
    constexpr int runs = 9;
    for (int run = 0; fine && run < runs; ++run) {
        fine = save_before("save_changes", edit_of(generation, 2 * run), edits.before) &&
               save_now("save_changes", edit_of(generation, 2 * run + 1), edits) &&
               save_before("save_data", document, wholes.before) &&
               save_now("save_data", document, wholes);
    }
    store_thread.shutdown();
    (void)bench_keys->remove();
    if (!fine) {
        return 1;
    }
    wholes.now.erase(wholes.now.begin());  // the first save, which set the base
    wholes.round_trip.erase(wholes.round_trip.begin());
    std::printf(
        "window's thread per autosave, %.1f MB document, key in the keyring (medians of %d)\n",
        static_cast<double>(bytes) / (1 << 20), runs);
    std::printf("  %-26s %12s %12s %10s %14s\n", "", "before", "now", "ratio", "now end to end");
    print("one edit (changed members)", edits);
    print("whole document", wholes);
    std::printf(
        "  (before: the save body stored on the window's thread; now: handed to the store thread "
        "and answered when it is done; reading the body from the page is the same either way and "
        "not counted)\n");
    return 0;
}
