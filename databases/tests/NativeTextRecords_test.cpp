#include "databases/native/NativeTextRecords.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/DamagedFileException.h"
#include "databases/native/NativeGameDatabase.h"
#include "platform/Utf8.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace talvorn;
using namespace nativetest;

namespace {

CDatabaseText MakeText(const std::wstring& title, const std::string& document)
{
    CDatabaseText text;
    text.m_title = title;
    text.m_document.assign(document.begin(), document.end());
    return text;
}

CGame MakeGame(const wchar_t* white, std::initializer_list<const char*> moves)
{
    CGame game;
    CGameHeader header;
    header.m_white = white;
    header.m_black = L"Black";
    game.SetHeader(header);
    Play(game, moves);
    return game;
}

void ExpectText(CNativeGameDatabase& database, int number, const CDatabaseText& expected)
{
    SCOPED_TRACE("record " + std::to_string(number));
    ASSERT_TRUE(database.IsTextRecord(number));
    std::wstring title;
    database.GetTextTitle(title, number);
    EXPECT_EQ(title, expected.m_title);
    CDatabaseText text;
    database.ReadText(text, number);
    EXPECT_EQ(text.m_title, expected.m_title);
    EXPECT_EQ(text.m_document, expected.m_document);
}

void ExpectGameWhite(CNativeGameDatabase& database, int number, const wchar_t* white)
{
    EXPECT_FALSE(database.IsTextRecord(number));
    CGame game;
    database.ReadGame(game, number);
    EXPECT_EQ(game.GetHeader().m_white, white);
}

uint64_t FileSize(const TempFolder& folder, const char* name)
{
    return std::filesystem::file_size(std::filesystem::path(folder.File(name)));
}

void PatchByte(const TempFolder& folder, const char* name, uint64_t offset, char value)
{
    std::fstream file(std::filesystem::path(folder.File(name)), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(value);
}

} // namespace

// Texts among games read back after reopening: a short one, one past the
// 16-bit lengths, and one with characters outside ASCII in its title (the
// system code page) and document (its bytes as given); the games around
// them keep their numbers.
TEST(NativeTextRecords, TextsAmongGamesReadBackAfterReopening)
{
    TempFolder folder;
    const std::wstring path = folder.File("texts.krh");
    const std::vector<CDatabaseText> texts = {
        MakeText(L"Welcome", "<html><body><p>Short.</p></body></html>"),
        MakeText(L"Long", "<html><body>" + std::string(100000, 'x') + "</body></html>"),
        MakeText(L"\u00C9tudes \u00E0 la fran\u00E7aise", "<html><body>\xC3\xA9t\xC3\xA9 \xE2\x99\x94</body></html>"),
    };
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        database.AppendGame(MakeGame(L"First", {"e2e4", "e7e5"}));
        EXPECT_EQ(database.AppendText(texts[0]), 1);
        database.AppendGame(MakeGame(L"Second", {"d2d4"}));
        EXPECT_EQ(database.AppendText(texts[1]), 3);
        EXPECT_EQ(database.AppendText(texts[2]), 4);
        ExpectText(database, 1, texts[0]);
    }
    CNativeGameDatabase database;
    database.Open(path, false, true);
    ASSERT_EQ(database.GetGameCount(), 5);
    ExpectGameWhite(database, 0, L"First");
    ExpectGameWhite(database, 2, L"Second");
    ExpectText(database, 1, texts[0]);
    ExpectText(database, 3, texts[1]);
    ExpectText(database, 4, texts[2]);
    CHeaderSearchMask query;
    query.m_white = L"LONG";
    auto found = database.FindText(query);
    ASSERT_EQ(found->GetCount(), 1);
    EXPECT_EQ(found->GetAt(0), 3);
    EXPECT_TRUE(database.TakeNotes().empty());
}

