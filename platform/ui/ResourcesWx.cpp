/*
 * Turns resources found through a CResourceChain into wx menus, accelerator entries and images.
 * Menu data is parsed into items and built recursively, with command ids mapped to wx ids on the
 * way in and back again whenever a menu is searched. The image loaders all end in DecodeImage,
 * which registers the wx image handlers first and returns an invalid image on failure, so callers
 * check IsOk().
 */
#include "platform/ui/ResourcesWx.h"

#include "platform/IconGroup.h"

#include "platform/ui/CommandIds.h"

#include <wx/defs.h>
#include <wx/imagbmp.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <mutex>

namespace talvorn {

namespace {

// Calls itself through MakeWxMenu for each popup, so a submenu is complete before it is attached;
// release() hands it to the parent menu, which then owns it.
void AppendItems(wxMenu& menu, const std::vector<CMenuItemData>& items)
{
    for (const CMenuItemData& item : items) {
        if (item.IsPopup()) {
            menu.AppendSubMenu(MakeWxMenu(item.m_items).release(), wxString(item.m_text));
        } else if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else {
            // An item that is checked but not marked checkable still becomes a check item, because
            // wx can set a check mark only on that kind.
            const wxItemKind kind = (item.m_flags & (MF_CHECKABLE | MF_CHECKED)) ? wxITEM_CHECK : wxITEM_NORMAL;
            wxMenuItem* added = menu.Append(WxIdFromCommand(item.m_id), wxString(item.m_text), wxString(), kind);
            if (item.m_flags & MF_GRAYED) added->Enable(false);
            if (kind == wxITEM_CHECK && (item.m_flags & MF_CHECKED)) added->Check(true);
        }
    }
}

// Runs from the end and destroys the earlier of two neighbouring separators, so the positions
// still to visit stay valid. With separators at 2, 3 and 4, the one at 3 goes, the last moves to
// 3, and the next step removes the one at 2.
void CollapseSeparators(wxMenu& menu)
{
    for (size_t i = menu.GetMenuItemCount(); i-- > 1;) {
        wxMenuItem* item = menu.FindItemByPosition(i);
        wxMenuItem* before = menu.FindItemByPosition(i - 1);
        if (item->IsSeparator() && before->IsSeparator()) menu.Destroy(before);
    }
}

} // namespace

void EnsureImageHandlers()
{
    static std::once_flag once;
    // Threads that decode at the same time wait here until the handlers are registered.
    std::call_once(once, [] {
        wxInitAllImageHandlers();
        // The BMP reader is one of the handlers wx adds only when it starts
        // (wxEntryStart); a process that decodes pictures without starting wx,
        // as a tool or a test without a display does, adds it here.
        if (wxImage::FindHandler(wxBITMAP_TYPE_BMP) == nullptr) wxImage::AddHandler(new wxBMPHandler);
    });
}

std::unique_ptr<wxMenu> MakeWxMenu(const std::vector<CMenuItemData>& items)
{
    auto menu = std::make_unique<wxMenu>();
    AppendItems(*menu, items);
    return menu;
}

std::unique_ptr<wxMenuBar> LoadMenuBar(const CResourceChain& chain, uint32_t id)
{
    const auto items = ParseMenuResource(chain.Find(RT_MENU, id));
    if (!items) return nullptr;
    auto bar = std::make_unique<wxMenuBar>();
    // A wx menu bar holds menus only, so top-level entries that are not popups are passed over.
    for (const CMenuItemData& item : *items)
        if (item.IsPopup()) bar->Append(MakeWxMenu(item.m_items).release(), wxString(item.m_text));
    return bar;
}

std::unique_ptr<wxMenu> LoadMenu(const CResourceChain& chain, uint32_t id)
{
    const auto items = ParseMenuResource(chain.Find(RT_MENU, id));
    if (!items) return nullptr;
    return MakeWxMenu(*items);
}

// Searches this menu level first, then the submenus in order, and removes only the first match.
// The ids are compared as commands, since the items carry mapped wx ids.
bool RemoveMenuCommand(wxMenu& menu, int id)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSubMenu() && !item->IsSeparator() && CommandFromWxId(item->GetId()) == static_cast<unsigned>(id)) {
            // Destroying the item changes the list being walked, so the function has to return
            // without taking another step in the loop.
            menu.Destroy(item);
            CollapseSeparators(menu);
            return true;
        }
    }
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->IsSubMenu() && RemoveMenuCommand(*item->GetSubMenu(), id)) return true;
    return false;
}

