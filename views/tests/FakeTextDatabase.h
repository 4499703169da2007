#pragma once
// A database of text records only, for the document tests: its searches
// answer by rules the test sets and it counts what was read.

#include "databases/GameDatabase.h"
#include "databases/testing/StubGameDatabase.h"
#include "databases/HeaderSearchMask.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace talvorn::testing {

class FakeTextDatabase : public CStubGameDatabase {
public:
    explicit FakeTextDatabase(std::wstring path) : m_path(std::move(path)) { }

    int GetGameCount() override { return static_cast<int>(m_texts.size()); }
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
