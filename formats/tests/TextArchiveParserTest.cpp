// The text reader: line ends of every convention, end-of-text bytes, pieces of long lines,
// put-back and rewinding, for the piece-wise and the whole-line forms alike.
#include "formats/TextArchiveParser.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using formats_test::TextArchive;
using Halcyne::CTextArchiveParser;

std::vector<std::string> WholeLines(const std::string& text, unsigned bufferSize = 4096)
{
    TextArchive in(text, bufferSize);
    CTextArchiveParser parser(in.ar);
    std::vector<std::string> lines;
    std::string line;
    while (parser.ReadString(line))
        lines.push_back(line);
    EXPECT_FALSE(parser.ReadString(line)) << "the end stays reported";
    return lines;
}

std::vector<std::string> PieceLines(const std::string& text, int size)
{
    TextArchive in(text);
    CTextArchiveParser parser(in.ar);
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '#');
    while (parser.ReadString(buffer.data(), size) != nullptr) {
        lines.emplace_back(buffer.data());
        EXPECT_EQ(buffer[static_cast<std::size_t>(size)], '#');
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TextArchiveParser, LineEndsOfEveryConventionReadAlike)
{
    const struct {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"CR LF", "A\r\nB\r\n", {"A", "B"}},
        {"LF", "A\nB\n", {"A", "B"}},
        {"CR", "A\rB\r", {"A", "B"}},
        {"LF CR", "A\n\rB\n\r", {"A", "B"}},
        {"no final break", "A\r\nB", {"A", "B"}},
        {"blank line CR LF", "A\r\n\r\nB", {"A", "", "B"}},
        {"blank line LF", "A\n\nB", {"A", "", "B"}},
        {"blank line CR", "A\r\rB", {"A", "", "B"}},
        // The first break is single: every CR and LF counts on its own from then on.
        {"pairing off after a lone LF", "A\nB\r\nC", {"A", "B", "", "C"}},
        {"empty", "", {}},
        {"only a break", "\n", {""}},
        {"tabs and high bytes are characters", "a\tb\x80\xfe\n", {"a\tb\x80\xfe"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WholeLines(c.text), c.lines) << c.name;
        EXPECT_EQ(WholeLines(c.text, 1), c.lines) << c.name << " (small buffer)";
        EXPECT_EQ(PieceLines(c.text, 128), c.lines) << c.name << " (pieces)";
    }
}

TEST(TextArchiveParser, EndOfTextBytesEndTheText)
{
    for (const char end : {'\x00', '\x03', '\x04', '\x1a', '\xff'}) {
        std::string text = "A\r\nBC";
        text += end;
        text += "D\r\nE\r\n";
        EXPECT_EQ(WholeLines(text), (Lines{"A", "BC"})) << int(end);
        EXPECT_EQ(PieceLines(text, 64), (Lines{"A", "BC"})) << int(end);
        std::string atStart(1, end);
        atStart += "A\n";
        EXPECT_EQ(WholeLines(atStart), Lines{}) << int(end);
    }
}

TEST(TextArchiveParser, LongLinesComeInPieces)
{
    EXPECT_EQ(PieceLines("ABCDEF\nG\n", 4), (Lines{"ABC", "DEF", "G"}));
    EXPECT_EQ(PieceLines("ABCDEFGH\r\nI", 4), (Lines{"ABC", "DEF", "GH", "I"}));
    // A break met just as the buffer fills belongs to that piece.
    EXPECT_EQ(PieceLines("ABC\r\nDEF\r\n", 4), (Lines{"ABC", "DEF"}));
    EXPECT_EQ(PieceLines("ABC\n\nD", 4), (Lines{"ABC", "", "D"}));
    // The whole-line form takes any length.
    const std::string longLine(100000, 'x');
    EXPECT_EQ(WholeLines(longLine + "\r\ny\r\n", 128), (Lines{longLine, "y"}));
}

TEST(TextArchiveParser, NullAtTheEndLeavesTheBufferAlone)
{
    TextArchive in("A");
    CTextArchiveParser parser(in.ar);
    char buffer[8] = "zzzzzzz";
    ASSERT_NE(parser.ReadString(buffer, 8), nullptr);
    EXPECT_STREQ(buffer, "A");
    std::strcpy(buffer, "keep");
    EXPECT_EQ(parser.ReadString(buffer, 8), nullptr);
    EXPECT_STREQ(buffer, "keep");
}

