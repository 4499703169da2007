/*
 * Checks the number readers and writers against fixed bytes, then the scoped readers and writers
 * of sized blocks built on the same streams. Two CMemFile subclasses make call behaviour visible:
 * one records the size of each write, the other delivers one byte per read. The block tests depend
 * on scope: a block is finished by Close or by its destructor, so stream positions and lengths are
 * checked after the closing brace. That has to hold on normal exit and when an exception passes
 * through.
 */
#include "core/util/BinaryStream.h"
#include "core/util/SizedBlock.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace talvorn {

namespace {

using Bytes = std::vector<unsigned char>;

// Counts the write calls so that "one write call" and "pieces of 8" show.
class CCountingFile : public CMemFile {
public:
    // Notes the size before passing the call on, so writeSizes lists the calls in order.
    void Write(const void* buffer, size_t count) override
    {
        writeSizes.push_back(count);
        CMemFile::Write(buffer, count);
    }
    std::vector<size_t> writeSizes;
};

// Hands out at most one byte per read call.
class CTrickleFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // A short read is legal for a file, so a reader that makes one call and ignores the returned
    // count fails with this class.
    size_t Read(void* buffer, size_t count) override { return CMemFile::Read(buffer, count > 0 ? 1 : 0); }
};

// Results are widened to int64_t so that sign handling shows: FF FF FE is 16777214 as U24 but -2
// as I24. The Raw cases expect the lowest byte first, the order of a little-endian machine.
TEST(BinaryStream, BigEndianAndMachineOrderReads)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<int64_t(CFile&)> read;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"U16", {0x12, 0x34}, [](CFile& f) { return ReadBigEndianU16(f); }, 0x1234},
        {"I16 negative", {0xFF, 0xFE}, [](CFile& f) { return ReadBigEndianI16(f); }, -2},
        {"U24 FF FF FE", {0xFF, 0xFF, 0xFE}, [](CFile& f) { return ReadBigEndianU24(f); }, 16777214},
        {"I24 FF FF FE", {0xFF, 0xFF, 0xFE}, [](CFile& f) { return ReadBigEndianI24(f); }, -2},
        {"I24 positive", {0x7F, 0xFF, 0xFF}, [](CFile& f) { return ReadBigEndianI24(f); }, 0x7FFFFF},
        {"U32", {0xDE, 0xAD, 0xBE, 0xEF}, [](CFile& f) { return ReadBigEndianU32(f); }, 0xDEADBEEF},
        {"I32", {0xFF, 0xFF, 0xFF, 0xFF}, [](CFile& f) { return ReadBigEndianI32(f); }, -1},
        {"64",
         {1, 2, 3, 4, 5, 6, 7, 8},
         [](CFile& f) { return static_cast<int64_t>(ReadBigEndian64(f)); },
         0x0102030405060708},
        {"Raw32", {0x78, 0x56, 0x34, 0x12}, [](CFile& f) { return ReadRaw32(f); }, 0x12345678},
        {"RawInt64", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [](CFile& f) { return ReadRawInt64(f); }, -2},
        {"RawUInt64",
         {8, 7, 6, 5, 4, 3, 2, 1},
         [](CFile& f) { return static_cast<int64_t>(ReadRawUInt64(f)); },
         0x0102030405060708},
        // Bytes that do not arrive read as zero.
        {"U32 short", {0x12, 0x34}, [](CFile& f) { return ReadBigEndianU32(f); }, 0x12340000},
        {"Raw32 short", {0x12}, [](CFile& f) { return ReadRaw32(f); }, 0x12},
        {"U16 empty", {}, [](CFile& f) { return ReadBigEndianU16(f); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrickleFile file(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.read(file), c.expected);
        // A field has to consume its own bytes and no more, even though each one arrives in a
        // separate call.
        EXPECT_EQ(file.GetPosition(), c.bytes.size());
    }
}

