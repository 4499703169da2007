#pragma once
// The base of the native database's files: a CFileBase that can also work on
// a stream its caller keeps open (memory files in tests and fuzzing), and that
// reports damage as the file exception naming the file.

#include "core/util/FileBase.h"
#include "databases/native/AppendBufferedFile.h"
#include "databases/native/DamagedFileException.h"
#include "databases/native/MirroredFile.h"
#include "databases/native/OverlayFile.h"
#include "platform/Exception.h"
#include "platform/WriteUndoLog.h"

#include <memory>
#include <string>

namespace talvorn {

class CStreamFileBase : public CFileBase {
public:
    ~CStreamFileBase() override { CStreamFileBase::Close(); }

    // Runs InitNew for a new stream, Load otherwise; name is the file name
    // given in errors.
    void OpenStream(CFile& stream, bool isNew, const std::wstring& name)
    {
        m_pFile = &stream;
        m_path = name;
        if (isNew)
            InitNew();
        else
            Load();
    }

    CFile& Stream() { return *m_pFile; }

    // After Open: serves reads from a copy in memory, writes through to the
    // file. Meant for small files that are read often.
    void MirrorInMemory()
    {
        if (!m_file.IsOpen()) return;
        m_mirror = std::make_unique<CMirroredFile>(m_file);
        m_pFile = m_mirror.get();
    }

    // After Open: every write from now on is kept in memory over the file
    // as it is (COverlayFile) and never reaches the file, until Close. For
    // a reader who may not write the file but applies a writer's journal.
    void KeepWritesInMemory()
    {
        if (!m_file.IsOpen() || m_overlay != nullptr) return;
        m_overlay = std::make_unique<COverlayFile>(*m_pFile);
        m_pFile = m_overlay.get();
    }

    // With a mirror: holds writes in memory until SetWriteBack(false), which
    // writes them. Without one it does nothing.
    void SetWriteBack(bool on)
    {
        if (m_mirror != nullptr && m_pFile == m_mirror.get()) m_mirror->SetWriteBack(on);
    }

    // After Open, for a file without a mirror: gathers writes at the file's
    // end into large runs (CAppendBufferedFile) until BufferAppends(false),
    // which writes them.
    void BufferAppends(bool on)
    {
        if (on && m_buffer == nullptr && m_mirror == nullptr && m_file.IsOpen()) {
            m_buffer = std::make_unique<CAppendBufferedFile>(m_file);
            m_pFile = m_buffer.get();
        } else if (!on && m_buffer != nullptr) {
            m_pFile = &m_file;
            std::unique_ptr<CAppendBufferedFile> buffer = std::move(m_buffer);
            buffer->WritePending();
        }
    }

    // Puts what was written to the file (held back writes excepted) on the
    // device, when anything was.
    void FlushChanges()
    {
        if (m_file.IsOpen() && m_file.HasUnflushedChanges()) m_file.Flush();
    }

    // Tells the log of every write that reaches the file from here on, held
    // back ones included, until the file closes (see CWriteUndoLog).
    void SetUndoLog(CWriteUndoLog* log) { m_file.SetUndoLog(log); }

    // Writes what is held back before the file closes.
    void Close() override
    {
        if (m_buffer != nullptr) {
            try {
                BufferAppends(false);
            } catch (const CFileException&) {
                // Close swallows errors as the base does.
            }
        }
        if (m_mirror != nullptr && m_pFile == m_mirror.get() && m_file.IsOpen()) {
            try {
                m_mirror->SetWriteBack(false);
            } catch (const CFileException&) {
                // Close swallows errors as the base does.
            }
        }
        m_overlay.reset();
        m_mirror.reset();
        m_pFile = &m_file;
        CFileBase::Close();
    }
    // The file's contents make no sense: CFileException (invalidFile) that
    // names the file and what is wrong with it.
    [[noreturn]] void ThrowDamaged(const wchar_t* reason) const { throw CDamagedFileException(m_path, reason); }

private:
    std::unique_ptr<CMirroredFile> m_mirror;
    std::unique_ptr<COverlayFile> m_overlay;
    std::unique_ptr<CAppendBufferedFile> m_buffer;
};

} // namespace talvorn
