#pragma once
// Resources turned into wx objects: menus and menu bars, accelerator tables
// and pictures.

#include "platform/Resource.h"
#include "platform/ResourceReaders.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <memory>
#include <span>
#include <vector>

namespace talvorn {

// Registers wx's picture decoders once (PNG, GIF, TIFF, JPEG, BMP ...).
void EnsureImageHandlers();

std::unique_ptr<wxMenu> MakeWxMenu(const std::vector<CMenuItemData>& items);
// Each top-level popup becomes a menu of the bar; null when the menu
// resource is missing or damaged.
std::unique_ptr<wxMenuBar> LoadMenuBar(const CResourceChain& chain, uint32_t id);
std::unique_ptr<wxMenu> LoadMenu(const CResourceChain& chain, uint32_t id);

// Removes the item with the command from the menu or its submenus, then a
// separator directly preceding another separator. False when none had it.
bool RemoveMenuCommand(wxMenu& menu, int id);

// The wx key code of a virtual-key code, 0 for a key wx has no code for.
int WxKeyFromVirtualKey(unsigned key);
// The virtual-key code of a wx key code (letters in either case), 0 when none.
unsigned VirtualKeyFromWxKey(int key);
// Shortcuts whose key wx cannot bind are left out.
std::vector<wxAcceleratorEntry> MakeAcceleratorEntries(const std::vector<CAcceleratorRecord>& records);
// Each command item of the menu and its submenus shows the first shortcut
// that runs it after its label ("\tShift+T"), or none when no shortcut runs
// it, so a changed key set shows in the menus.
void ShowShortcutsInMenu(wxMenu& menu, const std::vector<CAcceleratorRecord>& records);

// Decodes picture bytes in any format wx knows; an invalid image when they
// cannot be decoded.
wxImage DecodeImage(std::span<const unsigned char> bytes);
// The picture resource id (PNG, GIF, TIFF in that order) of the module or
// chain, decoded with its alpha channel; invalid when missing.
wxImage LoadImageResource(const CResourceChain& chain, const CResourceModule* module, uint32_t id);
// The image of icon group id nearest the size (PNG or a bitmap without file
// header); invalid when missing or damaged.
wxImage LoadIconResource(const CResourceChain& chain, uint32_t groupId, int size);
// The icon id as the first module holding it has it: a single icon image
// (type 3), else the image of icon group id nearest the size; invalid for
// id 0 and an id no module holds.
wxImage LoadIconOrGroupResource(const CResourceChain& chain, uint32_t id, int size);
// The plain bitmap resource id (type 2); invalid when missing.
wxImage LoadBitmapResource(const CResourceChain& chain, uint32_t id);

} // namespace talvorn
