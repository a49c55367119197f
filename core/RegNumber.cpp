// Integer-range patterns ("12-40" or "7") of selection texts: parsing the two bounds and testing
// whether a number text lies between them.
#include "core/RegNumber.h"

#include "platform/NumberText.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace Halcyne {

namespace {

// atol as the original runtime computed it: a number prefix, 0 for none, clamped to the
// 32-bit range on overflow.
std::int32_t NumberPrefix(std::string_view text)
{
    long value = 0;
    ParseLong(text, value);
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// The separating '-' of a range: the first at index 1 or more, not the last character.
bool SplitRange(std::string_view text, std::string_view& left, std::string_view& right)
{
    if (text.empty())
        return false;
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos || dash + 1 == text.size())
        return false;
    left = text.substr(0, dash);
    right = text.substr(dash + 1);
    return true;
}

bool IsSignedDigitRun(std::string_view side)
{
    if (!side.empty() && (side[0] == '+' || side[0] == '-'))
        side.remove_prefix(1);
    if (side.empty())
        return false;
    for (const char c : side) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

RegNumber::RegNumber(const std::string& text)
{
    whole = false;
    if (text.empty())
        return; // 0 to 1
    std::string_view left;
    std::string_view right;
    if (SplitRange(text, left, right)) {
        low = NumberPrefix(left);
        high = NumberPrefix(right);
    } else {
        low = high = NumberPrefix(text);
    }
}

std::unique_ptr<Pattern<std::string>> RegNumber::Copy() const
{
    return std::make_unique<RegNumber>(*this);
}

bool RegNumber::Match(const std::string& text, bool wholeValue)
{
    const std::int32_t v = NumberPrefix(text);
    if (wholeValue)
        return v == low && v == high;
    return low <= v && v <= high;
}

bool RegNumber::IsRegNumber(const std::string& text)
{
    std::string_view left;
    std::string_view right;
    return SplitRange(text, left, right) && IsSignedDigitRun(left) && IsSignedDigitRun(right);
}

} // namespace Halcyne
