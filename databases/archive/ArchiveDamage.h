#pragma once
// Damage found while reading an archive container: raised as CKRZException
// with a message that names what was wrong.

#include "core/util/ExceptionEx.h"

namespace talvorn {

[[noreturn]] void ThrowArchiveDamaged(const wchar_t* what);
// The protected container's deciphered data makes no sense: the password
// was wrong (string 3122).
[[noreturn]] void ThrowWrongPassword();

constexpr unsigned kStringWrongPassword = 3122;

} // namespace talvorn