TEST(BinaryStream, WritesAreOneCallOfTheFieldWidth)
{
    struct Case {
        const char* name;
        std::function<void(CFile&)> write;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"U16 of 66051 keeps the low 16 bits", [](CFile& f) { WriteBigEndianU16(f, 66051); }, {0x02, 0x03}},
        {"U24", [](CFile& f) { WriteBigEndianU24(f, 0x12345678); }, {0x34, 0x56, 0x78}},
        {"I24 -2", [](CFile& f) { WriteBigEndianI24(f, -2); }, {0xFF, 0xFF, 0xFE}},
        {"U32", [](CFile& f) { WriteBigEndianU32(f, 0xDEADBEEF); }, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"I32 -1", [](CFile& f) { WriteBigEndianI32(f, -1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"64", [](CFile& f) { WriteBigEndian64(f, 0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Raw32", [](CFile& f) { WriteRaw32(f, 0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"RawInt64 -2", [](CFile& f) { WriteRawInt64(f, -2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ZeroU32", [](CFile& f) { WriteZeroU32(f); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCountingFile file;
        c.write(file);
        EXPECT_EQ(file.Bytes(), c.expected);
        // A single entry of the field's width proves that the bytes are put together first and
        // written in one call.
        EXPECT_EQ(file.writeSizes, std::vector<size_t>{c.expected.size()});
    }
}

TEST(BinaryStream, WriteZeroBytesInPiecesOfEightThenSingles)
{
    CCountingFile file;
    WriteZeroBytes(file, 19);
    EXPECT_EQ(file.Bytes(), Bytes(19, 0));
    // 19 = 2 * 8 + 3, so two full pieces are followed by three single bytes.
    EXPECT_EQ(file.writeSizes, (std::vector<size_t>{8, 8, 1, 1, 1}));
}

TEST(BinaryStream, ReadExactStopsAtEndAndPositionHelpers)
{
    CTrickleFile file(Bytes{1, 2, 3, 4, 5});
    unsigned char buffer[8] = {};
    EXPECT_EQ(ReadExact(file, buffer, 3), 3u);
    EXPECT_FALSE(IsAtEndOfFile(file));
    EXPECT_EQ(GetBytesLeft(file), 2u);
    // Asks for 8 bytes with 2 left. The return value tells how many arrived, and they go to the
    // start of the buffer: buffer[0] is 4 and buffer[1] is 5.
    EXPECT_EQ(ReadExact(file, buffer, 8), 2u);
    EXPECT_EQ(buffer[1], 5);
    EXPECT_TRUE(IsAtEndOfFile(file));

    file.Seek(2, SeekFrom::Begin);
    TruncateFileAtPosition(file);
    EXPECT_EQ(file.Bytes(), (Bytes{1, 2}));
    // The position now lies beyond the two remaining bytes. An unsigned 2 - 10 would wrap to a
    // huge number, so the helper has to answer 0.
    file.Seek(10, SeekFrom::Begin);
    EXPECT_EQ(GetBytesLeft(file), 0u);
}

TEST(BinaryStream, SkipSizedBlockJumpsOverLengthAndContent)
{
    CMemFile file(Bytes{0xAA, 3, 0, 0, 0, 9, 9, 9, 0x55});
    file.Seek(1, SeekFrom::Begin);
    SkipSizedBlock(file);
    // Starting at 1, four length bytes and three content bytes lead to 1 + 4 + 3 = 8, the 0x55
    // behind the block.
    EXPECT_EQ(file.GetPosition(), 8u);
}

// Block of length 4 at offset 1: AA | 04 00 00 00 | 01 02 03 04 | 55 66
const Bytes kBlockFile = {0xAA, 4, 0, 0, 0, 1, 2, 3, 4, 0x55, 0x66};

TEST(SizedBlockReader, LengthFormEndsAtBlockEndAfterShortOrLongReads)
{
    // The content starts at 5 and ends at 9. Reading 2 bytes leaves the stream at 7, which is
    // moved forward; reading 6 leaves it at 11, which is moved back.
    for (size_t readCount : {0u, 2u, 4u, 6u}) {
        SCOPED_TRACE(readCount);
        CMemFile file(kBlockFile);
        file.Seek(1, SeekFrom::Begin);
        {
            CSizedBlockReader block(file);
            EXPECT_EQ(block.GetBlockLength(), 4u);
            EXPECT_EQ(block.GetBlockEnd(), 9u);
            unsigned char buffer[8];
            ReadExact(file, buffer, readCount);
        }
        EXPECT_EQ(file.GetPosition(), 9u);
    }
}

TEST(SizedBlockReader, FixedSizeFormSkipsForwardOnlyAndClosesOnce)
{
    CMemFile file(kBlockFile);
    {
        // This form reads no length: the block is the next 5 bytes from the current position, so
        // after two bytes 3 are left.
        CSizedBlockReader block(file, 5);
        ReadBigEndianU16(file);
        EXPECT_EQ(block.GetBytesLeftInBlock(), 3u);
        block.Close();
        EXPECT_EQ(file.GetPosition(), 5u);
        file.Seek(7, SeekFrom::Begin); // the scope's end must not move it again
    }
    EXPECT_EQ(file.GetPosition(), 7u);

    file.Seek(0, SeekFrom::Begin);
    {
        CSizedBlockReader block(file, 2);
        // Takes 4 bytes out of a block of 2. Unlike the length form, the fixed-size form doesn't
        // go back at its end.
        ReadRaw32(file);
    }
    EXPECT_EQ(file.GetPosition(), 4u); // read past the end: stays
}

// The destructor runs while the exception unwinds and moves the stream from 7 to 9, so a caller
// that catches the error can go on with whatever follows the block.
TEST(SizedBlockReader, ExceptionLeavesStreamAtBlockEnd)
{
    CMemFile file(kBlockFile);
    file.Seek(1, SeekFrom::Begin);
    EXPECT_THROW(
        {
            CSizedBlockReader block(file);
            ReadBigEndianU16(file);
            throw std::runtime_error("parse error");
        },
        std::runtime_error);
    EXPECT_EQ(file.GetPosition(), 9u);
}

TEST(SizedBlockWriter, LengthFormFillsInLengthAfterContent)
{
    CMemFile file;
    file.Write("\xAA", 1);
    {
        CSizedBlockWriter outer(file);
        WriteBigEndianU16(file, 0x0102);
        {
            CSizedBlockWriter inner(file);
        }
        WriteZeroBytes(file, 1);
    }
    WriteBigEndianU16(file, 0x5566);
    // The outer length counts the content but not its own four bytes: 2 for the number, 4 for the
    // empty inner block's length and 1 zero make 7. After a length is filled in, the stream has to
    // be back at the end, or 55 66 would overwrite the content.
    EXPECT_EQ(file.Bytes(), (Bytes{0xAA, 7, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0x55, 0x66}));
}

// Three bytes are padded with seven zeros to reach 10. Twelve bytes stay twelve: the size is a
// minimum, and nothing is cut off.
TEST(SizedBlockWriter, FixedSizePadsShortBlocksOnly)
{
    CMemFile shortBlock;
    {
        CSizedBlockWriter block(shortBlock, 10);
        shortBlock.Write("abc", 3);
    }
    EXPECT_EQ(shortBlock.Bytes(), (Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0}));

    CMemFile longBlock;
    {
        CSizedBlockWriter block(longBlock, 10);
        longBlock.Write("abcdefghijkl", 12);
    }
    EXPECT_EQ(longBlock.GetLength(), 12u);
}

TEST(SizedBlockWriter, ExceptionStillLeavesFinishedLength)
{
    CMemFile file;
    EXPECT_THROW(
        {
            CSizedBlockWriter block(file);
            file.Write("xy", 2);
            throw std::runtime_error("writer gave up");
        },
        std::runtime_error);
    // The length has to be filled in during unwinding too; otherwise a later reader couldn't find
    // the end of the block.
    EXPECT_EQ(file.Bytes(), (Bytes{2, 0, 0, 0, 'x', 'y'}));
}

TEST(SizedBlockWriter, CloseErrorOnNormalPathPropagates)
{
    // A file whose seek fails: the length cannot be filled in, and that must
    // not pass silently.
    class CNoSeekFile : public CMemFile {
    public:
        uint64_t Seek(int64_t, SeekFrom) override { throw CFileException(CFileException::badSeek, 29, L"pipe"); }
    };
    CNoSeekFile file;
    // The block closes when the lambda returns, so the seek error has to leave through a
    // destructor. Destructors are noexcept by default and a throw would end in std::terminate, so
    // this one needs noexcept(false).
    auto writeBlock = [&] {
        CSizedBlockWriter block(file);
        file.Write("x", 1);
    };
    EXPECT_THROW(writeBlock(), CFileException);
}

} // namespace

} // namespace talvorn
