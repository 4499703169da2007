#pragma once
// The fixture and helpers of the tests of databases in a folder that users
// of one group share: a folder of the group of nobody (set-group-id, with or
// without the sticky bit), a database of three games in it, a file of
// root's that nobody else may read (the victim a planted link leads to), the
// other user's part run in a child, and the writes the tests make.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/pgn/PgnGameDatabase.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn::sharedfolder {

namespace fs = std::filesystem;
using testsupport::COtherUserChild;
using testsupport::kNamelessUser;
using testsupport::kNobody;
using Whites = std::vector<std::wstring>;

inline constexpr char kPrecious[] = "precious, the victim's own";

template <class Database>
std::unique_ptr<Database> Opened(const fs::path& path)
{
    auto database = std::make_unique<Database>();
    database->Open(path.wstring(), true, false);
    return database;
}

inline std::unique_ptr<CGameDatabase> OpenDatabase(const fs::path& path)
{
    if (path.extension() == ".pgn") return Opened<CPGNGameDatabase>(path);
    return Opened<CNativeGameDatabase>(path);
}

inline Whites WhitesOf(CGameDatabase& database)
{
    Whites whites;
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        database.ReadGame(game, i);
        if (game.GetMainLine().GetSize() < 2) whites.push_back(L"(cut)");
        whites.push_back(game.Header().m_white);
    }
    return whites;
}

inline std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = Contents(entry.path());
    return files;
}

// Runs body as the other user (nobody, in the folder's group) with the
// umask given; its result, or the child's failure status.
inline int AsOtherUser(mode_t umask, const std::function<int()>& body)
{
    COtherUserChild child(kNobody, kNobody, umask, [&](testsupport::CTestChild&) { return body(); });
    return child.Finish();
}

// The other user's count, export (every game read whole) and import of one
// game: 0 when all went and the games are `expected` (or one of them) and
// then the imported one; else what failed is printed.
inline int OthersCountExportAndImport(const fs::path& path, const std::vector<Whites>& expected)
{
    try {
        Whites whites = WhitesOf(*OpenDatabase(path));
        if (std::find(expected.begin(), expected.end(), whites) == expected.end()) {
            std::fprintf(stderr, "the other user read %zu games, not the ones expected\n", whites.size());
            return 1;
        }
        OpenDatabase(path)->AppendGame(nativetest::ClubGame(L"Other"));
        whites.push_back(L"Other");
        if (WhitesOf(*OpenDatabase(path)) != whites) {
            std::fprintf(stderr, "the other user's import is not there\n");
            return 2;
        }
        return 0;
    } catch (const CException& e) {
        std::fprintf(stderr, "the other user: %s\n", WideToUtf8(e.GetMessageText()).c_str());
        return 3;
    }
}

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!COtherUserChild::Possible()) GTEST_SKIP() << "only root runs writers of other users";
        m_folder = fs::temp_directory_path() /
            ("shared_folder_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // The victim: a file of root's that nobody else may read.
        m_victim = m_folder / "victim";
        std::ofstream(m_victim) << kPrecious;
        ::chmod(m_victim.c_str(), 0600);
        m_umask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(m_umask);
        fs::remove_all(m_folder);
    }

    // "<row>/club.<extension>" with three games in a folder of the group of
    // nobody (mode 2775, or 3775 with the sticky bit), its files the
    // group's to write.
    fs::path MakeDatabase(const std::string& row, const char* extension, mode_t folderMode = 02775) const
    {
        const fs::path folder = m_folder / row;
        fs::create_directories(folder);
        EXPECT_EQ(::chown(folder.c_str(), 0, kNobody), 0);
        ::chmod(folder.c_str(), folderMode);
        const fs::path path = folder / (std::string("club.") + extension);
        {
            const mode_t old = ::umask(002);
            auto database = OpenDatabase(path);
            for (int i = 1; i <= 3; ++i)
                database->AppendGame(nativetest::ClubGame(L"Club" + std::to_wstring(i)));
            ::umask(old);
        }
        return path;
    }

    fs::path m_folder;
    fs::path m_victim;
    mode_t m_umask = 022;
};

inline const Whites kThree{L"Club1", L"Club2", L"Club3"};
inline const Whites kFour{L"Club1", L"Club2", L"Club3", L"Club4"};
inline const Whites kReplaced{L"Replaced", L"Club2", L"Club3"};
inline const Whites kCompacted{L"Club1", L"Club3"};

inline void Append(const fs::path& path) { OpenDatabase(path)->AppendGame(nativetest::ClubGame(L"Club4")); }

inline void Replace(const fs::path& path)
{
    CGame game = nativetest::ClubGame(L"Replaced");
    game.GoToNode(game.GetMainLine(), 2);
    Play(game, {"g1f3", "b8c6", "f1b5", "a7a6"});
    OpenDatabase(path)->ReplaceGame(game, 0);
}

inline void DeleteAndCompact(const fs::path& path)
{
    auto database = Opened<CNativeGameDatabase>(path);
    database->DeleteGame(1);
    std::vector<int> removed;
    database->Compact(removed, nullptr);
}

inline void AppendAndUpdateIndex(const fs::path& path)
{
    WritePositionIndex(path.wstring(), 8);
    Append(path);
    UpdatePositionIndex(path.wstring());
}

} // namespace talvorn::sharedfolder
