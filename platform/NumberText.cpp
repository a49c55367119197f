// Locale-independent number text.
#include "platform/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// The handle is created once, on the first call, and kept for the life of the process, so callers
// may hold it without freeing it.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// RAII switch of this thread's locale to "C" for the printf family.
class ScopedCLocale {
public:
    // uselocale changes only the calling thread and returns what was set before, which the
    // destructor puts back on every way out.
    ScopedCLocale() : m_previous(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string FormatTextV(const char* format, va_list args)
{
    // Covers both formatting passes below, so the length measured by the first holds for the
    // second.
    ScopedCLocale cLocale;
    char small[256];
    va_list copy;
    // The first pass uses up the copy; args stays unread for the second.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    // n leaves out the terminating NUL: 255 characters fit in the 256 bytes, while 256 would be
    // cut short and take the second pass.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    // The extra byte takes the NUL that vsnprintf writes; the resize drops it again.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatTextV(format, args);
    va_end(args);
    return out;
}

std::size_t ParseDouble(std::string_view text, double& value)
{
    // strtod needs a terminated string; numbers are short, so copy at most a bounded prefix
    // beyond the leading blanks.
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    const std::string copy(text.substr(start, 512));
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, CLocale());
    const std::size_t used = static_cast<std::size_t>(end - copy.c_str());
    // Nothing converted gives 0 even when blanks were skipped, so a text of two blanks returns 0,
    // not 2.
    if (used == 0)
        return 0;
    value = v;
    // Counts from the start of text: for two blanks and "1.5x", 2 + 3 = 5, the index of the x.
    return start + used;
}

std::size_t ParseLong(std::string_view text, long& value, int base, bool* overflow)
{
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    const std::string copy(text.substr(start, 512));
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this call's.
    errno = 0;
    const long v = strtol_l(copy.c_str(), &end, base, CLocale());
    const bool range = errno == ERANGE;
    const std::size_t used = static_cast<std::size_t>(end - copy.c_str());
    if (overflow != nullptr)
        *overflow = range;
    if (used == 0)
        return 0;
    value = v;
    return start + used;
}

namespace {

bool OnlySpaceFrom(std::string_view text, std::size_t pos)
{
    for (; pos < text.size(); ++pos) {
        if (!IsSpace(text[pos]))
            return false;
    }
    return true;
}

} // namespace

bool ParseWholeDouble(std::string_view text, double& value)
{
    double v = 0;
    const std::size_t used = ParseDouble(text, v);
    if (used == 0 || !OnlySpaceFrom(text, used))
        return false;
    value = v;
    return true;
}

bool ParseWholeLong(std::string_view text, long& value, int base)
{
    long v = 0;
    bool overflow = false;
    const std::size_t used = ParseLong(text, v, base, &overflow);
    // A clamped number still has a non-zero count, so the overflow flag is tested on its own.
    if (used == 0 || overflow || !OnlySpaceFrom(text, used))
        return false;
    value = v;
    return true;
}
