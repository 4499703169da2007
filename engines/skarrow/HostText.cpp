/*
 * Reads the host's position, move and number texts leniently: a malformed part is skipped or ends
 * the read, and no error is returned. Both position and moves number squares file first, file * 8
 * + rank, so a1 is 0, a2 is 1 and b1 is 8. A null text gives an empty list, a cleared position or
 * 0.
 */
#include "engines/skarrow/HostText.h"

#include <algorithm>
#include <cstring>

namespace skarrow {

std::vector<EngMove> ReadHostMoves(const char* text)
{
    std::vector<EngMove> moves;
    if (!text) return moves;
    const char* p = text;
    auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
    auto isRank = [](char c) { return c >= '1' && c <= '8'; };
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p) break;
        // Each test stops at the terminator, so a short text is never read past.
        if (!isFile(p[0]) || !isRank(p[1]) || !isFile(p[2]) || !isRank(p[3])) break;
        EngMove move{};
        // e2e4 gives from 4 * 8 + 1 = 33 and to 4 * 8 + 3 = 35.
        move.from = static_cast<uint8_t>((p[0] - 'a') * 8 + (p[1] - '1'));
        move.to = static_cast<uint8_t>((p[2] - 'a') * 8 + (p[3] - '1'));
        p += 4;
        if (*p && *p != ' ') {
            static const char kPromotions[] = "qnbr";
            const char* found = std::strchr(kPromotions, *p);
            if (!found) break;
            // The codes run q 2, n 3, b 4, r 5, the same numbers the white pieces get in
            // ReadHostPosition.
            move.promotion = static_cast<uint8_t>(2 + (found - kPromotions));
            ++p;
            if (*p && *p != ' ') break;
        }
        moves.push_back(move);
    }
    return moves;
}

void ReadHostPosition(const char* text, EngThinkRecord& think)
{
    std::memset(think.board, 0, sizeof(think.board));
    think.side = 0;
    think.castling = 0;
    think.enPassantFile = 0;
    if (!text) return;
    static const char kPieces[] = " KQNBRP  kqnbrp";
    const char* p = text;
    int rank = 7, file = 0;
    for (; *p && *p != ' '; ++p) {
        if (*p >= '1' && *p <= '9') {
            file += *p - '0';
        } else if (*p == '/') {
            --rank;
            file = 0;
        } else {
            const char* found = std::strchr(kPieces, *p);
            // An unknown letter leaves an empty square but still advances the file; squares off
            // the board are dropped.
            if (file >= 0 && file < 8 && rank >= 0 && rank < 8)
                think.board[file * 8 + rank] = static_cast<uint8_t>(found && *p != ' ' ? found - kPieces : 0);
            ++file;
        }
        file = std::min(file, 64);
    }
    while (*p == ' ')
        ++p;
    // In the record White is 0; another letter than w means Black, and a missing field leaves 0.
    if (*p) think.side = *p++ == 'w' ? 0 : 1;
    while (*p == ' ')
        ++p;
    int castling = 0;
    // KQkq gives 2 + 1 + 8 + 4 = 15; a dash adds nothing.
    for (; *p && *p != ' '; ++p)
        castling |= *p == 'K' ? 2 : *p == 'Q' ? 1 : *p == 'k' ? 8 : *p == 'q' ? 4 : 0;
    think.castling = static_cast<uint8_t>(castling);
    while (*p == ' ')
        ++p;
    if (*p >= 'a' && *p <= 'h') think.enPassantFile = static_cast<uint8_t>(*p - 'a' + 1);
}

long long ReadDecimal(const char16_t* text)
{
    if (!text) return 0;
    while (*text == u' ')
        ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
    long long value = 0;
    // Clamping after each digit bounds the next product by 10 * 2^40 + 9, well within 64 bits.
    for (; *text >= u'0' && *text <= u'9'; ++text)
        value = std::min<long long>(value * 10 + (*text - u'0'), 1LL << 40);
    return negative ? -value : value;
}

} // namespace skarrow
