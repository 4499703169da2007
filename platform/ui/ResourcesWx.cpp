#include "platform/ui/ResourcesWx.h"

#include "platform/IconGroup.h"

#include "platform/ui/CommandIds.h"

#include <wx/defs.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <mutex>

namespace talvorn {

namespace {

void AppendItems(wxMenu& menu, const std::vector<CMenuItemData>& items)
{
    for (const CMenuItemData& item : items) {
        if (item.IsPopup()) {
            menu.AppendSubMenu(MakeWxMenu(item.m_items).release(), wxString(item.m_text));
        } else if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else {
            const wxItemKind kind = (item.m_flags & (MF_CHECKABLE | MF_CHECKED)) ? wxITEM_CHECK : wxITEM_NORMAL;
            wxMenuItem* added = menu.Append(WxIdFromCommand(item.m_id), wxString(item.m_text), wxString(), kind);
            if (item.m_flags & MF_GRAYED) added->Enable(false);
            if (kind == wxITEM_CHECK && (item.m_flags & MF_CHECKED)) added->Check(true);
        }
    }
}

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
    std::call_once(once, [] { wxInitAllImageHandlers(); });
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

bool RemoveMenuCommand(wxMenu& menu, int id)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSubMenu() && !item->IsSeparator() && CommandFromWxId(item->GetId()) == static_cast<unsigned>(id)) {
            menu.Destroy(item);
            CollapseSeparators(menu);
            return true;
        }
    }
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->IsSubMenu() && RemoveMenuCommand(*item->GetSubMenu(), id)) return true;
    return false;
}

int WxKeyFromVirtualKey(unsigned key)
{
    switch (key) {
    case 0x08: return WXK_BACK;
    case 0x09: return WXK_TAB;
    case 0x0D: return WXK_RETURN;
    case 0x1B: return WXK_ESCAPE;
    case 0x20: return WXK_SPACE;
    case 0x21: return WXK_PAGEUP;
    case 0x22: return WXK_PAGEDOWN;
    case 0x23: return WXK_END;
    case 0x24: return WXK_HOME;
    case 0x25: return WXK_LEFT;
    case 0x26: return WXK_UP;
    case 0x27: return WXK_RIGHT;
    case 0x28: return WXK_DOWN;
    case 0x2D: return WXK_INSERT;
    case 0x2E: return WXK_DELETE;
    default: break;
    }
    if (key >= 0x70 && key <= 0x7B) return WXK_F1 + static_cast<int>(key - 0x70);
    return static_cast<int>(key);
}

std::vector<wxAcceleratorEntry> MakeAcceleratorEntries(const std::vector<CAcceleratorRecord>& records)
{
    std::vector<wxAcceleratorEntry> entries;
    for (const CAcceleratorRecord& record : records) {
        int flags = wxACCEL_NORMAL;
        if (record.m_flags & FSHIFT) flags |= wxACCEL_SHIFT;
        if (record.m_flags & FCONTROL) flags |= wxACCEL_CTRL;
        if (record.m_flags & FALT) flags |= wxACCEL_ALT;
        const int key = (record.m_flags & FVIRTKEY) ? WxKeyFromVirtualKey(record.m_key) : record.m_key;
        entries.emplace_back(flags, key, WxIdFromCommand(record.m_command));
    }
    return entries;
}

wxImage DecodeImage(std::span<const unsigned char> bytes)
{
    if (bytes.empty()) return wxImage();
    EnsureImageHandlers();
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
    if (image.IsOk() && !image.HasAlpha()) image.InitAlpha();
    return image;
}

namespace {

// An icon image: PNG bytes, or a bitmap given an icon file's one-entry
// directory so the icon decoder reads it.
wxImage DecodeIconImage(std::span<const unsigned char> bytes, const CIconGroupEntry& entry)
{
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::equal(kPngSignature, kPngSignature + 4, bytes.begin())) return DecodeImage(bytes);
    std::vector<unsigned char> file = {0, 0, 1, 0, 1, 0};
    const auto put = [&file](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            file.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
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
    if (bytes.size() < 16) return entry;
    const auto u32 = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
               | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    entry.m_width = static_cast<int>(u32(4));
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
    if (const auto single = chain.Find(RT_ICON, id); !single.empty())
        return DecodeIconImage(single, EntryOfIconImage(single));
    return LoadIconResource(chain, id, size);
}

wxImage LoadBitmapResource(const CResourceChain& chain, uint32_t id) { return DecodeImage(chain.Find(RT_BITMAP, id)); }

} // namespace talvorn
