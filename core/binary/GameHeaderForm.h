#pragma once
// The binary form of a game header (little-endian): player names split into
// last and first name, the event record, reserved fields, ratings, ECO code,
// result, date, extra value, round and subround, and a sized block with the
// two team records. The form does not carry the time control, the clocks,
// the medals, the extra tags, the result reason, the deleted flag, the
// event's complete flag or the third round number.

#include "core/chess/GameHeader.h"

#include <string>

namespace talvorn {

class CFile;

void WritePlayerName(CFile& stream, const std::wstring& name);
// "Last, First", or the last name alone when the first name is empty.
std::wstring ReadPlayerName(CFile& stream);

// Site, event name, packed event date, tournament type, extra word,
// category, extra byte, rounds.
void WriteEventInfo(CFile& stream, const CGameEventInfo& event);
void ReadEventInfo(CFile& stream, CGameEventInfo& event);

// Sized block of the White and the Black team record (name, edition, season
// flag, year, nation). Reading takes each record only while the block has
// bytes left and ends at the block end.
void WriteTeamBlock(CFile& stream, const CGameTeamInfo& white, const CGameTeamInfo& black);
void ReadTeamBlock(CFile& stream, CGameTeamInfo& white, CGameTeamInfo& black);

void WriteGameHeader(CFile& stream, const CGameHeader& header);
// Reads the fields the form carries; the third round number becomes 0 and
// the fields the form does not carry keep their values.
void ReadGameHeader(CFile& stream, CGameHeader& header);

} // namespace talvorn
