#pragma once
// The base of the program's data files: opens a file by fixed rules, then
// lets the subclass read the header of an existing file (Load) or write the
// header of a new one (InitNew).

#include "platform/File.h"

#include <string>

namespace talvorn {

class CFileBase {
public:
    CFileBase();
    virtual ~CFileBase();
    CFileBase(const CFileBase&) = delete;
    CFileBase& operator=(const CFileBase&) = delete;

    // Reads the header of an existing file.
    virtual void Load() { }
    // Writes the header of a newly created file.
    virtual void InitNew() { }
    // Closes the file; errors while closing are swallowed.
    virtual void Close();

    // With readOnly: opens for reading (creating a missing file empty when
    // create is set) and treats the file as existing. Otherwise an existing
    // file is opened for reading and writing, or for reading alone when it
    // can't be written; a missing file is created when create is set, else
    // the open fails. Then calls InitNew for a new file, Load otherwise.
    // Failures raise CFileException with the cause, errno and path. The path
    // may use "\" as stored data does. A file opened to be written is
    // never reached through a symbolic link (CSideFileRefusedException).
    void Open(const std::wstring& path, bool create, bool readOnly);
    // For a file beside the database at `database` (an index, a compacted
    // copy; see platform/SideFile.h): a missing file is made with
    // O_CREAT|O_EXCL|O_NOFOLLOW and shared like the database; one that stands
    // (refused when `fresh`: the caller removed it) is opened only when it is
    // no link and the writer's to write, for reading alone when it may not
    // be written. A refused name throws CSideFileRefusedException.
    void OpenBeside(const std::wstring& path, const std::wstring& database, bool fresh = false);

    bool IsOpen() const { return m_file.IsOpen(); }
    bool IsReadOnly() const { return m_readOnly; }
    const std::wstring& GetPath() const { return m_path; }
    CFile& GetFile() { return *m_pFile; }
    // The descriptor of the file opened, -1 when none is.
    int Descriptor() const { return m_file.Descriptor(); }

protected:
    CFile m_file;
    // Opened: the rest of opening a file, Load or InitNew.
    void Opened(const std::wstring& path, bool readOnly, bool isNew);
    // The file object in use: the embedded one once opened; a subclass may
    // point it at a file object of its own.
    CFile* m_pFile;
    std::wstring m_path;
    bool m_readOnly = false;
};

} // namespace talvorn
