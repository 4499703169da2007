#pragma once
// Helpers of the book tests: positions from FEN and move text, coordinate
// move text, and files written from bytes.

#include "core/chess/Position.h"
#include "databases/books/OpeningBook.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace talvorn {

namespace booktest {

inline int SquareFromText(const char* text) { return (text[0] - 'a') * 8 + (text[1] - '1'); }

inline std::string SquareText(int square)
{
    return {static_cast<char>('a' + square / 8), static_cast<char>('1' + square % 8)};
}

// "e2e4", "e7e8q": promotion letter from the piece kind of the code.
inline std::string MoveText(const ChessMove& move)
{
    std::string text = SquareText(move.from) + SquareText(move.to);
    static const char kLetters[8] = {0, 'k', 'q', 'n', 'b', 'r', 'p', 0};
    if (move.promotion) text += kLetters[move.promotion & 7];
    return text;
}

inline std::vector<std::string> MoveTexts(const std::vector<BookMoveEntry>& entries)
{
    std::vector<std::string> texts;
    for (const BookMoveEntry& entry : entries)
        texts.push_back(MoveText(entry.GetMove()));
    return texts;
}

// Plays coordinate moves from a position; each must be legal.
inline CPosition Play(CPosition position, const std::vector<std::string>& moves)
{
    for (const std::string& text : moves) {
        std::vector<ChessMove> legal;
        position.GetLegalMoves(legal);
        bool found = false;
        for (const ChessMove& move : legal) {
            if (MoveText(move) == text || (text.size() == 4 && move.promotion && MoveText(move) == text + "q")) {
                CMoveUndo undo;
                position.MakeMove(move, undo);
                found = true;
                break;
            }
        }
        if (!found) throw std::runtime_error("illegal test move " + text);
    }
    return position;
}

inline CPosition FromFen(const wchar_t* fen)
{
    CPosition position;
    if (!position.ReadFEN(fen)) throw std::runtime_error("bad test FEN");
    return position;
}

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        m_folder = std::filesystem::temp_directory_path() /
            ("talvorn-books-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_folder);
        m_path = m_folder / name;
        std::ofstream out(m_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove_all(m_folder); }
    std::wstring Path() const { return m_path.wstring(); }
    std::filesystem::path Folder() const { return m_folder; }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
};

} // namespace booktest

} // namespace talvorn
