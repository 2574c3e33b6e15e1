/*
 * Tests two channel helpers. LoadTurns hands out a turn on each ask, and only the latest turn
 * counts as current. The shared-memory functions form a pipeline: sealed_copy puts text into a
 * sealed memory file, map_sealed maps it read-only after checking the seal and the length, and
 * seal succeeds only once no writable mapping remains.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "channel/channel_rules.hpp"
#include "channel/channel_texts.hpp"
#include "channel/shared_memory.hpp"

namespace nivra::channel {
namespace {

TEST(ChannelLoads, OnlyTheLatestAskIsCurrent) {
    LoadTurns turns;
    const auto first = turns.ask();
    EXPECT_TRUE(turns.current(first));
    const auto second = turns.ask();
    EXPECT_FALSE(turns.current(first));
    EXPECT_TRUE(turns.current(second));
}

TEST(SharedMemory, ASealedCopyReadsBackExactly) {
    const std::vector<std::string> texts = {"", "{\"a\":1}", std::string("\xEF\xBB\xBF{}"),
                                            std::string(3 << 20U, 'x')};
    for (const auto& text : texts) {
        auto fd = sealed_copy(text);
        ASSERT_TRUE(fd) << fd.error();
        auto size = file_size(fd->get());
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, text.size());
        auto mapping = map_sealed(fd->get(), text.size());
        ASSERT_TRUE(mapping) << mapping.error();
        EXPECT_EQ(mapping->text(text.size()), text);
        // A prefix is fine; what a length names must be there.
        EXPECT_TRUE(map_sealed(fd->get(), text.size() / 2));
        // One byte past the file's size is refused with a text naming that size.
        auto beyond = map_sealed(fd->get(), text.size() + 1);
        ASSERT_FALSE(beyond);
        EXPECT_EQ(beyond.error(), texts::length_beyond_buffer(text.size()));
    }
}

TEST(SharedMemory, ASealedFileCannotChange) {
    auto fd = sealed_copy("{\"kept\":true}");
    ASSERT_TRUE(fd);
    // After sealing, shrinking, growing, a writable shared mapping and a write all fail.
    EXPECT_NE(::ftruncate(fd->get(), 0), 0);
    EXPECT_NE(::ftruncate(fd->get(), 1 << 20), 0);
    EXPECT_EQ(::mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd->get(), 0), MAP_FAILED);
    EXPECT_LT(::pwrite(fd->get(), "x", 1, 0), 0);
}

TEST(SharedMemory, AFileThatCouldStillChangeIsRefused) {
    // A 16-byte memory file that has not been sealed yet.
    auto fd = create_memory_file(16);
    ASSERT_TRUE(fd);
    auto unsealed = map_sealed(fd->get(), 4);
    ASSERT_FALSE(unsealed);
    EXPECT_EQ(unsealed.error(), texts::not_sealed);

    // Sealing waits until no writable mapping of it is left.
    {
        auto writable = map_for_writing(fd->get(), 16);
        ASSERT_TRUE(writable);
        writable->bytes()[0] = '{';
        // Sealing fails while this writable mapping exists.
        EXPECT_FALSE(seal(fd->get()));
    }
    // The mapping went out of scope, so sealing now succeeds.
    EXPECT_TRUE(seal(fd->get()));
    auto sealed = map_sealed(fd->get(), 1);
    ASSERT_TRUE(sealed);
    // The byte written before sealing reads back.
    EXPECT_EQ(sealed->text(1), "{");
}

TEST(SharedMemory, AnythingButAMemoryFileIsRefused) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const store::UniqueFd read_end(pipe_ends[0]);
    const store::UniqueFd write_end(pipe_ends[1]);
    // A pipe is not a memory file and -1 is no descriptor; both are refused.
    EXPECT_FALSE(map_sealed(read_end.get(), 0));
    EXPECT_FALSE(map_sealed(-1, 0));
}

}  // namespace
}  // namespace nivra::channel
