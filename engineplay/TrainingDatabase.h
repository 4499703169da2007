#pragma once
// A database of training problems served in turn. The number of the next
// problem is kept in a progress file beside the database (its path with the
// extension "trn"); when the database's folder is not writable the progress
// file goes to the writable data folder, named after the database's path.
// The progress file is replaced whole, so a crash keeps the old number.

#include "databases/FileFormats.h"
#include "databases/GameDatabase.h"

#include <memory>
#include <string>

namespace talvorn {

class CGame;

class CTrainingDatabase {
public:
    explicit CTrainingDatabase(CDatabaseOpenContext context = {}) : m_context(std::move(context)) { }

    // Opens the database, replacing the previous one; false when it cannot
    // be opened. The next problem is the one the progress file names, 0 when
    // it is missing, damaged or negative.
    bool Open(const std::wstring& path);
    // Reads the next problem (wrapping after the last game) and advances;
    // a game without training questions gets them from its main line.
    // Without a database or games `game` becomes an empty game. An error of
    // the database passes on; the next call offers the problem after it.
    void LoadNextProblem(CGame& game);
    // False when the progress file could not be written.
    bool SaveProgress();
    void Close();

    std::wstring GetProgressPath() const;
    int GetNextIndex() const { return m_index; }

private:
    CDatabaseOpenContext m_context;
    std::unique_ptr<CGameDatabase> m_database;
    std::wstring m_path;
    int m_index = 0;
};

} // namespace talvorn
