#include "bridge/text_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

namespace nivra::bridge {
namespace {

std::string text_of(std::size_t size, char seed) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (seed + i * 7) % 26);
    }
    return text;
}

// Small and huge-page-sized buffers take different ways to their memory.
class TextBufferSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TextBufferSizes, KeepsItsTextWhileGrowingPieceByPiece) {
    const std::string whole = text_of(GetParam(), 3);
    TextBuffer buffer;
    for (std::size_t at = 0; at < whole.size(); at += 4099) {
        buffer.append(std::string_view(whole).substr(at, 4099));
    }
    EXPECT_EQ(buffer.view(), whole);
}

TEST_P(TextBufferSizes, ASlightlyLongerNextTextReusesTheSameMemory) {
    TextBuffer buffer;
    buffer.assign(text_of(GetParam(), 1));
    const char* first = buffer.view().data();
    const std::string next = text_of(GetParam() + 100, 2);
    buffer.assign(next);
    EXPECT_EQ(buffer.view().data(), first);
    EXPECT_EQ(buffer.view(), next);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextBufferSizes,
                         ::testing::Values(std::size_t{10}, std::size_t{100} << 10U,
                                           std::size_t{5} << 20U));

TEST(TextBuffer, WritesAtItsEndCountOnlyWhenGrownBy) {
    TextBuffer buffer;
    buffer.append("ab");
    buffer.reserve_more(3);
    ASSERT_GE(buffer.room(), 3U);
    buffer.end()[0] = 'c';
    buffer.grow_by(1);
    EXPECT_EQ(buffer.view(), "abc");
    buffer.clear();
    EXPECT_EQ(buffer.view(), "");
}

TEST(TextBuffer, ARefusedGrowthKeepsTheText) {
    TextBuffer buffer;
    buffer.append("kept");
    EXPECT_THROW(buffer.reserve_more(SIZE_MAX - 2), std::bad_alloc);
    EXPECT_EQ(buffer.view(), "kept");
}

TEST(TextBuffer, SwapAndMoveHandOverTheMemory) {
    TextBuffer first;
    TextBuffer second;
    first.assign("one");
    second.assign("two");
    swap(first, second);
    EXPECT_EQ(first.view(), "two");
    EXPECT_EQ(second.view(), "one");
    TextBuffer moved(std::move(first));
    EXPECT_EQ(moved.view(), "two");
    second = std::move(moved);
    EXPECT_EQ(second.view(), "two");
}

}  // namespace
}  // namespace nivra::bridge
