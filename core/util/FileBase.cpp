#include "core/util/FileBase.h"

#include "core/util/PathHelpers.h"
#include "platform/Exception.h"
#include "platform/FileStatus.h"
#include "platform/SideFile.h"

#include <cerrno>

namespace talvorn {

CFileBase::CFileBase() : m_pFile(&m_file) { }

CFileBase::~CFileBase() { CFileBase::Close(); }

void CFileBase::Close()
{
    try {
        if (m_file.IsOpen()) m_file.Close();
    } catch (...) {
        // A failing close leaves nothing to repair: the descriptor is gone.
    }
}

void CFileBase::Open(const std::wstring& path, bool create, bool readOnly)
{
    const std::wstring native = NativePath(path);
    // Every writer shares the file and nothing is truncated. Writes go through
    // the system's cache (each write reaching the device before it returns
    // would make record-by-record updates unbearably slow); Close and the
    // range operations flush.
    unsigned flags = CFile::shareDenyNone;
    bool isNew = false;
    bool openReadOnly = readOnly;
    if (readOnly) {
        flags |= CFile::modeRead;
        if (create) flags |= CFile::modeCreate | CFile::modeNoTruncate;
    } else {
        FileStatus status;
        int error = 0;
        if (GetFileStatus(native, status, &error)) {
            openReadOnly = !status.writable;
            flags |= openReadOnly ? CFile::modeRead : CFile::modeReadWrite;
        } else if (create) {
            flags |= CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate;
            isNew = true;
        } else {
            CFileException::ThrowErrno(error, path);
        }
    }
    // A file opened to be written is never reached through a symbolic
    // link: in a folder other users may write, one may stand where the
    // file was, leading to a file of this user's.
    if (!openReadOnly) flags |= CFile::modeNoFollow;
    CFileBase::Close();
    int error = 0;
    if (!m_file.TryOpen(native, flags, &error)) {
        if (error == ELOOP) throw CSideFileRefusedException(native, CSideFileRefusedException::Reason::SymbolicLink);
        CFileException::ThrowErrno(error, path);
    }
    Opened(path, openReadOnly, isNew);
}

void CFileBase::OpenBeside(const std::wstring& path, const std::wstring& database, bool fresh)
{
    const std::wstring native = NativePath(path);
    const std::wstring nativeDatabase = NativePath(database);
    CFileBase::Close();
    // A file made here is written through the descriptor made, never
    // opened again by its name, which another user may fill meanwhile.
    int made = -1;
    bool isNew = true;
    if (fresh)
        CreateFreshSideFile(native, nativeDatabase, &made);
    else
        isNew = CreateSideFileExclusively(native, nativeDatabase, &made);
    const unsigned flags = CFile::shareDenyNone | CFile::modeReadWrite;
    int error = 0;
    bool readOnly = false;
    if (made >= 0) {
        m_file.Attach(made, native);
    } else if (!OpenSideFile(m_file, native, nativeDatabase, flags, &error)) {
        readOnly = error == EACCES || error == EPERM || error == EROFS;
        if (!readOnly || !OpenSideFile(m_file, native, nativeDatabase, CFile::shareDenyNone | CFile::modeRead, &error))
            CFileException::ThrowErrno(error, path);
    }
    Opened(path, readOnly, isNew);
}

void CFileBase::Opened(const std::wstring& path, bool readOnly, bool isNew)
{
    m_path = path;
    m_readOnly = readOnly;
    m_pFile = &m_file;
    if (isNew)
        InitNew();
    else
        Load();
}

} // namespace talvorn
