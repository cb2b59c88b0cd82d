#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The image that ships beside the program is in the form the keyboard takes: upper-case hexadecimal digit
// pairs whose bytes are length-prefixed blocks ending exactly at the end of the image.
TEST(SampleImageTest, TheShippedImageIsWholeBlocksOfHexadecimalText) {
    std::ifstream file(FLASHWELL_SAMPLE_IMAGE, std::ios::binary);
    ASSERT_TRUE(file) << FLASHWELL_SAMPLE_IMAGE;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.size() % 2, 0u);
    ASSERT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::vector<unsigned> bytes;
    for (size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned>(std::stoul(text.substr(i, 2), nullptr, 16)));

    size_t blocks = 0;
    size_t at = 0;
    while (at + 2 <= bytes.size()) {
        at += 2 + bytes[at] * 256 + bytes[at + 1];
        ++blocks;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_GT(blocks, 1u);
}

} // namespace
