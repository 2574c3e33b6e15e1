#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "store/atomic_write.hpp"
#include "store/encrypted_store.hpp"
#include "support/key_file_store.hpp"
#include "support/numbered_document.hpp"
#include "temp_dir.hpp"

namespace nivra::store {
namespace {

namespace fs = std::filesystem;

struct Kill {
    std::vector<std::uint64_t> started;  // saves the saver began before it died
    int status = 0;                      // as waitpid gives it
};

// How a saver is stopped: killed, or (store-thread-loop only) told to close.
enum class Stop { Kill, Close };

// Appends what the saver prints until `lines` numbers have come or the saver
// went quiet for ten seconds.
void read_lines(int fd, std::size_t lines, std::string& printed) {
    char buffer[4096];
    while (static_cast<std::size_t>(std::count(printed.begin(), printed.end(), '\n')) < lines) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) {
            return;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        printed.append(buffer, static_cast<std::size_t>(got));
    }
}

// Starts the saver at document `first`, waits until it has announced
// `announced` saves (every one but the last complete), kills it `delay`
// later, and returns the numbers of the saves it began. Counting from its
// announcements rather than from the start keeps every kill inside the save
// loop, however slowly the machine starts the process.
Kill run_and_stop(const char* mode, Stop stop, const fs::path& data_file, const fs::path& key_file,
                  std::uint64_t first, std::size_t announced, std::chrono::microseconds delay) {
    int out_fds[2];
    int in_fds[2];
    if (::pipe(out_fds) != 0 || ::pipe(in_fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const std::string first_text = std::to_string(first);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out_fds[1], STDOUT_FILENO);
        ::dup2(in_fds[0], STDIN_FILENO);
        for (const int fd : {out_fds[0], out_fds[1], in_fds[0], in_fds[1]}) {
            ::close(fd);
        }
        ::execl(NIVRA_STORE_CLI, NIVRA_STORE_CLI, mode, data_file.c_str(), key_file.c_str(),
                first_text.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out_fds[1]);
    ::close(in_fds[0]);
    std::string printed;
    read_lines(out_fds[0], announced, printed);
    std::this_thread::sleep_for(delay);
    Kill kill;
    if (stop == Stop::Kill) {
        ::kill(child, SIGKILL);
    }
    ::close(in_fds[1]);
    ::waitpid(child, &kill.status, 0);
    if (stop == Stop::Kill) {
        EXPECT_TRUE(WIFSIGNALED(kill.status))
            << "the saver stopped by itself, status " << kill.status;
    }

    read_lines(out_fds[0], SIZE_MAX, printed);
    ::close(out_fds[0]);
    std::istringstream lines(printed);
    for (std::uint64_t n = 0; lines >> n;) {
        kill.started.push_back(n);
    }
    return kill;
}

// A data file with a first document, and savers started on it and stopped
// at random moments.
class CrashSafety : public ::testing::Test {
  protected:
    CrashSafety() { EXPECT_TRUE(store.save(testing::numbered_document(0))); }

    Kill run_saver(const char* mode, Stop stop, std::uint64_t first) {
        return run_and_stop(mode, stop, data_file, key_file, first, announced(random),
                            std::chrono::microseconds(delay_us(random)));
    }

    // The number of the document the file holds, or a failure when it does
    // not load as exactly one document a saver wrote.
    std::optional<std::uint64_t> document_on_disk(int round) {
        auto loaded = store.load();
        if (!loaded || !loaded->has_value()) {
            ADD_FAILURE() << "after round " << round << ": "
                          << (loaded ? "the file vanished" : loaded.error());
            return std::nullopt;
        }
        const auto n = testing::numbered_document_index(**loaded);
        if (!n) {
            ADD_FAILURE() << "after round " << round << ": not a document that was written";
        }
        return n;
    }

    // After a kill: save k finished once k + 1 was announced; the last one
    // announced may or may not have. Without announcements nothing changed.
    static void expect_after_kill(const Kill& kill, std::uint64_t found, std::uint64_t before,
                                  int round) {
        if (kill.started.empty()) {
            EXPECT_EQ(found, before) << "after round " << round;
            return;
        }
        const std::uint64_t last_started = kill.started.back();
        const std::uint64_t last_finished = kill.started.size() > 1 ? last_started - 1 : before;
        EXPECT_TRUE(found == last_finished || found == last_started)
            << "after round " << round << ": holds " << found << ", expected " << last_finished
            << " or " << last_started;
    }

    const testing::TempDir dir;
    const fs::path data_file = dir.path() / "app.nivra" / "nivra-data.bin";
    const fs::path key_file = dir.path() / "key";
    EncryptedStore store{data_file, std::make_unique<testing::KeyFileStore>(key_file)};
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> announced{1, 3};
    std::uniform_int_distribution<int> delay_us{0, 5000};
};

// Kills a saving process at random moments; after every kill the data file
// must load, and hold the last document saved in full or the one being saved.
TEST_F(CrashSafety, AKilledSaveLeavesTheOldOrTheNewDocument) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::uint64_t expected_last = 0;  // the document the file must hold if no save completed
    std::uint64_t next = 1;
    int kills = 0;
    int mid_save = 0;
    int replaced = 0;
    for (; kills < 300 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const Kill kill = run_saver("save-loop", Stop::Kill, next);
        const auto n = document_on_disk(kills);
        ASSERT_TRUE(n.has_value());
        expect_after_kill(kill, *n, expected_last, kills);
        if (!kill.started.empty()) {
            next = kill.started.back() + 1;
        }
        replaced += *n != expected_last ? 1 : 0;
        mid_save += fs::exists(temporary_path_for(data_file)) ? 1 : 0;
        expected_last = *n;
    }
    std::cout << kills << " kills, " << replaced << " with the file replaced, " << mid_save
              << " with a temporary file left\n";
    EXPECT_GE(kills, 50);
    EXPECT_GT(replaced, 0) << "no save ever completed: the kills proved nothing";
}

// The same on the app's store thread, stopped two ways at random moments: a
// kill leaves the last save made whole or the one under way, and closing as
// the app closes finishes the save it was handed, so the file holds exactly
// the last document handed over.
TEST_F(CrashSafety, AStoreThreadKilledOrClosingMidSaveLeavesAWholeFile) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::uint64_t expected_last = 0;
    std::uint64_t next = 1;
    int rounds = 0;
    for (; rounds < 80 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        const Stop stop = rounds % 2 == 0 ? Stop::Close : Stop::Kill;
        const Kill ended = run_saver("store-thread-loop", stop, next);
        const auto n = document_on_disk(rounds);
        ASSERT_TRUE(n.has_value());
        ASSERT_FALSE(ended.started.empty()) << "after round " << rounds;
        if (stop == Stop::Close) {
            EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
                << "after round " << rounds << ": status " << ended.status;
            EXPECT_EQ(*n, ended.started.back())
                << "after round " << rounds << ": closing lost a save";
        } else {
            expect_after_kill(ended, *n, expected_last, rounds);
        }
        next = ended.started.back() + 1;
        expected_last = *n;
    }
    std::cout << rounds << " rounds, half of them closing\n";
    EXPECT_GE(rounds, 20);
}

}  // namespace
}  // namespace nivra::store
