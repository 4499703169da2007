#pragma once
// The program's own exceptions. CExceptionEx carries a message loaded from
// the string table by number, an empty message, or a given text; the code
// that started the user's action catches it and shows GetMessageText().
// The subclasses add nothing but their type, by which a handler may catch
// one kind.

#include "platform/Exception.h"

#include <string>

namespace talvorn {

class CExceptionEx : public CException {
public:
    CExceptionEx() = default;
    explicit CExceptionEx(unsigned stringId);
    explicit CExceptionEx(std::wstring message) : m_message(std::move(message)) { }

    std::wstring GetMessageText() const override { return m_message; }

private:
    std::wstring m_message;
};

// The native database met a text of its older text format.
class CKRGException : public CExceptionEx {
public:
    using CExceptionEx::CExceptionEx;
};

// An archive container is damaged or cannot be opened.
class CKRZException : public CExceptionEx {
public:
    using CExceptionEx::CExceptionEx;
};

// The online database cannot be reached.
class CDBSException : public CExceptionEx {
public:
    using CExceptionEx::CExceptionEx;
};

// An engine library cannot be loaded.
class CEngineException : public CExceptionEx {
public:
    using CExceptionEx::CExceptionEx;
};

} // namespace talvorn
