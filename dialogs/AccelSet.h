#pragma once
// Keyboard shortcuts: the user's set stored in the settings, the default set
// (accelerator resource 128) and the readable names of keys and shortcuts.
// Records keep virtual-key codes; the frame turns them into wx accelerators.

#include "core/util/SettingsStore.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"

#include <span>
#include <string>
#include <vector>

namespace talvorn {

using AccelList = std::vector<CAcceleratorRecord>;

inline constexpr const wchar_t* kAccelSetKey = L"ChessFrame:AccelSet";
inline constexpr const wchar_t* kAllKeysKey = L"ChessFrame:AllKeys";
inline constexpr uint32_t kDefaultAcceleratorsId = 128;
// The flag bits a shortcut keeps: virtual key, no highlight, Shift, Ctrl, Alt.
inline constexpr uint8_t kAccelFlagMask = 0x1F;

// Reads the stored block: a 32-bit count, then 8-byte records. Only whole
// records within the block are read whatever the count says; flags keep
// their five bits and records without a key are dropped.
void ParseAccelBlob(std::span<const unsigned char> blob, AccelList& list);
std::vector<unsigned char> WriteAccelBlob(const AccelList& list);

void LoadDefaultAccelerators(const CResourceChain& chain, AccelList& list);
// The stored set, or the default set when none (or no usable record) is stored.
void LoadAccelSet(const CSettingsStore& settings, const CResourceChain& chain, AccelList& list);
void StoreAccelSet(CSettingsStore& settings, const AccelList& list);

// The same key: equal keys and flags apart from the no-highlight bit.
bool IsSameAccelKey(const CAcceleratorRecord& a, const CAcceleratorRecord& b);
// The index of the first record naming the same key, -1 when none.
int FindAccel(const AccelList& list, const CAcceleratorRecord& record);

// The command of a character shortcut ("+", "-", "0") for the character a
// key typed: Shift is part of typing the character and is not compared, Ctrl
// and Alt are. 0 when no such shortcut is in the list.
unsigned FindCharacterCommand(const AccelList& list, wchar_t typed, bool control, bool alt);

// The name of a virtual key (its low 8 bits), from the string table.
std::wstring KeyName(unsigned virtualKey, const CResourceChain& chain);
// "Alt+Ctrl+Shift+F1", or the character of a character shortcut.
std::wstring AccelText(const CAcceleratorRecord& record, const CResourceChain& chain);
// The shortcuts' texts joined with ", ".
std::wstring AccelListText(const AccelList& list, const CResourceChain& chain);

} // namespace talvorn
