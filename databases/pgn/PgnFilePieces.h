#pragma once
// Reads a PGN file as a stream of pieces that each hold whole games, so that
// an import can parse pieces on several threads while holding only a few of
// them in memory. A piece ends where a game starts (the game start rule of
// CGameStartScanner) once it holds at least the piece size, or at the end of
// the file. UTF-16 files are not cut: they come as one piece.

#include "databases/pgn/GameStartScanner.h"
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CPgnFilePieces {
public:
    // Raises CFileException when the file can't be opened.
    explicit CPgnFilePieces(const std::wstring& path, size_t pieceBytes = size_t{1} << 16);

    // The next piece; false when the file is read to its end.
    bool Next(std::string& piece);

private:
    // Reads the next block of the file behind the buffer; false at the end.
    bool Fill();

    CFile m_file;
    size_t m_pieceBytes;
    std::string m_buffer;        // bytes read and not yet handed out
    uint64_t m_bufferOffset = 0; // file offset of m_buffer[0]
    CGameStartScanner m_scanner{1, false, 0};
    std::vector<uint64_t> m_starts; // game starts found after m_bufferOffset
    bool m_first = true;
    bool m_whole = false;
    bool m_end = false;
};

} // namespace talvorn
