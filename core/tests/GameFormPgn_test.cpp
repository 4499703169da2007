// A game read back from the binary game form writes the same PGN text as
// the game that was written.

#include "core/binary/GameForm.h"
#include "core/pgn/PgnGame.h"
#include "core/tests/GameFormTestGame.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn {

TEST(GameFormPgn, ReadBackGameWritesTheSamePgn)
{
    CGame game{CPosition(std::wstring_view(kRichGameStart))};
    BuildRichGame(game);
    CMemFile file;
    WriteGameForm(file, game);
    file.SeekToBegin();
    CGame read;
    ASSERT_TRUE(ReadGameForm(file, read));

    const std::wstring pgn = WritePgnGame(game);
    EXPECT_EQ(WritePgnGame(read), pgn);
    // The text carries what the comparison is about.
    for (const wchar_t* part : {L"[FEN ", L"[%emt", L"[%eval", L"[%csl", L"[%cal", L"[%tqu", L"Take", L"[%tch",
                                L"Deepest", L"Now castling", L"Rossi, Anna", L"(7.h3"})
        EXPECT_NE(pgn.find(part), std::wstring::npos) << part;
}

} // namespace talvorn
