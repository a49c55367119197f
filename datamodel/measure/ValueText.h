// Numbers typed into the query and restraint properties. Both readers refuse what would store
// a value that is no finite number ("nan", "inf", a number beyond the range), which the C
// library's readers let through.
#pragma once

#include "core/StringUtils.h"
#include "platform/NumberText.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace Halcyne::valuetext {

// As atof: the number at the front of the text, 0 when there is none. False for a value that
// is not finite or does not fit a float (the fit values are stored as floats).
inline bool ReadLeadingNumber(const std::string& text, double& value, bool asFloat)
{
    double v = 0;
    if (ParseDouble(text, v) == 0)
        v = 0;
    if (!std::isfinite(v) || (asFloat && std::fabs(v) > FLT_MAX))
        return false;
    value = v;
    return true;
}

// The whole text as a number (StringUtils::StringToReal), finite only.
inline bool ReadWholeNumber(const std::string& text, double& value)
{
    double v = 0;
    if (!StringUtils::StringToReal(text.c_str(), v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace Halcyne::valuetext
