/*
 * Stores a game header as a run of little-endian fields and reads it back, with each writer
 * mirrored by a reader. Nothing in the stream names a field, so a reader must take the same bytes
 * in the same order as its writer put them, reserved ones included. Only the team records sit in a
 * block that carries its own size. The readers report no failure to their caller.
 */
#include "core/binary/GameHeaderForm.h"

#include "core/binary/DateForms.h"
#include "core/util/BinaryStream.h"
#include "core/util/SizedBlock.h"
#include "core/util/StreamStrings.h"

namespace talvorn {

namespace {

// Keeps only the low 16 bits, so values outside -32768 to 32767 change: 70000 comes back as 4464.
void WriteI16(CFile& stream, int32_t value) { WriteRawU16(stream, static_cast<uint16_t>(value)); }

// The cast through int16_t restores the sign: a stored 0xFFFF is read as -1, not 65535.
int32_t ReadI16(CFile& stream) { return static_cast<int16_t>(ReadRawU16(stream)); }

// A reserved byte-length string: skipped by its length byte.
void SkipByteLengthString(CFile& stream)
{
    const unsigned length = ReadU8(stream);
    if (length > 0) stream.Seek(length, SeekFrom::Current);
}

void WriteTeam(CFile& stream, const CGameTeamInfo& team)
{
    WriteByteLengthString(stream, team.m_name);
    WriteU8(stream, team.m_edition);
    // Reduced to 0 or 1 here and again on reading, so other nonzero values do not survive the
    // round trip.
    WriteU8(stream, team.m_season != 0 ? 1 : 0);
    WriteI16(stream, team.m_year);
    WriteU8(stream, team.m_nation);
}

void ReadTeam(CFile& stream, CGameTeamInfo& team)
{
    ReadByteLengthString(stream, team.m_name);
    team.m_edition = static_cast<int32_t>(ReadU8(stream));
    team.m_season = ReadU8(stream) != 0 ? 1 : 0;
    team.m_year = ReadI16(stream);
    team.m_nation = static_cast<int32_t>(ReadU8(stream));
}

} // namespace

void WritePlayerName(CFile& stream, const std::wstring& name)
{
    std::wstring firstName;
    std::wstring lastName;
    // The split hands out the first name before the last name, while the stream holds the last
    // name first; ReadPlayerName relies on that stream order.
    SplitNameAtComma(name, firstName, lastName);
    WriteByteLengthString(stream, lastName);
    WriteByteLengthString(stream, firstName);
}

std::wstring ReadPlayerName(CFile& stream)
{
    std::wstring name = ReadByteLengthString(stream);
    const std::wstring firstName = ReadByteLengthString(stream);
    if (!firstName.empty()) name += L", " + firstName;
    return name;
}

void WriteEventInfo(CFile& stream, const CGameEventInfo& event)
{
    WriteByteLengthString(stream, event.m_site);
    WriteByteLengthString(stream, event.m_name);
    WriteRaw32(stream, PackDate(event.m_date));
    WriteI16(stream, event.m_type);
    WriteRawU16(stream, event.m_extraWord);
    WriteU8(stream, event.m_category);
    WriteU8(stream, event.m_extraByte);
    WriteI16(stream, event.m_rounds);
}

void ReadEventInfo(CFile& stream, CGameEventInfo& event)
{
    ReadByteLengthString(stream, event.m_site);
    ReadByteLengthString(stream, event.m_name);
    event.m_date = UnpackDate(ReadRaw32(stream));
    event.m_type = ReadI16(stream);
    event.m_extraWord = ReadRawU16(stream);
    event.m_category = static_cast<int32_t>(ReadU8(stream));
    event.m_extraByte = static_cast<uint8_t>(ReadU8(stream));
    event.m_rounds = ReadI16(stream);
}

void WriteTeamBlock(CFile& stream, const CGameTeamInfo& white, const CGameTeamInfo& black)
{
    CSizedBlockWriter block(stream);
    WriteTeam(stream, white);
    WriteTeam(stream, black);
    block.Close();
}

void ReadTeamBlock(CFile& stream, CGameTeamInfo& white, CGameTeamInfo& black)
{
    CSizedBlockReader block(stream);
    // A block that ends after the White record leaves `black` with the values it had, and an empty
    // block leaves both teams alone.
    if (block.GetBytesLeftInBlock() > 0) ReadTeam(stream, white);
    if (block.GetBytesLeftInBlock() > 0) ReadTeam(stream, black);
    block.Close();
}

void WriteGameHeader(CFile& stream, const CGameHeader& header)
{
    WritePlayerName(stream, header.m_white);
    WritePlayerName(stream, header.m_black);
    WriteEventInfo(stream, header.m_event);
    // Two strings, each a length byte of 1 followed by one zero byte. The reader skips them by
    // their length byte, so it also copes with other lengths.
    const unsigned char reservedStrings[] = {1, 0, 1, 0};
    stream.Write(reservedStrings, sizeof reservedStrings);
    // The zero runs of 10, 2 and 8 bytes have no length of their own. ReadGameHeader seeks over
    // the same numbers, and a change on one side alone would shift the fields that follow.
    WriteZeroBytes(stream, 10);
    const unsigned char reservedString[] = {1, 0};
    stream.Write(reservedString, sizeof reservedString);
    WriteI16(stream, header.m_whiteElo);
    WriteI16(stream, header.m_blackElo);
    WriteRawU16(stream, static_cast<uint16_t>(ParseEcoCode(header.m_eco)));
    WriteU8(stream, GameResultNumber(header.GetResult()));
    WriteZeroBytes(stream, 2);
    WriteRaw32(stream, PackDate(header.m_date));
    WriteI16(stream, header.m_extraValue);
    WriteU8(stream, header.m_round[0]);
    WriteU8(stream, header.m_round[1]);
    WriteZeroBytes(stream, 8);
    WriteTeamBlock(stream, header.m_whiteTeam, header.m_blackTeam);
}

void ReadGameHeader(CFile& stream, CGameHeader& header)
{
    header.m_white = ReadPlayerName(stream);
    header.m_black = ReadPlayerName(stream);
    ReadEventInfo(stream, header.m_event);
    SkipByteLengthString(stream);
    SkipByteLengthString(stream);
    stream.Seek(10, SeekFrom::Current);
    SkipByteLengthString(stream);
    header.m_whiteElo = ReadI16(stream);
    header.m_blackElo = ReadI16(stream);
    header.m_eco = FormatEcoCode(ReadRawU16(stream));
    // The byte is taken as signed, so a stored 0xFF reaches GameResultFromNumber as -1.
    header.SetResult(GameResultFromNumber(static_cast<int8_t>(ReadU8(stream))));
    stream.Seek(2, SeekFrom::Current);
    header.m_date = UnpackDate(ReadRaw32(stream));
    header.m_extraValue = ReadI16(stream);
    header.m_round[0] = static_cast<int32_t>(ReadU8(stream));
    header.m_round[1] = static_cast<int32_t>(ReadU8(stream));
    // The stream has no third number; clearing it keeps a reused header from showing one that
    // belongs to another game.
    header.m_round[2] = 0;
    stream.Seek(8, SeekFrom::Current);
    ReadTeamBlock(stream, header.m_whiteTeam, header.m_blackTeam);
}

} // namespace talvorn
