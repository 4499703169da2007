#pragma once
// Names of the device and its owner. The registry stand-in holds them when
// the installation wrote them; otherwise the owner is the user's full name
// from the password database (else the login name) and the device is the
// host name.

#include "platform/Registry.h"

#include <string>

namespace talvorn {

// "Name" of HKEY_CURRENT_USER\ControlPanel\Owner (at most 128 characters).
std::wstring GetDeviceOwnerName(const CRegistry& registry);
// "Name" of HKEY_LOCAL_MACHINE\Ident.
std::wstring GetDeviceName(const CRegistry& registry);
// "Prefix" and the number "Index" of HKEY_LOCAL_MACHINE\Drivers\BuiltIn\Backlight
// as "%s%d:"; "BKL1:" when the key or either value is missing or of another type.
std::wstring GetBacklightDeviceName(const CRegistry& registry);

} // namespace talvorn
