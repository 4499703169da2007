#pragma once
// A database of text records and a few games, for the document tests: its
// searches answer by rules the test sets and it counts what was read. The
// records beyond the highest one set do not exist.

#include "databases/GameDatabase.h"
#include "databases/testing/StubGameDatabase.h"
#include "databases/HeaderSearchMask.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace talvorn::testing {

class FakeTextDatabase : public CStubGameDatabase {
public:
    explicit FakeTextDatabase(std::wstring path) : m_path(std::move(path)) { }

    int GetGameCount() override
    {
        const int texts = m_texts.empty() ? 0 : m_texts.rbegin()->first + 1;
        const int games = m_games.empty() ? 0 : m_games.rbegin()->first + 1;
        return std::max(texts, games);
    }
    void ReadGame(CGame& game, int number) override { game.Assign(m_games.at(number)); }
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override
    {
        m_searches.push_back(mask);
        return m_search ? m_search(mask) : nullptr;
    }
    std::unique_ptr<CGameIndexList> FindText(const CHeaderSearchMask& mask) override
    {
        m_searches.push_back(mask);
        return m_findText ? m_findText(mask) : nullptr;
    }
    bool IsTextRecord(int number) override { return m_texts.count(number) != 0; }
    void ReadText(CDatabaseText& text, int number) override
    {
        ++m_reads;
        text.m_title = L"Text";
        const std::string& bytes = m_texts[number];
        text.m_document.assign(bytes.begin(), bytes.end());
    }
    int64_t GetModificationTime() override { return m_modified; }
    std::wstring GetPath() override { return m_path; }

    std::wstring m_path;
    std::map<int, std::string> m_texts;
    std::map<int, CGame> m_games;
    int64_t m_modified = 0;
    int m_reads = 0;
    std::vector<CHeaderSearchMask> m_searches;
    std::function<std::unique_ptr<CGameIndexList>(const CHeaderSearchMask&)> m_search;
    std::function<std::unique_ptr<CGameIndexList>(const CHeaderSearchMask&)> m_findText;
};

inline std::unique_ptr<CGameIndexList> Numbers(std::vector<int32_t> numbers)
{
    return std::make_unique<CGameNumberArray>(std::move(numbers));
}

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }
    std::wstring Wide() const { return m_path.wstring(); }

private:
    std::filesystem::path m_path;
};

} // namespace talvorn::testing
