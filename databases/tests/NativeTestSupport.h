#pragma once
// Helpers of the native database tests: a temporary folder, a short game, the
// check that an action reports a damaged file, and an annotation list's content.

#include "core/chess/AnnotationList.h"
#include "core/tests/GameTestHelpers.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace talvorn::nativetest {

class TempFolder {
public:
    explicit TempFolder(const char* prefix = "native_test_")
    {
        m_path = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::wstring File(const char* name) const { return (m_path / name).wstring(); }
    bool Has(const char* name) const { return std::filesystem::exists(m_path / name); }

private:
    std::filesystem::path m_path;
};

// A drawn club game of two moves with the given white player, at its start.
inline CGame ClubGame(const std::wstring& white)
{
    CGame game;
    CGameHeader header;
    header.m_white = white;
    header.m_black = L"Black";
    header.m_event.m_name = L"Club";
    header.SetResult(GameResult::Draw);
    game.SetHeader(header);
    Play(game, {"e2e4", "e7e5"});
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

// The action raises the file exception of a damaged file (naming it when a
// name is given).
inline void ExpectDamaged(const std::function<void()>& action, const wchar_t* name = nullptr)
{
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::invalidFile);
        if (name != nullptr) {
            EXPECT_EQ(error.m_fileName, name);
        }
    }
}

// Each annotation's record bytes, sorted: a list's content whatever its order.
inline std::vector<std::vector<unsigned char>> RecordBytes(const CAnnotationList& list)
{
    std::vector<std::vector<unsigned char>> records;
    for (int i = 0; i < list.GetCount(); ++i) {
        CMemFile record;
        auto clone = list.GetAt(i)->Clone();
        clone->m_moveNumber = 0;
        clone->Write(record);
        records.push_back(record.Bytes());
    }
    std::sort(records.begin(), records.end());
    return records;
}

} // namespace talvorn::nativetest
