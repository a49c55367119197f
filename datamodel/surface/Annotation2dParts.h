// What every 2-D annotation draws and stores alike: the parent test, the drawing colour, the
// whole-number widths of primitives, selection handles, and point lists in their stored form.
#pragma once

#include "core/Color.h"
#include "core/Point2d.h"

#include <cstddef>

class CArchive;

namespace Halcyne {

class DisplayList3D;
class Object;

namespace annotation2d {

// Annotations draw only while their parent is visible and not clipped.
bool ParentShows(const Object& annotation);
// The selection colour while selected, else the object's own.
Color DrawingColor(const Object& annotation);
// The width handed to a primitive: truncated toward zero (2.9 draws 2); widths that are no
// number or do not fit an int give 0 or the int's bound.
int PrimitiveWidth(float width);
// A 5 by 5 handle at the point, z 0.
void AddHandle(DisplayList3D& list, const Point2d& at, const Color& color, unsigned oid);

// The point list in the archive's array form.
void WritePoints(CArchive& ar, const Point2d::Array& points);
// Reads a point list; one with fewer than minimum points leaves points as they were.
void ReadPoints(CArchive& ar, Point2d::Array& points, std::size_t minimum);

} // namespace annotation2d
} // namespace Halcyne
