/*
 * Raises the archive errors, one with a composed text, the other with a string number.
 */
#include "databases/archive/ArchiveDamage.h"

#include <string>

namespace talvorn {

void ThrowArchiveDamaged(const wchar_t* what) { throw CKRZException(std::wstring(L"The archive is damaged: ") + what); }

void ThrowWrongPassword() { throw CKRZException(kStringWrongPassword); }

} // namespace talvorn
