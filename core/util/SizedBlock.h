#pragma once
// Scopes over sized blocks. A length-form block is a 4-byte length L in
// machine order followed by L bytes of content; a fixed-size block has no
// prefix, both sides know its size.
//
// The scopes close when they end, on the normal path and when an exception
// passes, so a reader always leaves the stream at the block end and a writer
// always leaves a finished length. Close() may also be called earlier; a
// closed scope does nothing more. An error while closing on the normal path
// propagates; while another exception is unwinding it is dropped.

#include "platform/File.h"

#include <cstdint>

namespace talvorn {

class CSizedBlockReader {
public:
    // Length form: remembers the position as the block start and reads L.
    explicit CSizedBlockReader(CFile& stream);
    // Fixed-size form: remembers the position and the size; reads nothing.
    CSizedBlockReader(CFile& stream, uint64_t size);
    ~CSizedBlockReader() noexcept(false);
    CSizedBlockReader(const CSizedBlockReader&) = delete;
    CSizedBlockReader& operator=(const CSizedBlockReader&) = delete;

    // Length form: seeks to start + 4 + L, forward or backward. Fixed-size
    // form: seeks forward to start + size when fewer bytes were read.
    void Close();

    // The content's length (L, or the fixed size) and where the content ends.
    uint64_t GetBlockLength() const { return m_blockLength; }
    uint64_t GetBlockEnd() const;
    // Content bytes between the stream's position and the block end.
    uint64_t GetBytesLeftInBlock() const;

private:
    uint64_t m_start;
    uint64_t m_blockLength;
    bool m_fixedSize;
    CFile& m_stream;
    bool m_closed = false;
    int m_uncaughtAtStart;
};

class CSizedBlockWriter {
public:
    // Length form: remembers the position and writes a placeholder length 0.
    explicit CSizedBlockWriter(CFile& stream);
    // Fixed-size form: remembers the position and the size; writes nothing.
    CSizedBlockWriter(CFile& stream, uint64_t size);
    ~CSizedBlockWriter() noexcept(false);
    CSizedBlockWriter(const CSizedBlockWriter&) = delete;
    CSizedBlockWriter& operator=(const CSizedBlockWriter&) = delete;

    // Length form: writes end - start - 4 at the start and returns to the end.
    // Fixed-size form: pads with zero bytes up to start + size.
    void Close();

private:
    uint64_t m_start;
    uint64_t m_fixedSize;
    bool m_isFixedSize;
    CFile& m_stream;
    bool m_closed = false;
    int m_uncaughtAtStart;
};

} // namespace talvorn
