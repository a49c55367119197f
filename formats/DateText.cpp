// EnglishDateText: the broken-down local time with fixed English names.
#include "formats/DateText.h"

#include <cstdio>
#include <ctime>

namespace Halcyne {

// Formats a time point as local time from fixed name tables, so the locale's day and month names
// play no part.
std::string EnglishDateText(std::chrono::system_clock::time_point when)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return std::string();
    char text[96];
    // The double remainder keeps the index inside the table even for a negative field: -1 % 7 is
    // -1, plus 7 is 6, "Sat".
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %s %d", kDays[(local.tm_wday % 7 + 7) % 7],
                  kMonths[(local.tm_mon % 12 + 12) % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_zone != nullptr ? local.tm_zone : "", local.tm_year + 1900);
    return text;
}

} // namespace Halcyne
