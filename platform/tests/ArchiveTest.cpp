// Byte forms of the archive: primitive widths, strings, counts, and damaged streams.
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/tests/StoredBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using platform_test::Bytes;
using platform_test::StoredBytes;

TEST(Archive, PrimitivesUseWindowsWidthsLittleEndian)
{
    const Bytes bytes = StoredBytes([](CArchive& ar) {
        // The casts choose the overload and so the stored width; a bare literal such as -2 would
        // be written as an int.
        ar << true << static_cast<char>('A') << static_cast<int8_t>(-2) << static_cast<uint8_t>(0xAB)
           << static_cast<int16_t>(-2) << static_cast<uint16_t>(0x1234) << static_cast<int32_t>(-2)
           << static_cast<uint32_t>(0x01020304) << 1.0f << 1.0;
    });
    // Multi-byte values come lowest byte first: -2 as 16 bits is FE FF, 1.0f is 0x3F800000 and
    // ends in 80 3F, and 1.0 ends in F0 3F. The bool takes one byte.
    const Bytes expected = {0x01, 'A', 0xFE, 0xAB, 0xFE, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                            0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
    EXPECT_EQ(bytes, expected);

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    bool b = false;
    char c = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    float f = 0;
    double d = 0;
    ar >> b >> c >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> f >> d;
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
    // The widths 1+1+1+1+2+2+4+4+4+8 add up to the 28 stored bytes, so a read of the wrong width
    // would leave some over or run short.
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

// Pairs a string length with the exact bytes that must stand before its characters.
struct StringCase {
    std::size_t length;
    Bytes prefix;
};

TEST(Archive, StringLengthPrefixClasses)
{
    // Each pair of lengths brackets a change of form. Up to 254 the length is one byte; from 255
    // an FF is followed by 16 bits; from 65534 FF FF FF is followed by 32 bits. So 65533 is FF FD
    // FF, while 70000, which is 0x11170, ends in 70 11 01 00.
    const StringCase cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        // The running alphabet makes a lost or shifted character show up in the comparison, which
        // a string of equal letters would hide.
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        const Bytes bytes = StoredBytes([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);

        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        std::string back;
        ar >> back;
        EXPECT_EQ(back, text);
    }
}

TEST(Archive, CountForms)
{
    // A count has no one-byte form: 0xFFFE still fits in two bytes, while 0xFFFF is the mark that
    // 32 bits follow, so the value 0xFFFF itself must take the long form. Strings differ here, as
    // they already go long at 65534.
    const Bytes bytes = StoredBytes([](CArchive& ar) {
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
    });
    EXPECT_EQ(bytes, (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), 0xFFFEu);
    EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
}

TEST(Archive, TruncatedStreamRaisesEndOfFile)
{
    // The third case reads as the long string form with length 0x7FFFFFFF and not one character
    // behind it; it must end as a plain end of file like the short ones.
    const Bytes cases[] = {
        {0x01, 0x02},            // an int32 cut short
        {0x05, 'a', 'b'},        // a string claiming more characters than there are
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, // a 2 GiB string in seven bytes
    };
    for (const auto& bytes : cases) {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        try {
            // Only the int32 case is two bytes long, so the size tells which type to read.
            if (bytes.size() == 2) {
                int32_t v = 0;
                ar >> v;
            } else {
                std::string s;
                ar >> s;
            }
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(Archive, SchemaStartsUnset)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The unset schema has all bits set, which the signed getter gives as -1.
    EXPECT_EQ(ar.GetObjectSchema(), 0xFFFFFFFFu);
    EXPECT_EQ(ar.GetObjectSchemaSigned(), -1);
    ar.SetObjectSchema(10);
    EXPECT_EQ(ar.GetObjectSchema(), 10u);
}

TEST(Archive, WrongDirectionIsRefused)
{
    CMemFile file;
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(ar << 1.0, CArchiveException);
}

TEST(Archive, PutBackAcrossBufferRefills)
{
    Bytes data(10000);
    // Multiplying by 7 repeats only after 256 bytes, so a position wrong by fewer than 256 yields
    // a different value.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    CMemFile file(data);
    // The buffer size of 128 is less than the 300 bytes read, so the start of the data is no
    // longer buffered when bytes are put back.
    CArchive ar(&file, CArchive::load, 128);
    std::vector<uint8_t> got(300);
    ar.ReadExact(got.data(), got.size());
    // Putting back 5 of 300 bytes leaves the position at 295, and reading one byte moves it to
    // 296; putting back 200 from there gives 96.
    ASSERT_TRUE(ar.PutBack(5));
    uint8_t b = 0;
    ar >> b;
    EXPECT_EQ(b, data[295]);
    EXPECT_TRUE(ar.PutBack(200)); // beyond the buffer: the file steps back
    ar >> b;
    EXPECT_EQ(b, data[96]);
}

TEST(Archive, ReadStringSplitsLinesOnAnyEnding)
{
    // Covers all three endings and a last line without one. The pair \r\n has to count as a single
    // ending, or an empty line would appear between "two" and "three".
    const std::string text = "one\ntwo\r\nthree\rfour";
    CMemFile file(text.data(), text.size());
    CArchive ar(&file, CArchive::load);
    std::vector<std::string> lines;
    std::string line;
    while (ar.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST(Archive, DiskFileRoundTripAndLeftoverHandedBack)
{
    char path[] = "/tmp/archiveXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is wanted from mkstemp; the file is opened again through CFile.
    close(fd);
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(ar.m_strFileName, path);
        ar << static_cast<int32_t>(7) << std::string("abc");
        // Closing the archive writes out what it still buffers, so it has to happen while the file
        // is open.
        ar.Close();
    }
    {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        int32_t v = 0;
        ar >> v;
        EXPECT_EQ(v, 7);
        // The string is one length byte and three characters, which leaves 4 of the 8 bytes after
        // the int.
        EXPECT_EQ(ar.BytesLeft(), 4u);
        // The archive may have read past the int into its buffer; flushing a loading archive moves
        // the file back to where the archive's reader stands.
        ar.Flush(); // the file stands right after the int
        EXPECT_EQ(file.GetPosition(), 4u);
    }
    std::remove(path);
    EXPECT_THROW(CFile("/nonexistent/dir/file", CFile::modeRead), CFileException);
    try {
        CFile f("/nonexistent-file-here", CFile::modeRead);
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

// A memory file that counts how often it is asked for its length and position.
class CountingFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    uint64_t GetLength() const override
    {
        ++asked;
        return CMemFile::GetLength();
    }
    uint64_t GetPosition() const override
    {
        ++asked;
        return CMemFile::GetPosition();
    }
    // Mutable because both counting overrides are const.
    mutable int asked = 0;
};

TEST(Archive, LoadingAsksTheFileForLengthAndPositionOnce)
{
    Bytes data;
    {
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        // Each record is 9 bytes: a length byte, four characters and a four-byte int. The 5000
        // records make 45000 bytes, and as 4096 is not a multiple of 9, records straddle refills
        // of a buffer that size.
        for (int i = 0; i < 5000; ++i)
            ar << std::string("atom") << static_cast<int32_t>(i);
        // The close has to come before Detach, or the bytes still in the archive's buffer would be
        // missing from the data.
        ar.Close();
        data = out.Detach();
    }
    CountingFile file(data);
    CArchive ar(&file, CArchive::load, 4096);
    for (int i = 0; i < 5000; ++i) {
        std::string name;
        int32_t v = 0;
        ar >> name >> v;
        ASSERT_EQ(v, i);
        // Asked after each record, so the archive must work out the remainder from its own
        // bookkeeping; going back to the file would raise the count checked below.
        ASSERT_EQ(ar.BytesLeft(), data.size() - static_cast<uint64_t>(i + 1) * 9);
    }
    // The counter adds up both kinds of question: one for the length and one for the position, in
    // spite of 5000 calls to BytesLeft and many refills.
    EXPECT_EQ(file.asked, 2);
    // The last record has been consumed, so even one byte more is too many.
    EXPECT_THROW(ar.RequireBytes(1), CArchiveException);
}

// A pipe cannot tell its size: a count is backed by reading its bytes ahead as they arrive,
// and a count past the end fails once the bytes end, without setting the count aside.
TEST(Archive, PipeCountsAreCheckedAgainstTheBytesThatArrive)
{
    Bytes data(100000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The writer needs its own thread: a pipe holds a limited amount, and writing 100000 bytes
    // with nobody reading would block.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < data.size()) {
            // Small odd pieces make the data arrive bit by bit, and a short write is taken up
            // again from where it stopped.
            const ssize_t n = write(fds[1], data.data() + done, std::min<std::size_t>(777, data.size() - done));
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // Closing the write end is what lets the reader see an end; without it the oversized
        // request below would wait for more bytes.
        close(fds[1]);
    });
    {
        // Opening the descriptor by its path gives CFile one of its own, which is why fds[0] is
        // still closed separately at the end.
        CFile file(std::string("/dev/fd/") + std::to_string(fds[0]), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.BytesLeft(), CArchive::unknownSize);
        Bytes got(3);
        ar.ReadExact(got.data(), got.size());
        // The check may buffer bytes but must not consume them: the 60000 bytes read next start at
        // offset 3, right after the first read.
        ar.RequireBytes(60000);
        Bytes rest(60000);
        ar.ReadExact(rest.data(), rest.size());
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data.begin() + 3));
        // Only 39997 bytes remain at this point. Reading them all before failing also empties the
        // pipe, so the writer can finish and the join below returns.
        EXPECT_THROW(ar.RequireBytes(uint64_t{1} << 32), CArchiveException);
    }
    writer.join();
    close(fds[0]);
}

TEST(Archive, CloseReportsAFailedFinalWrite)
{
    // On Linux this device opens normally but fails writes as if the disk were full.
    CFile full("/dev/full", CFile::modeWrite);
    CArchive ar(&full, CArchive::store);
    // The text is short enough to stay in the archive's buffer, so the failure first shows when
    // Close writes it out.
    ar << std::string("what a full disk does not take");
    // Close has to report the error and still leave the archive closed, or the second call would
    // try the same write again.
    EXPECT_THROW(ar.Close(), CFileException);
    EXPECT_NO_THROW(ar.Close()); // closed: nothing is written twice
}

// A disk file reads ahead of small reads; seeks, positions, writes and a shorter length must
// still see the file as if every read went to the disk, checked step by step against a model.
TEST(File, ReadingAheadKeepsPositionsWritesAndLengths)
{
    char path[] = "/tmp/readaheadXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::vector<uint8_t> model(200000);
    // The pattern repeats every 251 bytes, a prime, so data read from an offset wrong by a power
    // of two, such as a whole buffer, does not match by chance.
    for (std::size_t i = 0; i < model.size(); ++i)
        model[i] = static_cast<uint8_t>(i * 7 % 251);
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        out.Write(model.data(), static_cast<unsigned>(model.size()));
    }
    enum Op { Read, SeekBegin, SeekCurrent, SeekEnd, Write, Shorten };
    // The amount is a byte count, a seek offset or a new length, depending on the operation; it is
    // signed because seeks may go backwards.
    struct Step {
        Op op;
        int64_t amount;
    };
    // The write lands at 65550, just after a read. The later seek by -14 returns from 65564 to
    // 65550, so the next read covers the 9 new bytes and the 5 after them. Shortening to 150
    // happens at position 12, so the read of 500 may return only 138 bytes, and none from before
    // the cut.
    const Step steps[] = {
        {Read, 1},           {Read, 4096},         {SeekCurrent, -100}, {Read, 3},       // back within what was read
        {SeekCurrent, 5000}, {Read, 10},           {SeekCurrent, 90000}, {Read, 7},      // past it
        {Read, 70000},       {SeekBegin, 65530},   {Read, 20},          {Write, 9},      // across a refill, then write
        {Read, 5},           {SeekCurrent, -14},   {Read, 14},          {SeekEnd, -3},
        {Read, 10},          {Read, 1},            {SeekBegin, 10},     {Read, 2},
        {Shorten, 150},      {Read, 500},          {Read, 1},           {SeekBegin, 0},
        {Read, 150},         {Read, 1},
    };
    CFile file(path, CFile::modeReadWrite);
    std::size_t at = 0;
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++n);
        switch (step.op) {
        case Read: {
            std::vector<uint8_t> got(static_cast<std::size_t>(step.amount));
            const unsigned read = file.Read(got.data(), static_cast<unsigned>(got.size()));
            // A read is cut at the end of the file: 10 bytes asked for at 199997 give 3, and at
            // the end the answer is 0 without an error.
            const std::size_t expected = at < model.size() ? std::min(got.size(), model.size() - at) : 0;
            ASSERT_EQ(read, expected);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + read, model.begin() + static_cast<std::ptrdiff_t>(at)));
            at += read;
            break;
        }
        case SeekBegin: at = static_cast<std::size_t>(step.amount); EXPECT_EQ(file.Seek(step.amount, CFile::begin), at); break;
        // A negative amount wraps in the unsigned cast, but the addition wraps back: 4097 and -100
        // give 3997.
        case SeekCurrent: at += static_cast<std::size_t>(step.amount); EXPECT_EQ(file.Seek(step.amount, CFile::current), at); break;
        case SeekEnd: at = model.size() + static_cast<std::size_t>(step.amount); EXPECT_EQ(file.Seek(step.amount, CFile::end), at); break;
        case Write: {
            const std::vector<uint8_t> bytes(static_cast<std::size_t>(step.amount), 0xEE);
            file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
            // The model does not grow here, so a write step must lie wholly inside the file.
            std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(at));
            at += bytes.size();
            break;
        }
        case Shorten:
            // Shortening leaves the position alone, so it is not changed here either.
            file.SetLength(static_cast<uint64_t>(step.amount));
            model.resize(static_cast<std::size_t>(step.amount));
            break;
        }
        // These stop the test at the first mismatch, since later steps depend on the position
        // reached.
        ASSERT_EQ(file.GetPosition(), at);
        ASSERT_EQ(file.GetLength(), model.size());
    }
    file.Close();
    // A second open compares what reached the disk, not what the first file object may still hold
    // in memory.
    CFile check(path, CFile::modeRead);
    // One spare byte makes a file that is too long show up in the count returned.
    std::vector<uint8_t> disk(model.size() + 1);
    EXPECT_EQ(check.Read(disk.data(), static_cast<unsigned>(disk.size())), model.size());
    disk.resize(model.size());
    EXPECT_EQ(disk, model);
    std::remove(path);
}

