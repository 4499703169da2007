#pragma once
// A game database that holds nothing, for test fixtures: each operation does
// nothing or answers empty, read-only and without capabilities, so a fake
// overrides only what its test looks at.

#include "databases/GameDatabase.h"
#include "databases/HeaderSearchMask.h"

#include <memory>
#include <string>
#include <vector>

namespace talvorn::testing {

class CStubGameDatabase : public CGameDatabase {
public:
    int GetGameCount() override { return 0; }
    void ReadHeader(CGameHeader&, int) override { }
    void ReadGame(CGame&, int) override { }
    int AppendGame(const CGame&) override { return -1; }
    void ReplaceGame(const CGame&, int) override { }
    void ReplaceHeader(const CGameHeader&, int) override { }
    void DeleteGame(int) override { }
    void GetPlayerNames(std::vector<std::wstring>&) override { }
    void GetEventNames(std::vector<std::wstring>&) override { }
    void GetSiteNames(std::vector<std::wstring>&) override { }
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask&) override { return nullptr; }
    bool IsReadOnly() override { return true; }
    int64_t GetModificationTime() override { return 0; }
    bool HasCapability(int) override { return false; }
    std::wstring GetPath() override { return {}; }
};

} // namespace talvorn::testing
