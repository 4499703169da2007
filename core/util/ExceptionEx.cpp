#include "core/util/ExceptionEx.h"

#include "core/util/StringTable.h"

CExceptionEx::CExceptionEx(unsigned stringId) : m_message(LoadResourceString(stringId))
{
}
