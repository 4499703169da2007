/*
 * Loads the message when the exception is built, not when shown.
 */
#include "core/util/ExceptionEx.h"

#include "core/util/StringTable.h"

namespace talvorn {

CExceptionEx::CExceptionEx(unsigned stringId) : m_message(LoadResourceString(stringId)) { }

} // namespace talvorn
