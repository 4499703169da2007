// Comments before and after moves keep their moves when a game is read,
// written and read again, also through the native game form: the places
// where a comment's owner is told only by what stands around it.

#include "core/binary/GameForm.h"
#include "core/chess/Game.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnReader.h"
#include "core/pgn/PgnWriter.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <string>

namespace talvorn {

namespace {

// The moves with each comment marked by the move that owns it: "<text>"
// stands before the move it is the comment before, "{text}" after the move
// it is the comment after; a move's variations follow in brackets.
void Owners(const CMoveLine& line, std::wstring& out)
{
    const CMoveTextFormatter formatter;
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        if (!out.empty() && out.back() != L'(') out += L' ';
        if (node.m_annotations.HasTextBefore()) out += L'<' + node.m_annotations.GetTextBefore() + L"> ";
        formatter.FormatMove(node, out);
        if (node.m_annotations.HasTextAfter()) out += L" {" + node.m_annotations.GetTextAfter() + L'}';
        for (int v = 0; v < node.GetVariationCount(); ++v) {
            out += L" (";
            Owners(*node.GetVariation(v), out);
            out += L')';
        }
    }
}

std::wstring Owners(const PgnGameParts& parts)
{
    std::wstring out;
    Owners(parts.mainLine, out);
    return out;
}

std::wstring MoveText(const PgnGameParts& parts)
{
    std::wstring text;
    WritePgnMoveText(text, parts.root, parts.mainLine, parts.start, parts.header.GetResult());
    return text;
}

struct CommentPlace {
    const char* place;
    const wchar_t* read;    // movetext as read
    const wchar_t* owners;  // what the reader makes of it (see Owners)
    const wchar_t* written; // what the writer makes of it; null: the text read
};

const CommentPlace kPlaces[] = {
    {"before a move after a variation", L"1.e4 e5 2.Nf3 (2.f4 exf4 3.Nf3 ){Now the knight:}2...Nc6 *\n\n",
     L"e4 e5 Nf3 (f4 exf4 Nf3) <Now the knight:> Nc6", nullptr},
    {"before a move after a nested variation",
     L"1.e4 e5 2.f4 (2.Nf3 Nc6 (2...d6 3.d4 ){Or:}3.Bb5 ){Accepted:}2...exf4 3.Nf3 *\n\n",
     L"e4 e5 f4 (Nf3 Nc6 (d6 d4) <Or:> Bb5) <Accepted:> exf4 Nf3", nullptr},
    {"after a move and before the next after a variation", L"1.e4 e5 2.Nf3 {Natural}(2.f4 exf4 ){Now:}2...Nc6 *\n\n",
     L"e4 e5 Nf3 {Natural} (f4 exf4) <Now:> Nc6", nullptr},
    {"at a variation's start", L"1.e4 e5 2.Nf3 ({The gambit:}2.f4 exf4 )2...Nc6 *\n\n",
     L"e4 e5 Nf3 (<The gambit:> f4 exf4) Nc6", nullptr},
    {"after the last move of the game and of a variation", L"1.e4 e5 2.Nf3 (2.f4 exf4 {Accepted})2...Nc6 {End}*\n\n",
     L"e4 e5 Nf3 (f4 exf4 {Accepted}) Nc6 {End}", nullptr},
    {"before a move between two variations", L"1.e4 e5 2.Nf3 (2.f4 ){Black:}2...Nc6 (2...d6 ){White:}3.Bb5 *\n\n",
     L"e4 e5 Nf3 (f4) <Black:> Nc6 (d6) <White:> Bb5", nullptr},
    // Forms other programs write: the comment keeps its move, and the
    // writer puts it where it writes such a comment.
    {"between two variations of one move", L"1.e4 e5 2.Nf3 (2.f4) {Black:} (2.d4) 2...Nc6 *\n\n",
     L"e4 e5 Nf3 (f4) (d4) <Black:> Nc6", L"1.e4 e5 2.Nf3 (2.f4 )(2.d4 ){Black:}2...Nc6 *\n\n"},
    {"several comments after a variation", L"1.e4 e5 2.Nf3 (2.f4) {Black} {develops:} 2...Nc6 *\n\n",
     L"e4 e5 Nf3 (f4) <Black develops:> Nc6", L"1.e4 e5 2.Nf3 (2.f4 ){Black develops:}2...Nc6 *\n\n"},
    {"after a variation at the end of a line", L"1.e4 e5 2.Nf3 Nc6 (2...d6 3.d4 (3.Bc4) {Sharp}) {End} *\n\n",
     L"e4 e5 Nf3 Nc6 {End} (d6 d4 {Sharp} (Bc4))", L"1.e4 e5 2.Nf3 Nc6 {End}(2...d6 3.d4 {Sharp}(3.Bc4 ))*\n\n"},
    {"after a variation whose next move cannot be played", L"1.e4 e5 2.Nf3 (2.f4) {Lost?} 2...Ke6 *\n\n",
     L"e4 e5 Nf3 {Lost?} (f4)", L"1.e4 e5 2.Nf3 {Lost?}(2.f4 )*\n\n"},
};

} // namespace

TEST(PgnCommentPlaces, EachCommentKeepsItsMoveThroughReadingAndWriting)
{
    for (const CommentPlace& c : kPlaces) {
        SCOPED_TRACE(c.place);
        PgnGameParts parts;
        ASSERT_TRUE(ParsePgnGameParts(c.read, parts));
        EXPECT_EQ(Owners(parts), c.owners);
        const std::wstring written = MoveText(parts);
        EXPECT_EQ(written, c.written ? c.written : c.read);

        // What we write reads back the same and writes the same again.
        PgnGameParts again;
        ASSERT_TRUE(ParsePgnGameParts(written, again));
        EXPECT_EQ(Owners(again), c.owners);
        EXPECT_EQ(MoveText(again), written);

        // A game stored in the native form keeps its comments' places.
        CGame game;
        ASSERT_TRUE(ParsePgnGame(written, &game));
        CMemFile file;
        WriteGameForm(file, game);
        file.SeekToBegin();
        CGame stored;
        ASSERT_TRUE(ReadGameForm(file, stored));
        std::wstring storedOwners;
        Owners(stored.GetMainLine(), storedOwners);
        EXPECT_EQ(storedOwners, c.owners);
        EXPECT_EQ(WritePgnGame(stored), WritePgnGame(game));
    }
}

} // namespace talvorn
