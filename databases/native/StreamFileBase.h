#pragma once
// The base of the native database's files: a CFileBase that can also work on
// a stream its caller keeps open (memory files in tests and fuzzing), and that
// reports damage as the file exception naming the file.

#include "core/util/FileBase.h"
#include "platform/Exception.h"

#include <string>

namespace talvorn {

class CStreamFileBase : public CFileBase {
public:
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

    // The file's contents make no sense: CFileException (invalidFile).
    [[noreturn]] void ThrowDamaged() const { throw CFileException(CFileException::invalidFile, 0, m_path); }
};

}  // namespace talvorn
