/*
 * Serves the games of a database one after another as training problems and remembers the position
 * between runs. Open reads the saved number, LoadNextProblem wraps it into the range of games,
 * saves the following number and then reads the game. GetProgressPath picks the file for both
 * reading and saving, and depends on `m_path` being set.
 */
#include "engineplay/TrainingDatabase.h"

#include "core/binary/GameTraining.h"
#include "core/binary/TrainingQuestion.h"
#include "core/chess/Game.h"
#include "core/util/PathHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <cstdio>

namespace talvorn {

namespace {

// FNV-1a over the path's UTF-8 bytes: stable across runs and builds.
uint64_t PathHash(const std::wstring& path)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : WideToUtf8(path)) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The number is four bytes, lowest first, so 2C 01 00 00 gives 300. A file that is missing, short
// or unreadable counts as 0, which restarts at the first problem.
int ReadProgressIndex(const std::wstring& path)
{
    try {
        CFile file;
        if (!file.TryOpen(path, CFile::modeRead)) return 0;
        unsigned char bytes[4];
        if (file.Read(bytes, sizeof bytes) != sizeof bytes) return 0;
        const auto index =
            static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
        return index < 0 ? 0 : index;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

bool CTrainingDatabase::Open(const std::wstring& path)
{
    // Closing first means a failed open leaves no database, an empty path and index 0.
    Close();
    try {
        m_database = OpenGameDatabase(path, m_context, false, true);
    } catch (const std::exception&) {
        m_database.reset();
    }
    if (m_database == nullptr) return false;
    // The path has to be set before GetProgressPath, which derives the file name from it.
    m_path = path;
    m_index = ReadProgressIndex(GetProgressPath());
    return true;
}

void CTrainingDatabase::LoadNextProblem(CGame& game)
{
    const int count = m_database != nullptr ? m_database->GetGameCount() : 0;
    if (count <= 0) {
        game.Assign(CGame());
        return;
    }
    // The saved number may equal the game count or exceed it after the database shrank: with 5
    // games, 5 gives 0 and 12 gives 2.
    const int number = m_index % count;
    // The progress moves on before the game is read, so a damaged game that
    // cannot be read is not offered again and again.
    m_index = number + 1;
    // The result is ignored, so a progress file that cannot be written does not stop the training.
    SaveProgress();
    m_database->ReadGame(game, number);
    if (!HasTrainingQuestions(game, false)) CTrainingQuestion::CollectFromGame(game);
}

bool CTrainingDatabase::SaveProgress()
{
    if (m_path.empty()) return false;
    const auto value = static_cast<uint32_t>(m_index);
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    try {
        ReplaceFileAtomically(GetProgressPath(), [&](CFile& file) { file.Write(bytes, sizeof bytes); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CTrainingDatabase::Close()
{
    m_database.reset();
    m_path.clear();
    m_index = 0;
}

std::wstring CTrainingDatabase::GetProgressPath() const
{
    if (m_path.empty()) return {};
    const std::wstring beside = ChangeFileExtension(m_path, L"trn");
    const std::wstring folder = GetFolderOfPath(NativePath(m_path));
    // A bare file name has no folder part, so the current folder is tested instead.
    if (IsFolderWritable(folder.empty() ? L"." : folder)) return beside;
    // Sixteen hex digits and the terminator. The hash keeps databases of the same name in
    // different folders apart: tactics.db becomes "tactics-", the digits and ".trn".
    wchar_t hash[17];
    std::swprintf(hash, 17, L"%016llx", static_cast<unsigned long long>(PathHash(m_path)));
    return GetWritableDataFolder() + L"/" + GetFileNamePart(beside.substr(0, FindFileExtension(beside) - 1)) + L"-" +
        hash + L".trn";
}

} // namespace talvorn