// Writes that append, overwrite across the end, and land past it after a seek.
TEST(MemFile, WritesOverwriteAppendAndFillGapsWithZeros)
{
    CMemFile file;
    file.Write("abcdef", 6);
    file.Seek(2, CFile::begin);
    // Five bytes at offset 2 replace "cdef" and add one, giving "abXYZWV" of length 7. The write
    // at 9 then fills offsets 7 and 8 with zeros.
    file.Write("XYZWV", 5);
    file.Seek(9, CFile::begin);
    file.Write("q", 1);
    file.Seek(1, CFile::begin);
    file.Write("-", 1);
    const std::vector<uint8_t>& data = file.Data();
    // The length 10 is given because the text contains zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("a-XYZWV\0\0q", 10));
    EXPECT_EQ(file.GetPosition(), 2u);
    EXPECT_EQ(file.GetLength(), 10u);
}

// A file over shared bytes reads them in place and copies them before it changes: the other
// holders never see its writes.
TEST(MemFile, SharedBytesAreCopiedOnlyWhenTheFileChanges)
{
    const auto shared = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'a', 'b', 'c', 'd'});
    CMemFile reader(shared);
    char two[2] = {};
    EXPECT_EQ(reader.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(reader.GetLength(), 4u);
    // The same address shows that neither reading nor asking for the data made a copy.
    EXPECT_EQ(&reader.Data(), shared.get());

    CMemFile writer(shared);
    writer.Seek(1, CFile::begin);
    // The write both overwrites and extends, four bytes at offset 1 of a four-byte file, so its
    // private copy grows to five.
    writer.Write("XYZW", 4);
    EXPECT_EQ(std::string(writer.Data().begin(), writer.Data().end()), "aXYZW");
    CMemFile shortened(shared);
    shortened.SetLength(1);
    EXPECT_EQ(shortened.Detach(), std::vector<uint8_t>{'a'});
    EXPECT_EQ(*shared, (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    // The reader goes on from its own position 2 and still sees the original bytes after the other
    // two files have changed theirs.
    EXPECT_EQ(reader.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "cd");

    // A part of the bytes, kept by their owner: read in place, a vector of its own when asked
    // for one, and copied before a write.
    CMemFile part(shared, shared->data() + 1, 2);
    EXPECT_EQ(part.GetLength(), 2u);
    EXPECT_EQ(part.Seek(0, CFile::end), 2u);
    part.SeekToBegin();
    EXPECT_EQ(part.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "bc");
    // The part ends after "bc" although the shared vector goes on with "d".
    EXPECT_EQ(part.Read(two, 2), 0u);
    EXPECT_EQ(part.Data(), (std::vector<uint8_t>{'b', 'c'}));
    CMemFile changed(shared, shared->data() + 2, 2);
    changed.Seek(1, CFile::begin);
    changed.Write("!", 1);
    EXPECT_EQ(changed.Data(), (std::vector<uint8_t>{'c', '!'}));
    EXPECT_EQ(*shared, (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(CMemFile(nullptr, shared->data(), 4).GetLength(), 0u); // no owner, no bytes
}

} // namespace