// A text stays readable when a game before it grows out of its slot and
// when compaction removes a game before it.
TEST(NativeTextRecords, TextFollowsGrownAndRemovedGames)
{
    TempFolder folder;
    const std::wstring path = folder.File("moves.krh");
    const CDatabaseText text = MakeText(L"Notes", "<html><body>notes</body></html>");
    CNativeGameDatabase database;
    database.Open(path, true, false);
    database.AppendGame(MakeGame(L"Gone", {"e2e4"}));
    database.AppendGame(MakeGame(L"Grows", {"e2e4"}));
    database.AppendText(text);
    database.AppendGame(MakeGame(L"Last", {"c2c4"}));
    CGame longer = MakeGame(L"Grows", {});
    for (int i = 0; i < 60; ++i)
        Play(longer, {"g1f3", "g8f6", "f3g1", "f6g8"});
    database.ReplaceGame(longer, 1);
    ExpectText(database, 2, text);
    database.DeleteGame(0);
    std::vector<int> removed;
    database.Compact(removed, nullptr);
    ASSERT_EQ(database.GetGameCount(), 3);
    ExpectGameWhite(database, 0, L"Grows");
    ExpectText(database, 1, text);
    ExpectGameWhite(database, 2, L"Last");
}

// A title the code page cannot hold is refused before anything is written.
TEST(NativeTextRecords, TitleOutsideTheCodePageIsRefused)
{
    TempFolder folder;
    CNativeGameDatabase database;
    database.Open(folder.File("refused.krh"), true, false);
    database.AppendGame(MakeGame(L"Kept", {"e2e4"}));
    const uint64_t dataLength = FileSize(folder, "refused.krg");
    EXPECT_THROW(database.AppendText(MakeText(L"\u0428\u0430\u0445\u043C\u0430\u0442\u044B", "<p>x</p>")),
                 CInvalidArgException);
    EXPECT_EQ(database.GetGameCount(), 1);
    EXPECT_EQ(FileSize(folder, "refused.krg"), dataLength);
}

// A text cut short at the end of the file, or whose stored length reaches
// past its slot into the next game's data, is refused as damage; the games
// stay readable.
TEST(NativeTextRecords, CutOrOverlongTextIsRefused)
{
    const CDatabaseText text = MakeText(L"Cut", "<html><body>" + std::string(300, 'y') + "</body></html>");
    // Head, title list (count, language, length, "Cut" and zero), then the
    // block's reserved byte, count and language before the body's length.
    constexpr uint64_t bodyLengthAt = kTaggedTextHeadSize + 2 + 2 + 2 + 4 + 1 + 2 + 2;
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut at the end" : "length past the slot");
        TempFolder folder;
        const std::wstring path = folder.File("cut.krh");
        uint64_t textOffset = 0;
        {
            CNativeGameDatabase database;
            database.Open(path, true, false);
            database.AppendGame(MakeGame(L"Before", {"e2e4"}));
            textOffset = FileSize(folder, "cut.krg");
            database.AppendText(text);
            if (!cut) {
                database.AppendGame(MakeGame(L"After", {"d2d4"}));
                database.AppendText(MakeText(L"Later", std::string(2000, 'z')));
            }
        }
        if (cut)
            std::filesystem::resize_file(std::filesystem::path(folder.File("cut.krg")), textOffset + 100);
        else
            PatchByte(folder, "cut.krg", textOffset + bodyLengthAt + 1, 0x02); // 326 becomes 582, within the file
        CNativeGameDatabase database;
        database.Open(path, false, true);
        CDatabaseText read;
        try {
            database.ReadText(read, 1);
            ADD_FAILURE() << "no error";
        } catch (const CDamagedFileException& error) {
            EXPECT_NE(error.GetMessageText().find(L"record 2 is cut short"), std::wstring::npos);
        }
        EXPECT_TRUE(read.m_document.empty());
        ExpectGameWhite(database, 0, L"Before");
        if (!cut) ExpectGameWhite(database, 2, L"After");
    }
}
