// LatticeOffset: conversion from points and the archive form.
#include "datamodel/structure/molecule/LatticeOffset.h"

#include "core/Point3d.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Halcyne {

namespace {

// Truncation toward zero that never converts NaN or an out-of-range value.
int TruncateToIntForOffset(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    if (x <= kLowest)
        return std::numeric_limits<int>::min();
    if (x >= kHighest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(x);
}

} // namespace

LatticeOffset& LatticeOffset::operator=(const Point3d& p)
{
    Set(TruncateToIntForOffset(p.GetX()), TruncateToIntForOffset(p.GetY()), TruncateToIntForOffset(p.GetZ()));
    return *this;
}

void LatticeOffset::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (int16_t v : m_v)
            ar << static_cast<int32_t>(v);
    } else {
        int32_t v[3];
        ar >> v[0] >> v[1] >> v[2];
        Set(v[0], v[1], v[2]);
    }
}

} // namespace Halcyne
