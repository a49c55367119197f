// CStrException: carries a reader's fatal message out of deeply nested reading code to the
// registry, which reports the text as its error message. Thrown and caught by value.
#pragma once

#include "platform/Exceptions.h"

#include <string>

namespace Halcyne {

class CStrException : public CException {
public:
    explicit CStrException(std::string message) : CException(std::move(message)) {}

    const std::string& GetText() const { return m_message; }
    // At most size - 1 characters of the text, always terminated (nothing for size 0); the
    // help context, when asked for, is 0.
    bool GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext = nullptr) const;
};

} // namespace Halcyne
