#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
};

struct Saver {
    pid_t pid = -1;
    int output = -1;  // what it prints: the number of each save it begins
};

// Starts the saver, saving documents from number `first` on.
Saver start_saver(const fs::path& data_file, const fs::path& key_file, std::uint64_t first) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const std::string first_text = std::to_string(first);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::execl(NIVRA_STORE_CLI, NIVRA_STORE_CLI, "save-loop", data_file.c_str(), key_file.c_str(),
                first_text.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    return {child, pipe_fds[0]};
}

int kill_saver(const Saver& saver) {
    ::kill(saver.pid, SIGKILL);
    int status = 0;
    ::waitpid(saver.pid, &status, 0);
    return status;
}

// How long the saver takes from its start to its first save. A build with
// sanitizers starts many times slower, and the kills must land among saves.
std::chrono::microseconds saver_start_up(const fs::path& folder) {
    const auto started = std::chrono::steady_clock::now();
    const Saver saver = start_saver(folder / "nivra-data.bin", folder / "key", 1);
    pollfd ready{saver.output, POLLIN, 0};
    ::poll(&ready, 1, 10'000);
    const auto took = std::chrono::steady_clock::now() - started;
    kill_saver(saver);
    ::close(saver.output);
    return std::chrono::duration_cast<std::chrono::microseconds>(took);
}

// Starts the saver at document `first`, kills it after `delay`, and returns
// the numbers of the saves it began.
Kill run_and_kill(const fs::path& data_file, const fs::path& key_file, std::uint64_t first,
                  std::chrono::microseconds delay) {
    const Saver saver = start_saver(data_file, key_file, first);
    if (saver.pid < 0) {
        return {};
    }
    std::this_thread::sleep_for(delay);
    const int status = kill_saver(saver);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself, status " << status;

    std::string printed;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(saver.output, buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(saver.output);
    Kill kill;
    std::istringstream lines(printed);
    for (std::uint64_t n = 0; lines >> n;) {
        kill.started.push_back(n);
    }
    return kill;
}

// Kills a saving process at random moments; after every kill the data file
// must load, and hold the last document saved in full or the one being saved.
TEST(CrashSafety, AKilledSaveLeavesTheOldOrTheNewDocument) {
    const testing::TempDir dir;
    const fs::path data_file = dir.path() / "app.nivra" / "nivra-data.bin";
    const fs::path key_file = dir.path() / "key";
    EncryptedStore store(data_file, std::make_unique<testing::KeyFileStore>(key_file));
    ASSERT_TRUE(store.save(testing::numbered_document(0)));

    fs::create_directories(dir.path() / "start-up");
    const auto start_up = saver_start_up(dir.path() / "start-up");
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay_us(0, 30000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::uint64_t expected_last = 0;  // the document the file must hold if no save completed
    std::uint64_t next = 1;
    int kills = 0;
    int mid_save = 0;
    int replaced = 0;
    for (; kills < 300 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const Kill kill = run_and_kill(data_file, key_file, next,
                                       start_up + std::chrono::microseconds(delay_us(random)));
        auto loaded = store.load();
        ASSERT_TRUE(loaded) << "after kill " << kills << ": " << loaded.error();
        ASSERT_TRUE(loaded->has_value()) << "after kill " << kills << ": the file vanished";
        const auto n = testing::numbered_document_index(**loaded);
        ASSERT_TRUE(n.has_value()) << "after kill " << kills << ": not a document that was written";

        // Save k finished once k + 1 was announced; the last announced may or may not have.
        if (!kill.started.empty()) {
            const std::uint64_t last_started = kill.started.back();
            const std::uint64_t last_finished =
                kill.started.size() > 1 ? last_started - 1 : expected_last;
            EXPECT_TRUE(*n == last_finished || *n == last_started)
                << "after kill " << kills << ": holds " << *n << ", expected " << last_finished
                << " or " << last_started;
            next = last_started + 1;
        } else {
            EXPECT_EQ(*n, expected_last) << "after kill " << kills;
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

}  // namespace
}  // namespace nivra::store
