// The position setup without its windows: taps, castling boxes, en passant,
// the commands and the checks on OK.
#include "views/PosEditorModel.h"

#include "core/tests/SetupPositionCases.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

namespace pos_editor_model_test {

using namespace talvorn;

namespace {

// Numbers squares file by file, as the board array does: a1 is 0, a2 is 1, b1 is 8, and d4 is 3 *
// 8 + 3 = 27. Expects a lower-case file letter and a rank digit, without checking them.
int Square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

PositionSetup FromFen(const wchar_t* fen) { return CPosition(fen).GetSetup(); }

// The way back from FromFen. Writing a record as FEN lets one comparison cover placement, side,
// castling, en passant and both counters.
std::wstring Fen(const PositionSetup& setup) { return CPosition(setup).WriteFEN(); }

// Holds at most one position. PastePosition calls done before it returns, with an empty optional
// if nothing has been copied.
class FakeClipboard : public IPositionClipboard {
public:
    void CopyPosition(const CPosition& position) override { m_held = position; }
    bool HasPosition() const override { return m_held.has_value(); }
    void PastePosition(std::function<void(std::optional<CPosition>)> done) override { done(m_held); }
    std::optional<CPosition> m_held;
};

// A tap clears a square only if it holds exactly the selected piece, colour included. The start
// has a black queen on d8, so tapping it with the white queen replaces it.
TEST(PosEditorModel, TappingTheSelectedPieceTogglesItAndTheEraserEmpties)
{
    CPosEditorModel model;
    model.SelectPiece(kQueen);
    model.Tap(Square("d4"));
    EXPECT_EQ(model.Setup().board[Square("d4")], kQueen);
    model.Tap(Square("d4"));
    EXPECT_EQ(model.Setup().board[Square("d4")], 0);
    model.Tap(Square("d4"));
    EXPECT_EQ(model.Setup().board[Square("d4")], kQueen);
    // Another piece is replaced, not removed.
    model.Tap(Square("d8"));
    EXPECT_EQ(model.Setup().board[Square("d8")], kQueen);
    model.SelectPiece(0);
    model.Tap(Square("e1"));
    EXPECT_EQ(model.Setup().board[Square("e1")], 0);
    model.Tap(Square("e4")); // an empty square stays empty
    EXPECT_EQ(model.Setup().board[Square("e4")], 0);
}

// Two values are followed: GetCastlingEnabled says which boxes the placement allows,
// Setup().castling which rights are set. Removing a piece lowers both, while putting it back
// restores only the first.
TEST(PosEditorModel, CastlingBoxesFollowThePlacementAndARightOnceLostStaysOff)
{
    CPosEditorModel model;
    EXPECT_EQ(model.GetCastlingEnabled(), kAllCastling);
    model.SelectPiece(0);
    model.Tap(Square("h1"));
    EXPECT_EQ(model.Setup().castling, kAllCastling & ~kWhiteKingSide);
    EXPECT_EQ(model.GetCastlingEnabled(), kAllCastling & ~kWhiteKingSide);
    model.SelectPiece(kRook);
    model.Tap(Square("h1"));
    EXPECT_EQ(model.GetCastlingEnabled(), kAllCastling) << "the box may be ticked again";
    EXPECT_EQ(model.Setup().castling, kAllCastling & ~kWhiteKingSide) << "but the right stays off";
    // The black king gone: both black boxes.
    model.SelectPiece(0);
    model.Tap(Square("e8"));
    EXPECT_EQ(model.GetCastlingEnabled(), kWhiteKingSide | kWhiteQueenSide);
    // White's king side was lost with the rook on h1 and both black rights with the king, which
    // leaves the white queen side alone.
    EXPECT_EQ(model.Setup().castling, kWhiteQueenSide);
}

TEST(PosEditorModel, EnPassantIsOfferedOnlyBesideAPawnThatMayTake)
{
    // Black has just played e7-e5 beside a white pawn on d5.
    CPosEditorModel model(FromFen(L"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 2"));
    EXPECT_EQ(model.GetEnPassantItems(), (std::vector<std::wstring>{L"-", L"e"}));
    // An index into the items, where 0 is "-" and 1 is the e-file.
    EXPECT_EQ(model.GetEnPassantSelection(), 1);
    // Black to move: nothing (the white pawn on d5 is not on its fourth rank).
    model.SetWhiteToMove(false);
    EXPECT_EQ(model.GetEnPassantItems(), std::vector<std::wstring>{L"-"});
    EXPECT_EQ(model.GetEnPassantSelection(), 0);
    CPosEditorModel without(FromFen(L"4k3/8/8/4p3/8/8/8/4K3 w - - 0 2"));
    // The same black pawn on e5, but no white pawn beside it that could take, so the file is not
    // offered.
    EXPECT_EQ(without.GetEnPassantItems(), std::vector<std::wstring>{L"-"});
}

// The start is symmetrical, so its placement survives the swap and only the side to move changes.
TEST(PosEditorModel, WhiteBlackOfTheStartIsTheStartWithBlackToMove)
{
    CPosEditorModel model;
    model.SwapColours();
    EXPECT_EQ(Fen(model.Setup()), L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    // An uneven position: ranks mirrored and colours exchanged, en passant kept.
    CPosEditorModel uneven(FromFen(L"4k3/8/8/3Pp3/8/8/8/R3K3 w Q e6 0 7"));
    // Rank r becomes 9 - r and files stay: the rook goes from a1 to a8, the pawn from d5 to d4. As
    // the e-file is unchanged, the en-passant file remains 4, now for a white pawn on e4 beside a
    // black one on d4.
    uneven.SwapColours();
    const PositionSetup& swapped = uneven.Setup();
    EXPECT_EQ(swapped.board[Square("a8")], kRook | kBlack);
    EXPECT_EQ(swapped.board[Square("e8")], kKing | kBlack);
    EXPECT_EQ(swapped.board[Square("e1")], kKing);
    EXPECT_EQ(swapped.board[Square("d4")], kPawn | kBlack);
    EXPECT_EQ(swapped.board[Square("e4")], kPawn);
    EXPECT_EQ(swapped.castling, kBlackQueenSide);
    EXPECT_EQ(swapped.sideToMove, 1);
    EXPECT_EQ(swapped.enPassantFile, 4);
    EXPECT_EQ(swapped.moveNumber, 7);
}

// Writes all 16 values straight into the record, past the rules that Tap applies. The start
// placement allows every right before and after the swap, so none is dropped on the way.
TEST(PosEditorModel, WhiteBlackMapsEveryCastlingValueToTheOtherColour)
{
    for (int rights = 0; rights < 16; ++rights) {
        CPosEditorModel model;
        model.Setup().castling = rights;
        model.SwapColours();
        // Exchanges the lower and upper pair of bits. For 6 (0110), 6 << 2 is 24, cut to 8 by the
        // mask, and 6 >> 2 is 1, which gives 9 (1001). Swapping 9 gives 6 again.
        const int expected = ((rights << 2) & 15) | ((rights >> 2) & 3);
        EXPECT_EQ(model.Setup().castling, expected) << rights;
        model.SwapColours();
        EXPECT_EQ(model.Setup().castling, rights) << "twice gives back " << rights;
    }
}

// Files run the other way: a becomes h, c becomes f and e becomes d. The king now stands on d1,
// off its castling square, so the right disappears and no box stays enabled.
TEST(PosEditorModel, KingQueenMirrorsTheFiles)
{
    CPosEditorModel model(FromFen(L"4k3/8/8/8/2P5/8/8/R3K3 w Q - 0 1"));
    model.MirrorFiles();
    EXPECT_EQ(Fen(model.Setup()), L"3k4/8/8/8/5P2/8/8/3K3R w - - 0 1");
    EXPECT_EQ(model.GetCastlingEnabled(), 0);
}

TEST(PosEditorModel, EmptyThenOkIsRefusedAsIllegal)
{
    CPosEditorModel model;
    model.Empty();
    for (uint8_t square : model.Setup().board)
        ASSERT_EQ(square, 0);
    EXPECT_EQ(model.Setup().castling, 0);
    EXPECT_EQ(model.Setup().moveNumber, 1);
    EXPECT_EQ(model.Setup().enPassantFile, kNoEnPassant);
    // The four values stand for the controls of the dialog: castling rights, whether White is to
    // move, the en-passant choice and the text of the move number. A board without kings is
    // refused although these are all in order.
    EXPECT_EQ(model.Accept({0, true, L"-", L"1"}), PosEditorVerdict::IllegalPosition);
    model.Reset();
    EXPECT_EQ(model.Accept({kAllCastling, true, L"-", L"1"}), PosEditorVerdict::Accepted);
}

// Runs a shared table of positions through OK. A case with a problem text must be refused with
// that very text, one without must be accepted.
TEST(PosEditorModel, OkRefusesAPositionThatCannotAriseWithItsReason)
{
    for (const auto& c : talvorn::testing::kSetupPositionCases) {
        SCOPED_TRACE(std::string(c.fen, c.fen + wcslen(c.fen)));
        const CPosition position(c.fen);
        CPosEditorModel model(position.GetSetup());
        // The boxes and the en-passant field as the FEN text has them,
        // rights the placement does not allow included.
        std::wistringstream fields(c.fen);
        // Splits the six FEN fields at the blanks. The plies are read only to get to the move
        // number behind them.
        std::wstring placement, side, castlingText, ep, plies, number;
        fields >> placement >> side >> castlingText >> ep >> plies >> number;
        int castling = 0;
        // Collects one bit per letter, and a "-" adds nothing. The rights come from the text
        // because CPosition may already have dropped those that the placement rules out.
        for (const wchar_t letter : castlingText)
            castling |= letter == L'K' ? kWhiteKingSide
                : letter == L'Q'       ? kWhiteQueenSide
                : letter == L'k'       ? kBlackKingSide
                : letter == L'q'       ? kBlackQueenSide
                                       : 0;
        // The en-passant control names only a file, so "e6" is cut to "e", while "-" stays as it
        // is.
        const PosEditorVerdict verdict = model.Accept({castling, side == L"w", ep.substr(0, 1), number});
        EXPECT_EQ(verdict, *c.problem ? PosEditorVerdict::IllegalPosition : PosEditorVerdict::Accepted);
        EXPECT_EQ(model.GetProblem(), c.problem);
        // Where the table gives it, this is the record the model must hold after OK, which can
        // differ from the FEN that went in.
        if (*c.taken) {
            EXPECT_EQ(Fen(model.Setup()), c.taken);
        }
    }
}

// The range is 1 to 300 with both ends included. Blanks around the number and leading zeros are
// accepted, while a sign or trailing letters are refused.
TEST(PosEditorModel, OkTakesTheControlsAndRefusesMoveNumbersOutsideTheRange)
{
    const struct {
        const wchar_t* text;
        bool accepted;
        int number;
    } cases[] = {{L"0", false, 0},    {L"301", false, 0},  {L"", false, 0},  {L"9999", false, 0},
                 {L"-5", false, 0},   {L"4x", false, 0},   {L" ", false, 0}, {L"1", true, 1},
                 {L"300", true, 300}, {L" 42 ", true, 42}, {L"007", true, 7}};
    for (const auto& c : cases) {
        // A new model for each case, so no case sees the number of an earlier one. It starts at 9,
        // which is no expected result, so 1, 300, 42 or 7 in the record must come from the text.
        CPosEditorModel model(FromFen(L"4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 9"));
        const PosEditorVerdict verdict = model.Accept({0, true, L"e", std::wstring(c.text)});
        EXPECT_EQ(verdict, c.accepted ? PosEditorVerdict::Accepted : PosEditorVerdict::MoveNumberOutOfRange)
            << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
        if (c.accepted) {
            EXPECT_EQ(model.Setup().moveNumber, c.number);
        }
    }
    // Without a shown move number field the record's number stays.
    CPosEditorModel model(FromFen(L"4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 9"));
    EXPECT_EQ(model.Accept({0, false, L"-", std::nullopt}), PosEditorVerdict::Accepted);
    EXPECT_EQ(model.Setup().moveNumber, 9);
    EXPECT_EQ(model.Setup().sideToMove, 1);
    EXPECT_EQ(model.Setup().enPassantFile, kNoEnPassant);
    // The FEN had no en-passant file, but the white pawn on d5 stands beside e5, so choosing "e"
    // is valid and stores file 4, counted from a as 0.
    EXPECT_EQ(model.Accept({0, true, L"e", std::nullopt}), PosEditorVerdict::Accepted);
    EXPECT_EQ(model.Setup().enPassantFile, 4);
}

TEST(PosEditorModel, PasteReplacesTheRecordAndCopyGivesThePosition)
{
    FakeClipboard clipboard;
    CPosEditorModel model;
    // An empty paste reports false and leaves the record as it was.
    EXPECT_FALSE(model.Paste(std::nullopt));
    EXPECT_EQ(Fen(model.Setup()), Fen(CPosEditorModel::StartSetup()));
    EXPECT_TRUE(model.Paste(CPosition(L"8/8/8/8/8/8/8/K1k5 b - - 3 40")));
    // The whole record is replaced, side to move and both counters (3 and 40) included, not just
    // the pieces.
    EXPECT_EQ(Fen(model.Setup()), L"8/8/8/8/8/8/8/K1k5 b - - 3 40");
    EXPECT_EQ(model.GetCastlingEnabled(), 0);
    model.Reset();
    model.Copy(clipboard);
    EXPECT_EQ(clipboard.m_held->WriteFEN(), Fen(CPosEditorModel::StartSetup()));
}

} // namespace

} // namespace pos_editor_model_test
