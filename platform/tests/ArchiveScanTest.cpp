// Scanning an archive's buffer in place, and restarting it at the file's start.
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ArchiveScan, PeekAndSkipWalkEveryByteAcrossRefills)
{
    std::string text;
    // The numbers give 3890 bytes, 2890 digits and 1000 newlines, far more than the 64 asked for
    // as buffer size, so the views have to come from many refills.
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i) + "\n";
    CMemFile file(text.data(), text.size());
    CArchive ar(&file, CArchive::load, 64);
    std::string seen;
    for (std::string_view view = ar.PeekBuffered(); !view.empty(); view = ar.PeekBuffered()) {
        // Taking at most 7 bytes leaves the rest of a view to be offered again by the next peek.
        const std::size_t take = std::min<std::size_t>(view.size(), 7);
        seen.append(view.substr(0, take));
        ar.SkipBuffered(take);
    }
    EXPECT_EQ(seen, text);
    // Bytes skipped can still be put back.
    EXPECT_TRUE(ar.PutBack(1));
    uint8_t last = 0;
    ar >> last;
    EXPECT_EQ(last, '\n');
}

TEST(ArchiveScan, RestartReadsFromTheStartAgain)
{
    const std::string text = "first\nsecond\n";
    CMemFile file(text.data(), text.size());
    // A buffer size of 4 is shorter than either line, so the restart has to go back to the file.
    CArchive ar(&file, CArchive::load, 4);
    std::string line;
    ASSERT_TRUE(ar.ReadString(line));
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, "second");
    ASSERT_TRUE(ar.Restart());
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, "first");
}

TEST(ArchiveScan, RestartNeedsAFile)
{
    CArchive ar(nullptr, CArchive::load);
    EXPECT_FALSE(ar.Restart());
    // An empty view is also what ends the peek loop above.
    EXPECT_TRUE(ar.PeekBuffered().empty());
}

} // namespace
