/*
 * Checks that a game header survives a trip through its binary form and that the reader takes
 * exactly the bytes the writer produced. Tests fill a CGameHeader or two team records, write them
 * to a CMemFile, rewind it, read back and compare. A marker word placed after the data shows where
 * reading stopped, so taking too few or too many bytes fails even when the fields themselves look
 * right.
 */
#include "core/binary/GameHeaderForm.h"
#include "core/util/BinaryStream.h"
#include "core/util/StreamStrings.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

CGameHeader ReadBack(const CGameHeader& header)
{
    CMemFile file;
    WriteGameHeader(file, header);
    WriteRawU16(file, 0xABCD);
    file.SeekToBegin();
    CGameHeader read;
    ReadGameHeader(file, read);
    EXPECT_EQ(ReadRawU16(file), 0xABCD);
    return read;
}

} // namespace

TEST(GameHeaderForm, RoundTripsTheFieldsItCarries)
{
    CGameHeader header;
    header.m_white = L"carlsen,magnus";
    header.m_black = L"Caruana, Fabiano";
    header.m_eco = L"B12";
    header.m_event.m_name = L"Candidates";
    header.m_event.m_site = L"Toronto";
    header.m_event.m_date = CDateRecord(2024, 4, 3);
    header.m_event.m_type = 0x23;
    header.m_event.m_category = 21;
    header.m_event.m_rounds = 14;
    header.m_event.m_extraWord = 0xBEEF;
    header.m_event.m_extraByte = 7;
    header.m_whiteTeam = {L"Lions", 4, 2007, 1, 12};
    header.m_blackTeam = {L"Tigers", 0, 1999, 0, 200};
    header.m_whiteElo = 2830;
    header.m_blackElo = 2805;
    header.SetResult(GameResult::Ongoing);
    header.m_date = CDateRecord(2024, 4, 5);
    header.m_round[0] = 3;
    // 300 does not fit in the single byte kept for this part, so it comes back as 300 - 256 = 44.
    header.m_round[1] = 300;
    header.m_round[2] = 2;
    header.m_extraValue = -5;

    const CGameHeader read = ReadBack(header);
    EXPECT_EQ(read.m_white, L"Carlsen, Magnus");
    EXPECT_EQ(read.m_black, L"Caruana, Fabiano");
    EXPECT_EQ(read.m_eco, L"B12");
    EXPECT_EQ(read.m_event.m_name, L"Candidates");
    EXPECT_EQ(read.m_event.m_site, L"Toronto");
    EXPECT_EQ(read.m_event.m_date, header.m_event.m_date);
    EXPECT_EQ(read.m_event.m_type, 0x23);
    EXPECT_EQ(read.m_event.m_category, 21);
    EXPECT_EQ(read.m_event.m_rounds, 14);
    EXPECT_EQ(read.m_event.m_extraWord, 0xBEEF);
    EXPECT_EQ(read.m_event.m_extraByte, 7);
    EXPECT_EQ(read.m_whiteTeam, header.m_whiteTeam);
    EXPECT_EQ(read.m_blackTeam, header.m_blackTeam);
    EXPECT_EQ(read.m_whiteElo, 2830);
    EXPECT_EQ(read.m_blackElo, 2805);
    EXPECT_EQ(read.m_result, GameResultNumber(GameResult::Ongoing));
    EXPECT_EQ(read.m_date, header.m_date);
    EXPECT_EQ(read.m_round[0], 3);
    EXPECT_EQ(read.m_round[1], 300 & 0xFF) << "one byte";
    EXPECT_EQ(read.m_round[2], 0) << "not carried";
    EXPECT_EQ(read.m_extraValue, -5);
}

TEST(GameHeaderForm, ResultByteAndNameWithoutComma)
{
    CGameHeader header;
    header.m_white = L"  deep blue ";
    CMemFile file;
    WriteGameHeader(file, header);
    file.SeekToBegin();
    // The two names open the form and can be read raw here. Outer spaces are gone, only the first
    // letter is raised, and the unset black name is an empty string.
    EXPECT_EQ(ReadByteLengthString(file), L"Deep blue");
    EXPECT_EQ(ReadByteLengthString(file), L"");
    for (int result : {0, 1, 2, -1})
        EXPECT_EQ(ReadBack([&] {
                      CGameHeader h;
                      h.m_result = result;
                      return h;
                  }())
                      .m_result,
                  result);
}

TEST(GameHeaderForm, TeamBlockOfAnyLength)
{
    CGameTeamInfo white{L"Kept", 1, 2000, 0, 5};
    CGameTeamInfo black = white;
    CMemFile empty;
    // A block length of zero means no team data: just these four bytes are consumed, and both
    // records keep what they held.
    WriteRaw32(empty, 0);
    WriteRawU16(empty, 0x1234);
    empty.SeekToBegin();
    ReadTeamBlock(empty, white, black);
    EXPECT_EQ(white.m_name, L"Kept");
    EXPECT_EQ(black.m_name, L"Kept");
    EXPECT_EQ(ReadRawU16(empty), 0x1234);

    // A longer block: the extra bytes are passed over.
    CMemFile longer;
    WriteTeamBlock(longer, {L"A", 0, 0, 0, 0}, {L"B", 0, 0, 0, 0});
    std::vector<unsigned char> bytes = longer.TakeBytes();
    // The block starts with its length, low byte first, so adding 3 makes the three 9s part of it.
    // The 0x34, 0x12 behind them stay outside and read as 0x1234. The cast drops a carry, so this
    // needs a low byte of at most 252.
    bytes[0] = static_cast<unsigned char>(bytes[0] + 3);
    bytes.insert(bytes.end(), {9, 9, 9, 0x34, 0x12});
    CMemFile padded(bytes);
    ReadTeamBlock(padded, white, black);
    EXPECT_EQ(white.m_name, L"A");
    EXPECT_EQ(black.m_name, L"B");
    EXPECT_EQ(ReadRawU16(padded), 0x1234);
}

} // namespace talvorn