class CharacterParser : public CTextArchiveParser {
public:
    using CTextArchiveParser::CTextArchiveParser;
    using CTextArchiveParser::GetNextCharacter;
};

TEST(TextArchiveParser, PeekingGivesTheCharacterBack)
{
    TextArchive in("XY\r\nZ\r\nW\r\n");
    CharacterParser parser(in.ar);
    EXPECT_TRUE(parser.CheckNextCharacter('X'));
    EXPECT_FALSE(parser.CheckNextCharacter('Y'));
    std::string line;
    ASSERT_TRUE(parser.ReadString(line));
    EXPECT_EQ(line, "XY");
    EXPECT_EQ(parser.GetNextCharacter(), 'Z');
    // A peek at a paired break gives both bytes back: the pair stays one break.
    EXPECT_TRUE(parser.CheckNextCharacter('\n'));
    EXPECT_TRUE(parser.CheckNextCharacter('\n'));
    Lines lines;
    while (parser.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (Lines{"", "W"}));
    EXPECT_FALSE(parser.CheckNextCharacter('W'));
}

TEST(TextArchiveParser, PairedBreaksSurviveAPeekAcrossThem)
{
    TextArchive in("A\r\nB\r\nC\r\n");
    CTextArchiveParser parser(in.ar);
    char buffer[2];
    ASSERT_NE(parser.ReadString(buffer, 2), nullptr); // "A", its break consumed with it
    EXPECT_TRUE(parser.CheckNextCharacter('B'));
    std::string line;
    Lines lines;
    while (parser.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (Lines{"B", "C"}));
}

// The whole-line scan decides breaks in the buffer; the piece-wise form, one character at a
// time, must read the same lines and leave the same character to peek at, whatever the buffer
// holds of a break.
TEST(TextArchiveParser, WholeLinesReadAsCharacterByCharacter)
{
    const auto read = [](const std::string& text, unsigned bufferSize, bool wholeLines) {
        TextArchive in(text, bufferSize);
        CharacterParser parser(in.ar);
        std::vector<std::string> seen;
        for (;;) {
            std::string line;
            bool got = false;
            if (wholeLines) {
                got = parser.ReadString(line);
            } else {
                char buffer[64];
                got = parser.ReadString(buffer, sizeof buffer) != nullptr;
                if (got)
                    line = buffer;
            }
            if (!got)
                return seen;
            seen.push_back(line + (parser.CheckNextCharacter('\n') ? "|break" : "") +
                           (parser.CheckNextCharacter('a') ? "|a" : ""));
        }
    };
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', '\x1a'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 24, 'a');
        for (char& c : text)
            c = alphabet[random() % sizeof alphabet];
        for (const unsigned bufferSize : {1u, 2u, 3u, 5u, 4096u})
            ASSERT_EQ(read(text, bufferSize, true), read(text, 4096, false))
                << testing::PrintToString(text) << " buffer " << bufferSize;
    }
}

TEST(TextArchiveParser, RewindRestartsAtTheFileStart)
{
    TextArchive in("first\nsecond\n", 128);
    CTextArchiveParser parser(in.ar);
    std::string line;
    while (parser.ReadString(line)) {
    }
    ASSERT_TRUE(parser.Rewind());
    ASSERT_TRUE(parser.ReadString(line));
    EXPECT_EQ(line, "first");
    // A disk file, read part-way.
    char path[] = "/tmp/formats_rewind_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "one\r\ntwo\r\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CTextArchiveParser disk(ar);
        ASSERT_TRUE(disk.ReadString(line));
        ASSERT_TRUE(disk.ReadString(line));
        EXPECT_EQ(line, "two");
        ASSERT_TRUE(disk.Rewind());
        ASSERT_TRUE(disk.ReadString(line));
        EXPECT_EQ(line, "one");
    }
    std::remove(path);

    CArchive noFile(nullptr, CArchive::load);
    CTextArchiveParser without(noFile);
    EXPECT_FALSE(without.Rewind());
}

TEST(TextArchiveParser, CopiesShareTheArchive)
{
    TextArchive in("A\nB\n");
    CTextArchiveParser parser(in.ar);
    std::string line;
    ASSERT_TRUE(parser.ReadString(line));
    CTextArchiveParser copy(parser);
    ASSERT_TRUE(copy.ReadString(line));
    EXPECT_EQ(line, "B");
}

} // namespace
