// booktool BOOKFILE "<FEN>"
//
// Opens an opening book through the book format registry ("bin" Polyglot,
// "tbk" and "obk" single-file books, "vtg" tree-format books) and prints the
// book moves of the position, most played first where the book weighs or
// counts them (else in the order the book lists them), one per line:
// the move in coordinate form (e2e4, e7e8q, castling as the king's two-square
// move), its weight (Polyglot), the games of the position it leads to
// (tree-format) or "-" where the format stores neither, and its class
// (0 good, 1 interesting, 2 dubious, 3 bad; the tree-format book stores 0-7).
//
// Exit codes: 0 listed (possibly nothing), 1 the book cannot be used,
// 2 bad arguments (a position that cannot arise in a game among them).

#include "databases/FileFormats.h"
#include "databases/books/MoveTreeBook.h"
#include "databases/books/PagedPositionBook.h"
#include "databases/books/PolyglotBook.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

namespace {

std::string SquareText(int square)
{
    return {static_cast<char>('a' + square / 8), static_cast<char>('1' + square % 8)};
}

std::string MoveText(const ChessMove& move)
{
    static const char kLetters[8] = {0, 'k', 'q', 'n', 'b', 'r', 'p', 0};
    std::string text = SquareText(move.from) + SquareText(move.to);
    if (move.promotion) text += kLetters[move.promotion & 7];
    return text;
}

const char* StateText(BookFileState state) { return state == BookFileState::Damaged ? "damaged" : "unreadable"; }

} // namespace

} // namespace talvorn

using namespace talvorn;

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("booktool");
    constexpr char kUsage[] = "usage: booktool BOOKFILE \"<FEN>\"\n";
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "booktool", kUsage, {}, line)) return *end;
    if (line.operands.size() != 2) return PrintUsage(kUsage);
    const std::string bookPath = line.operands[0];
    CPosition position;
    if (!position.ReadFEN(Utf8ToWide(line.operands[1]))) {
        std::fprintf(stderr, "booktool: cannot read the FEN text\n");
        return 2;
    }
    if (!position.IsValidSetup()) {
        std::fprintf(stderr, "booktool: the position cannot arise in a game\n");
        return 2;
    }
    RegisterFileFormats();
    try {
        std::unique_ptr<COpeningBook> opened = OpenOpeningBook(Utf8ToWide(bookPath));
        if (auto* book = dynamic_cast<CPolyglotBook*>(opened.get())) {
            if (book->GetFileState() != BookFileState::Ready) {
                std::fprintf(stderr, "booktool: %s: the book is %s\n", bookPath.c_str(),
                             StateText(book->GetFileState()));
                return 1;
            }
            PolyglotEntry entries[kBookMoveCapacity];
            PolyglotEntry* end = book->GetEntries(position, entries);
            BookMoveEntry listed[kBookMoveCapacity];
            book->GetMoves(position.GetSetup(), listed);
            std::vector<size_t> order(static_cast<size_t>(end - entries));
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return entries[a].m_weight > entries[b].m_weight; });
            for (const size_t i : order)
                std::printf("%s %u %d\n", MoveText(DecodePolyglotMove(position, entries[i].m_move)).c_str(),
                            static_cast<unsigned>(entries[i].m_weight), static_cast<int>(listed[i].m_class));
            return 0;
        }
        if (auto* book = dynamic_cast<CPagedPositionBook*>(opened.get())) {
            if (book->GetFileState() != BookFileState::Ready) {
                std::fprintf(stderr, "booktool: %s: the book is %s\n", bookPath.c_str(),
                             StateText(book->GetFileState()));
                return 1;
            }
            std::vector<PagedBookMove> moves;
            std::vector<CBookStatistics> statistics;
            book->LookUpWithMoveStatistics(position.GetSetup(), nullptr, moves, statistics);
            // Most played first, as a Polyglot book lists its moves.
            std::vector<size_t> order(moves.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return statistics[a].m_allGames > statistics[b].m_allGames; });
            for (const size_t i : order)
                std::printf("%s %d %d\n", MoveText(moves[i].m_node.GetMove()).c_str(), statistics[i].m_allGames,
                            moves[i].m_class);
            return 0;
        }
        if (auto* book = dynamic_cast<CMoveTreeBook*>(opened.get())) {
            if (book->GetFileState() != BookFileState::Ready) {
                std::fprintf(stderr, "booktool: %s: the book is %s\n", bookPath.c_str(),
                             StateText(book->GetFileState()));
                return 1;
            }
            for (const BookMoveEntry& entry : book->ListMoves(position.GetSetup()))
                std::printf("%s - %d\n", MoveText(entry.GetMove()).c_str(), static_cast<int>(entry.m_class));
            return 0;
        }
    } catch (const CException& error) {
        // A file error names its file itself.
        const std::string message = WideToUtf8(error.GetMessageText());
        if (message.starts_with(bookPath))
            std::fprintf(stderr, "booktool: %s\n", message.c_str());
        else
            std::fprintf(stderr, "booktool: %s: %s\n", bookPath.c_str(), message.c_str());
        return 1;
    }
    std::fprintf(stderr, "booktool: %s: no reader for the extension\n", bookPath.c_str());
    return 2;
}
