#include "databases/native/NativeGameDatabase.h"

#include "core/util/PathHelpers.h"
#include "databases/native/ImportIndexNote.h"
#include "platform/AtomicFile.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <filesystem>

namespace talvorn {

namespace {

// Opening again when a writer replaced the files while they were opened.
constexpr int kOpenAttempts = 3;

std::filesystem::file_time_type WriteTime(const std::wstring& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(WideToUtf8(NativePath(path))), error);
    return error ? std::filesystem::file_time_type::min() : time;
}

} // namespace

void CNativeGameDatabase::OpenPositionIndex()
{
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        ClosePositionIndex();
        try {
            m_positionKeys.Open(FindFamilyFile(m_path, L"rb0"));
            m_positionChains.Open(FindFamilyFile(m_path, L"rb1"), false, true);
            m_positionSlots.Open(FindFamilyFile(m_path, L"rb2"), false, true);
        } catch (const CFileException& error) {
            if (dynamic_cast<const CDamagedFileException*>(&error) != nullptr)
                Note(error.GetMessageText() + L"; position searches replay the games");
            ClosePositionIndex();
            return;
        }
        // A writer renames new files in one by one: the three files opened
        // must be the ones the names hold now, or they may not belong
        // together.
        const int descriptors[] = {m_positionKeys.Descriptor(), m_positionChains.GetFile().Descriptor(),
                                   m_positionSlots.GetFile().Descriptor()};
        const std::wstring paths[] = {m_positionKeys.GetPath(), m_positionChains.GetPath(), m_positionSlots.GetPath()};
        bool together = true;
        for (size_t i = 0; i < m_positionFiles.size(); ++i) {
            m_positionFiles[i] = FileIdentity::OfDescriptor(descriptors[i]);
            const std::optional<FileIdentity> named = FileIdentity::OfPath(NativePath(paths[i]));
            together = together && m_positionFiles[i] && named && named->SameFile(*m_positionFiles[i]);
        }
        if (together) break;
        if (attempt + 1 == kOpenAttempts) {
            ClosePositionIndex();
            return;
        }
    }
    // An index of this program's says how many games it lists, and which
    // state of the games' files it is current for: it is used while they
    // are still in that state, whatever the clock did since.
    const auto& stamp = m_positionKeys.GetStamp();
    m_positionIndexGames = stamp ? static_cast<int>(stamp->games) : GetGameCount();
    if (stamp && stamp->gameFiles != 0) {
        m_positionIndexCurrent = stamp->gameFiles == GameFilesStamp(m_headers.GetPath(), m_gameData.GetPath());
        return;
    }
    // Any other index is not kept in step with the games: one older than
    // the games' files may miss or misname games and is not used.
    const auto games = std::max(WriteTime(m_headers.GetPath()), WriteTime(m_gameData.GetPath()));
    m_positionIndexCurrent = true;
    for (const std::wstring& path : {m_positionKeys.GetPath(), m_positionChains.GetPath(), m_positionSlots.GetPath()})
        m_positionIndexCurrent = m_positionIndexCurrent && WriteTime(path) >= games;
}

void CNativeGameDatabase::NoteImportWithoutIndex()
{
    const std::optional<ImportIndexNote> note = ReadImportIndexNote(m_path);
    // A note of an import that never stored its games is stale (its repair
    // removes it), or the import is still at work.
    if (!note || GetGameCount() < note->gamesAfter) return;
    // The index's writer at work now is the step that follows the import,
    // not one that was cut short.
    try {
        const CFileWriteLock lock(FileBehindLink(FindFamilyFile(m_path, L"rb0")), std::chrono::milliseconds(0));
    } catch (const CFileBusyException&) {
        return;
    } catch (const CFileException&) {
        // No lock to be had here: the note is said as it stands.
    }
    const int games = note->gamesAfter - note->gamesBefore;
    Note(L"the import of " + std::to_wstring(games) + (games == 1 ? L" game" : L" games") + L" into " + m_path +
             L" finished before it was interrupted: all of them are stored (do not import them again); only the "
             L"position index was not brought up to date, and position searches replay them until the next import "
             L"or dbindex lists them",
         false);
}

void CNativeGameDatabase::ClosePositionIndex()
{
    m_positionKeys.Close();
    m_positionChains.Close();
    m_positionSlots.Close();
    m_positionIndexCurrent = false;
    m_positionIndexGames = 0;
    m_positionFiles.fill(std::nullopt);
}

bool CNativeGameDatabase::PositionIndexFilesUnchanged()
{
    const std::wstring paths[] = {m_positionKeys.GetPath(), m_positionChains.GetPath(), m_positionSlots.GetPath()};
    for (size_t i = 0; i < m_positionFiles.size(); ++i) {
        if (!m_positionFiles[i] || FileIdentity::OfPath(NativePath(paths[i])) != m_positionFiles[i]) return false;
    }
    return true;
}

bool CNativeGameDatabase::IsPositionIndexCurrent()
{
    if (!m_positionKeys.IsOpen()) return false;
    // Written since it was opened (an update in place, or new files): it is
    // read again, and judged again.
    if (!PositionIndexFilesUnchanged()) OpenPositionIndex();
    return m_positionIndexCurrent && m_positionKeys.IsOpen() && m_positionIndexGames == GetGameCount();
}

void CNativeGameDatabase::SearchPositionIndex(const CPosition& position, std::vector<int>& output)
{
    if (!m_positionKeys.IsOpen()) return;
    const size_t start = output.size();
    try {
        const int32_t value = m_positionKeys.Find(position);
        if (value >= 0)
            CCrossIndex::CollectCrossIndexGames({value / kSlotPairs}, kPositionPairOfValue[value % kSlotPairs], output,
                                                m_positionSlots, m_positionChains, nullptr, nullptr, {}, true);
    } catch (const CFileException& error) {
        output.resize(start);
        // Read while a writer changed it: no damage, the answer is left to
        // the replay.
        if (!PositionIndexFilesUnchanged()) return;
        // The games are replayed instead, now and for later searches.
        Note(error.GetMessageText() + L"; position searches replay the games");
        ClosePositionIndex();
        return;
    }
    if (!PositionIndexFilesUnchanged()) {
        output.resize(start);
        return;
    }
    // A foreign or damaged index may name games this database does not hold.
    const int count = GetGameCount();
    output.erase(std::remove_if(output.begin() + static_cast<std::ptrdiff_t>(start), output.end(),
                                [count](int number) { return number < 0 || number >= count; }),
                 output.end());
}

} // namespace talvorn
