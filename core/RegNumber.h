// An integer-range pattern of selection texts: two integers joined by "-", or one integer.
#pragma once

#include "core/Pattern.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Halcyne {

class RegNumber : public Pattern<std::string> {
public:
    // A range "low-high" (a leading '-' belongs to the first number), else a single value;
    // the empty text gives 0 to 1. Numbers are read as atol reads them.
    explicit RegNumber(const std::string& text);

    std::unique_ptr<Pattern<std::string>> Copy() const override;
    // The text's value lies in the range (with `whole`: equals both ends).
    bool Match(const std::string& text, bool whole) override;

    // True when the text is a range whose sides are digit runs with at most one sign.
    static bool IsRegNumber(const std::string& text);

private:
    std::int32_t high = 1;
    std::int32_t low = 0;
};

} // namespace Halcyne
