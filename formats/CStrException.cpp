// CStrException: the message copy of the class library's exception protocol.
#include "formats/CStrException.h"

#include <algorithm>
#include <cstring>

namespace Halcyne {

bool CStrException::GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext) const
{
    if (helpContext != nullptr)
        *helpContext = 0;
    if (buffer != nullptr && size > 0) {
        const std::size_t n = std::min<std::size_t>(m_message.size(), size - 1);
        std::memcpy(buffer, m_message.data(), n);
        buffer[n] = '\0';
    }
    return true;
}

} // namespace Halcyne
