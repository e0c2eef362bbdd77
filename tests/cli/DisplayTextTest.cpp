// The check that lets a report line go to standard error without a copy:
// it must agree with MessageLine on every byte at every place in a line.

#include "DisplayText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool PlainByDefinition(const std::string& line) {
    return DisplayText::MessageLine(line, false) == line &&
           DisplayText::MessageLine(line, true) == line;
}

} // namespace

TEST(DisplayText, PlainLinesAreFoundByteForByte) {
    // Lengths past two blocks of sixteen, so that every place of a block, of
    // the overlapping last one and of the short tail is tried.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string plain(length, 'a');
        EXPECT_TRUE(DisplayText::IsPlainLine(plain)) << length;
        EXPECT_TRUE(DisplayText::IsPlainLine(plain + '\n')) << length;
        for (std::size_t at = 0; at < length; ++at)
            for (int byte = 0; byte < 256; ++byte) {
                std::string line = plain;
                line[at] = char(byte);
                // A final line feed ends the line and is kept as it is.
                const bool plainLine =
                    (byte >= 0x20 && byte < 0x7f) || (byte == '\n' && at + 1 == length);
                ASSERT_EQ(DisplayText::IsPlainLine(line), plainLine)
                    << "byte " << byte << " at " << at << " of " << length;
                if (plainLine) {
                    ASSERT_TRUE(PlainByDefinition(line)) << byte;
                }
            }
    }
    // A line feed ends a line only at its end.
    EXPECT_FALSE(DisplayText::IsPlainLine("one\ntwo\n"));
}