namespace {

// Virtual keys with a wx key of their own; digits and letters are their
// own codes, the numeric pad and the function keys run in blocks.
struct KeyPair {
    unsigned virtualKey;
    int wxKey;
};
// Searched in both directions and the first match wins, so a new pair should repeat neither a
// virtual key nor a wx key.
constexpr KeyPair kKeyPairs[] = {
    {0x08, WXK_BACK},
    {0x09, WXK_TAB},
    {0x0C, WXK_CLEAR},
    {0x0D, WXK_RETURN},
    {0x13, WXK_PAUSE},
    {0x10, WXK_SHIFT},
    {0x11, WXK_CONTROL},
    {0x12, WXK_ALT},
    {0x14, WXK_CAPITAL},
    {0x1B, WXK_ESCAPE},
    {0x20, WXK_SPACE},
    {0x21, WXK_PAGEUP},
    {0x22, WXK_PAGEDOWN},
    {0x23, WXK_END},
    {0x24, WXK_HOME},
    {0x25, WXK_LEFT},
    {0x26, WXK_UP},
    {0x27, WXK_RIGHT},
    {0x28, WXK_DOWN},
    {0x29, WXK_SELECT},
    {0x2A, WXK_PRINT},
    {0x2B, WXK_EXECUTE},
    {0x2C, WXK_SNAPSHOT},
    {0x2D, WXK_INSERT},
    {0x2E, WXK_DELETE},
    {0x2F, WXK_HELP},
    {0x6A, WXK_NUMPAD_MULTIPLY},
    {0x6B, WXK_NUMPAD_ADD},
    {0x6C, WXK_NUMPAD_SEPARATOR},
    {0x6D, WXK_NUMPAD_SUBTRACT},
    {0x6E, WXK_NUMPAD_DECIMAL},
    {0x6F, WXK_NUMPAD_DIVIDE},
    {0x90, WXK_NUMLOCK},
    {0x91, WXK_SCROLL},
};

} // namespace

// The table is tried first, then the blocks by offset: 0x65 gives numeric pad 5, 0x70 F1 and 0x87
// F24. A result of 0 means that wx has no key for it, which MakeAcceleratorEntries relies on.
int WxKeyFromVirtualKey(unsigned key)
{
    for (const KeyPair& pair : kKeyPairs)
        if (pair.virtualKey == key) return pair.wxKey;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return static_cast<int>(key);
    if (key >= 0x60 && key <= 0x69) return WXK_NUMPAD0 + static_cast<int>(key - 0x60);
    if (key >= 0x70 && key <= 0x87) return WXK_F1 + static_cast<int>(key - 0x70);
    return 0;
}

unsigned VirtualKeyFromWxKey(int key)
{
    for (const KeyPair& pair : kKeyPairs)
        if (pair.wxKey == key) return pair.virtualKey;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return static_cast<unsigned>(key);
    // Virtual keys know letters only by their capitals, so 'a' and 'A' both give 'A'.
    if (key >= 'a' && key <= 'z') return static_cast<unsigned>(key - 'a' + 'A');
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) return 0x60 + static_cast<unsigned>(key - WXK_NUMPAD0);
    if (key >= WXK_F1 && key <= WXK_F24) return 0x70 + static_cast<unsigned>(key - WXK_F1);
    return 0;
}

std::vector<wxAcceleratorEntry> MakeAcceleratorEntries(const std::vector<CAcceleratorRecord>& records)
{
    std::vector<wxAcceleratorEntry> entries;
    for (const CAcceleratorRecord& record : records) {
        int flags = wxACCEL_NORMAL;
        if (record.m_flags & FSHIFT) flags |= wxACCEL_SHIFT;
        if (record.m_flags & FCONTROL) flags |= wxACCEL_CTRL;
        if (record.m_flags & FALT) flags |= wxACCEL_ALT;
        // Without FVIRTKEY the record holds a character code, which wx takes as it is.
        const int key = (record.m_flags & FVIRTKEY) ? WxKeyFromVirtualKey(record.m_key) : record.m_key;
        if (key == 0) continue; // no wx key to bind: named in the dialogs only
        entries.emplace_back(flags, key, WxIdFromCommand(record.m_command));
    }
    return entries;
}

// Safe to repeat on the same menu: the label is cut at its tab before the shortcut is added, so an
// old shortcut is replaced, or dropped when the command has none.
void ShowShortcutsInMenu(wxMenu& menu, const std::vector<CAcceleratorRecord>& records)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (wxMenu* submenu = item->GetSubMenu()) {
            ShowShortcutsInMenu(*submenu, records);
            continue;
        }
        const unsigned command = CommandFromWxId(item->GetId());
        // Only the first record of a command counts; if its key has no wx counterpart, no shortcut
        // is shown even if a later record has one.
        const auto runs = std::find_if(records.begin(), records.end(),
                                       [&](const CAcceleratorRecord& record) { return record.m_command == command; });
        const std::vector<wxAcceleratorEntry> entry =
            runs == records.end() ? std::vector<wxAcceleratorEntry>() : MakeAcceleratorEntries({*runs});
        wxString label = item->GetItemLabel().BeforeFirst(L'\t');
        // wx reads the text after the tab as the item's accelerator, hence the raw, untranslated
        // key names.
        if (!entry.empty()) label += L'\t' + entry.front().ToRawString();
        if (label != item->GetItemLabel()) item->SetItemLabel(label);
    }
}

