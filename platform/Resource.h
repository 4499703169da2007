#pragma once
// Embedded resources. Every binary carries a table of resources that our
// resource compiler (tools/rescomp) makes from the binary's resource script:
// string tables, menus, dialog templates, accelerators, toolbars, RCDATA,
// pictures, icon groups and version strings, each kept in its binary form.
// A binary exposes its table through one lookup; shared libraries export it as
// the C function TalvornResourceTable. The program searches a chain of
// modules: itself first, then the extension libraries it loaded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The record a binary's table holds; a C layout, since tables cross library
// boundaries. Numbered types are written "#N" (menus "#4"), named ones by name.
extern "C" {
struct TalvornResourceEntry {
    const char* type;
    uint32_t id;
    uint16_t language;
    const unsigned char* data;
    uint32_t size;
};
// The export of a library's table: its entries and their count.
typedef const TalvornResourceEntry* (*TalvornResourceTableFunction)(size_t* count);
}

namespace talvorn {

inline constexpr std::string_view kResourceTableExport = "TalvornResourceTable";

// Numbered resource types.
inline constexpr unsigned RT_BITMAP = 2;
inline constexpr unsigned RT_ICON = 3;
inline constexpr unsigned RT_MENU = 4;
inline constexpr unsigned RT_DIALOG = 5;
inline constexpr unsigned RT_STRING = 6;
inline constexpr unsigned RT_ACCELERATOR = 9;
inline constexpr unsigned RT_RCDATA = 10;
inline constexpr unsigned RT_GROUP_ICON = 14;
inline constexpr unsigned RT_VERSION = 16;
inline constexpr unsigned RT_TOOLBAR = 241;

// The type text of a numbered type ("#4").
std::string NumberedType(unsigned type);

inline constexpr uint16_t kNeutralLanguage = 0;
inline constexpr uint16_t kEnglishLanguage = 0x0409;

class CResourceModule {
public:
    CResourceModule(std::wstring name, std::span<const TalvornResourceEntry> entries);
    virtual ~CResourceModule() = default;

    const std::wstring& GetName() const { return m_name; }
    // The bytes of (type, id), preferring the language asked for, then any.
    std::span<const unsigned char> Find(std::string_view type, uint32_t id, uint16_t language) const;
    bool Contains(std::string_view type, uint32_t id) const;

private:
    std::wstring m_name;
    std::span<const TalvornResourceEntry> m_entries;
};

// A module loaded from a shared library that exports its table.
class CResourceLibrary : public CResourceModule {
public:
    // Null when the library cannot be loaded or lacks the export; `error`
    // then says why.
    static std::unique_ptr<CResourceLibrary> Load(const std::wstring& path, std::wstring& error);
    ~CResourceLibrary() override;

private:
    CResourceLibrary(std::wstring name, std::span<const TalvornResourceEntry> entries, void* handle);
    void* m_handle;
};

// The order in which modules are searched.
class CResourceChain {
public:
    // The program's chain.
    static CResourceChain& Program();

    void Add(const CResourceModule* module);
    void Add(std::unique_ptr<CResourceModule> module);
    void Remove(const CResourceModule* module);
    void Clear();
    void SetLanguage(uint16_t language) { m_language = language; }
    uint16_t GetLanguage() const { return m_language; }

    // The first module holding (type, id); null when none does.
    const CResourceModule* FindModule(std::string_view type, uint32_t id) const;
    std::span<const unsigned char> Find(std::string_view type, uint32_t id) const;
    std::span<const unsigned char> Find(unsigned type, uint32_t id) const { return Find(NumberedType(type), id); }
    const CResourceModule* First() const;
    size_t ModuleCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<const CResourceModule*> m_modules;
    std::vector<std::unique_ptr<CResourceModule>> m_owned;
    uint16_t m_language = kEnglishLanguage;
};

} // namespace talvorn
