#pragma once
// The textures library bound as the program uses it: its ten catalogue
// functions, its resources, and the catalogue read into two tables filtered
// down to the pictures the library really carries and the picture loader
// can read.

#include "platform/Resource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

struct CTextureSizeInfo {
    int32_t m_size = 0;
    int32_t m_resId = 0;
};

struct CTextureSetInfo {
    int32_t m_nameId = 0;
    std::vector<CTextureSizeInfo> m_sizes;
};

// The picture types the loader decodes; a size whose picture has none of
// them is dropped.
inline constexpr const char* kLoadablePictureTypes[] = {"PNG", "GIF", "TIFF"};

class CTextureLibrary {
public:
    // The library's file name in the program folder.
    static constexpr const wchar_t* kFileName = L"libZNTextures.so";

    // Null when the file cannot be loaded or lacks one of the ten functions
    // or its resources; `error` then names the path and what is missing.
    static std::unique_ptr<CTextureLibrary> Load(const std::wstring& path, std::wstring& error);
    ~CTextureLibrary();
    CTextureLibrary(const CTextureLibrary&) = delete;
    CTextureLibrary& operator=(const CTextureLibrary&) = delete;

    // The catalogue tables, each entry with its sizes in the library's order
    // (ascending), sizes without a loadable picture and entries left without
    // sizes removed.
    std::vector<CTextureSetInfo> ReadBoards() const;
    std::vector<CTextureSetInfo> ReadPieces() const;

    const CResourceModule& Module() const { return *m_module; }
    // A string of the library's string table; empty when it is missing.
    std::wstring LoadString(int32_t id) const;

private:
    using Count = int32_t (*)();
    using ByIndex = int32_t (*)(int32_t);
    using BySize = int32_t (*)(int32_t, int32_t);
    struct CTableFunctions {
        Count count;
        ByIndex nameId;
        ByIndex sizesCount;
        BySize resId;
        BySize size;
    };

    CTextureLibrary() = default;
    std::vector<CTextureSetInfo> ReadTable(const CTableFunctions& table) const;

    void* m_handle = nullptr;
    std::unique_ptr<CResourceLibrary> m_module;
    CResourceChain m_chain;
    CTableFunctions m_pieces{};
    CTableFunctions m_boards{};
};

// Removes, from the last to the first, every size whose picture the module
// lacks in a loadable type.
void DropMissingSizes(std::vector<CTextureSizeInfo>& sizes, const CResourceModule& module);
// DropMissingSizes on every entry; an entry left without sizes is removed.
void DropEmptySets(std::vector<CTextureSetInfo>& table, const CResourceModule& module);

// Among the entries not larger than the wanted size, the largest (the first
// on ties); null when every entry is larger.
template <typename Entry>
Entry* FindSize(std::vector<Entry>& sizes, int wanted)
{
    Entry* best = nullptr;
    for (Entry& entry : sizes)
        if (entry.m_size <= wanted && (!best || entry.m_size > best->m_size)) best = &entry;
    return best;
}

} // namespace talvorn
