#pragma once
// Reads a PGN file as a stream of pieces that each hold whole games, so that
// an import can parse pieces on several threads while holding only a few of
// them in memory. A piece ends where a game starts (the game start rule of
// CGameStartScanner, the one the PGN database's index follows) once it holds
// at least the piece size, or at the end of the file. A stretch without a
// game start is held only up to the longest text a game can have: its first
// part becomes a piece of its own and the rest, up to the next game start, is
// skipped and counted.

#include "databases/pgn/GameStartScanner.h"
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CPgnFilePieces {
public:
    // The longest text read as one game: longer than any game a database
    // keeps (a game record holds less than 16 MiB).
    static constexpr size_t kLongestGameText = size_t{16} << 20;

    // Raises CFileException when the file can't be opened. Reads the file
    // through once to decide its code page (TextEncoding.h).
    explicit CPgnFilePieces(const std::wstring& path, size_t pieceBytes = size_t{1} << 16,
                            size_t longestGameText = kLongestGameText);

    // The next piece; false when the file is read to its end. Pieces after
    // the first carry no byte-order mark: read them in GetCodePage().
    bool Next(std::string& piece);

    // The code page the whole file is read in.
    unsigned GetCodePage() const { return m_codePage; }
    // Stretches longer than the longest game text that were cut so far.
    int GetCutStretches() const { return m_cutStretches; }

private:
    // Reads the next block of the file behind the buffer; false at the end.
    bool Fill();

    CFile m_file;
    size_t m_pieceBytes;
    size_t m_longest;
    unsigned m_codePage = 0;
    std::string m_buffer;        // bytes read and not yet handed out
    uint64_t m_bufferOffset = 0; // file offset of m_buffer[0]
    CGameStartScanner m_scanner;
    std::vector<uint64_t> m_starts; // game starts found after m_bufferOffset
    bool m_skipping = false;        // dropping the rest of a cut stretch
    int m_cutStretches = 0;
    bool m_end = false;
};

} // namespace talvorn
