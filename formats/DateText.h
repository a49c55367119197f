// The "Created:" dates of written files: "Thu Dec 17 18:18:03 UTC 2026", local time with the
// zone's abbreviation, in English whatever the locale.
#pragma once

#include <chrono>
#include <string>

namespace Halcyne {

// Empty when the time cannot be broken down.
std::string EnglishDateText(std::chrono::system_clock::time_point when);

} // namespace Halcyne
