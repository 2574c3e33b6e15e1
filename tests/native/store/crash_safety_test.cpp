#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
Kill run_and_kill(const fs::path& data_file, const fs::path& key_file, std::uint64_t first,
                  std::size_t announced, std::chrono::microseconds delay) {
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
    std::string printed;
    read_lines(pipe_fds[0], announced, printed);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself, status " << status;

    read_lines(pipe_fds[0], SIZE_MAX, printed);
    ::close(pipe_fds[0]);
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

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> announced(1, 3);
    std::uniform_int_distribution<int> delay_us(0, 5000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::uint64_t expected_last = 0;  // the document the file must hold if no save completed
    std::uint64_t next = 1;
    int kills = 0;
    int mid_save = 0;
    int replaced = 0;
    for (; kills < 300 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const Kill kill = run_and_kill(data_file, key_file, next, announced(random),
                                       std::chrono::microseconds(delay_us(random)));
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