wxImage DecodeImage(std::span<const unsigned char> bytes)
{
    if (bytes.empty()) return wxImage();
    EnsureImageHandlers();
    // Keeps wx from reporting undecodable bytes to the user; the caller learns of it from the
    // invalid image.
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    image.LoadFile(stream, wxBITMAP_TYPE_ANY);
    return image;
}

wxImage LoadImageResource(const CResourceChain& chain, const CResourceModule* module, uint32_t id)
{
    const auto found = FindImageResource(chain, module, id);
    if (!found) return wxImage();
    wxImage image = DecodeImage(found->m_bytes);
    // Gives callers an alpha channel in every decoded picture: opaque throughout, or transparent
    // where the image has a mask colour.
    if (image.IsOk() && !image.HasAlpha()) image.InitAlpha();
    return image;
}

namespace {

// An icon image: PNG bytes, or a bitmap given an icon file's one-entry
// directory so the icon decoder reads it.
wxImage DecodeIconImage(std::span<const unsigned char> bytes, const CIconGroupEntry& entry)
{
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
    // The length is tested first so that the comparison never reads past the end.
    if (bytes.size() >= 4 && std::equal(kPngSignature, kPngSignature + 4, bytes.begin())) return DecodeImage(bytes);
    std::vector<unsigned char> file = {0, 0, 1, 0, 1, 0};
    // Writes the lowest byte first, as icon files require: put(22, 4) appends 22, 0, 0, 0.
    const auto put = [&file](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            file.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // One byte holds the size, so 256 is stored as 0, which the icon format defines as 256.
    put(static_cast<uint32_t>(entry.m_width & 0xFF), 1);
    put(static_cast<uint32_t>(entry.m_height & 0xFF), 1);
    put(entry.m_colourCount, 1);
    put(0, 1);
    put(entry.m_planes, 2);
    put(entry.m_bitCount, 2);
    put(static_cast<uint32_t>(bytes.size()), 4);
    put(22, 4); // the image follows the 6-byte directory and its 16-byte entry
    file.insert(file.end(), bytes.begin(), bytes.end());
    return DecodeImage(file);
}

// The directory entry of a single icon image, from its bitmap header (whose
// height counts the image and its mask).
CIconGroupEntry EntryOfIconImage(std::span<const unsigned char> bytes)
{
    CIconGroupEntry entry;
    entry.m_size = static_cast<uint32_t>(bytes.size());
    // The fields below reach up to byte 15; shorter data gives an entry with only its size set.
    if (bytes.size() < 16) return entry;
    const auto u32 = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
            static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    entry.m_width = static_cast<int>(u32(4));
    // Image and mask are stacked in the bitmap, so a stored height of 64 means an icon 32 high.
    entry.m_height = static_cast<int>(u32(8) / 2);
    entry.m_planes = static_cast<uint16_t>(bytes[12] | bytes[13] << 8);
    entry.m_bitCount = static_cast<uint16_t>(bytes[14] | bytes[15] << 8);
    return entry;
}

} // namespace

wxImage LoadIconResource(const CResourceChain& chain, uint32_t groupId, int size)
{
    const auto icon = FindIconImage(chain, groupId, size);
    if (!icon) return wxImage();
    return DecodeIconImage(icon->m_bytes, icon->m_entry);
}

wxImage LoadIconOrGroupResource(const CResourceChain& chain, uint32_t id, int size)
{
    if (id == 0) return wxImage();
    // A single icon with this id takes precedence over a group, and `size` then plays no part. For
    // PNG data the entry's fields are meaningless, but DecodeIconImage recognises PNG before it
    // uses them.
    if (const auto single = chain.Find(RT_ICON, id); !single.empty())
        return DecodeIconImage(single, EntryOfIconImage(single));
    return LoadIconResource(chain, id, size);
}

// An id that is not found gives empty bytes and so an invalid image. Unlike LoadImageResource,
// this adds no alpha channel.
wxImage LoadBitmapResource(const CResourceChain& chain, uint32_t id) { return DecodeImage(chain.Find(RT_BITMAP, id)); }

} // namespace talvorn
