/*
 * Opens a texture library twice, with dlopen for its table functions and as a resource module for
 * its pictures and strings, and reads the board and piece sets it offers. Load returns either an
 * object with its functions bound and its module loaded, or null with the reason in error.
 * ReadTable asks the functions for sets and sizes, then drops the sizes whose picture the module
 * lacks and the sets left without sizes.
 */
#include "views/board/TextureLibrary.h"

#include "platform/ResourceReaders.h"
#include "platform/Utf8.h"

#include <dlfcn.h>

#include <algorithm>

namespace talvorn {
namespace {

std::wstring Widen(const char* text) { return text ? Utf8ToWide(text) : std::wstring(); }

} // namespace

std::unique_ptr<CTextureLibrary> CTextureLibrary::Load(const std::wstring& path, std::wstring& error)
{
    // Owned from the start, so each early return below runs the destructor, which closes the
    // handle if there is one.
    std::unique_ptr<CTextureLibrary> library(new CTextureLibrary());
    // RTLD_NOW makes an unresolved function fail here rather than at its first call.
    library->m_handle = dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library->m_handle) {
        error = path + L": " + Widen(dlerror());
        return nullptr;
    }
    std::wstring missing;
    auto bind = [&](const char* name) {
        void* symbol = dlsym(library->m_handle, name);
        // Binding goes on after a failure, but only the first missing name is kept for the
        // message.
        if (!symbol && missing.empty()) missing = Widen(name);
        return symbol;
    };
    // Bound in the order the library documents them.
    auto& p = library->m_pieces;
    auto& b = library->m_boards;
    p.count = reinterpret_cast<Count>(bind("GetPiecesCount"));
    b.count = reinterpret_cast<Count>(bind("GetBoardsCount"));
    p.nameId = reinterpret_cast<ByIndex>(bind("GetPiecesNameResID"));
    b.nameId = reinterpret_cast<ByIndex>(bind("GetBoardNameResID"));
    p.sizesCount = reinterpret_cast<ByIndex>(bind("GetPiecesSizesCount"));
    b.sizesCount = reinterpret_cast<ByIndex>(bind("GetBoardSizesCount"));
    p.resId = reinterpret_cast<BySize>(bind("GetPiecesResID"));
    b.resId = reinterpret_cast<BySize>(bind("GetBoardResID"));
    p.size = reinterpret_cast<BySize>(bind("GetPiecesSize"));
    b.size = reinterpret_cast<BySize>(bind("GetBoardSize"));
    if (!missing.empty()) {
        error = path + L": the function " + missing + L" is missing";
        return nullptr;
    }
    std::wstring moduleError;
    library->m_module = CResourceLibrary::Load(path, moduleError);
    if (!library->m_module) {
        error = path + L": " + moduleError;
        return nullptr;
    }
    library->m_chain.Add(library->m_module.get());
    return library;
}

CTextureLibrary::~CTextureLibrary()
{
    // The chain was given the module's bare pointer, so it is emptied before the module goes. The
    // bound functions lie in the library, so none may be called after dlclose.
    m_chain.Clear();
    m_module.reset();
    if (m_handle) dlclose(m_handle);
}

std::vector<CTextureSetInfo> CTextureLibrary::ReadTable(const CTableFunctions& table) const
{
    std::vector<CTextureSetInfo> sets;
    const int32_t count = table.count();
    for (int32_t i = 0; i < count; ++i) {
        CTextureSetInfo set;
        set.m_nameId = table.nameId(i);
        const int32_t sizes = table.sizesCount(i);
        for (int32_t s = 0; s < sizes; ++s)
            set.m_sizes.push_back({table.size(i, s), table.resId(i, s)});
        sets.push_back(std::move(set));
    }
    // Dropping a set shifts those after it, so a position in the result need not be the library's
    // own index.
    DropEmptySets(sets, *m_module);
    return sets;
}

std::vector<CTextureSetInfo> CTextureLibrary::ReadBoards() const { return ReadTable(m_boards); }

std::vector<CTextureSetInfo> CTextureLibrary::ReadPieces() const { return ReadTable(m_pieces); }

std::wstring CTextureLibrary::LoadString(int32_t id) const
{
    return FindResourceString(m_chain, static_cast<uint32_t>(id)).value_or(std::wstring());
}

void DropMissingSizes(std::vector<CTextureSizeInfo>& sizes, const CResourceModule& module)
{
    // Runs backwards: erase returns the element after the erased one, and the loop steps back from
    // there. With B missing from A, B, C, erase yields C and the loop goes on at A.
    for (auto it = sizes.end(); it != sizes.begin();) {
        --it;
        const bool present =
            std::any_of(std::begin(kLoadablePictureTypes), std::end(kLoadablePictureTypes),
                        [&](const char* type) { return module.Contains(type, static_cast<uint32_t>(it->m_resId)); });
        if (!present) it = sizes.erase(it);
    }
}

void DropEmptySets(std::vector<CTextureSetInfo>& table, const CResourceModule& module)
{
    for (auto it = table.end(); it != table.begin();) {
        --it;
        // Sizes are dropped first, since that may be what empties the set.
        DropMissingSizes(it->m_sizes, module);
        if (it->m_sizes.empty()) it = table.erase(it);
    }
}

} // namespace talvorn
