// Tube, ring and arrow geometry of the chain drawing styles: a connector between two points,
// a ring slab over a closed polygon of atoms, a tube along a spline through a chain of points
// and a flat arrow along a smooth curve. Each builder follows the display list's render mode:
// mode 1 gets lit meshes and cylinders, mode 2 lines.
#pragma once


#include "core/ColorArray.h"
#include "core/OIDArray.h"
#include "core/Point3d.h"
#include "core/TriangleMeshPrimitive.h"

namespace Halcyne {

class DisplayList3D;

using ArrowVertexArray = TriangleMeshPrimitive::VertexArray;
using ArrowTriangleArray = TriangleMeshPrimitive::TriangleArray;

// A cylinder of the radius (mode 1) or a line of width 2 (mode 2), each half in its end's colour.
void DisplayConnector(const Point3d& first, const Color& firstColor, const Point3d& second,
                      const Color& secondColor, double radius, unsigned id, DisplayList3D& list);

// The first n points as a closed plate 2·thickness thick whose rim lies thickness/2 outside them.
void DisplayRingSlab(const Point3d::Array& points, int n, double thickness, const Color& color, unsigned id,
                     DisplayList3D& list);

// A closed tube along the Hermite spline through the first n points (mode 1), or nothing. With
// an empty ids array the mesh carries id; otherwise every vertex carries the id of its point.
// Smoothing passes rewrite the caller's points.
void DisplaySplineTube(Point3d::Array& points, const ColorArray& colors, int n, const Point3d* start,
                       const Point3d* end, int pointsPerInterval, int sides, double radius, double tangentScale,
                       int smoothingPasses, unsigned id, const OIDArray& ids, DisplayList3D& list);

// The shape of an arrow through the first `count` points.
struct ArrowShape {
    int count;
    double tangentScale;
    double headHalfWidth;
    double shaftHalfWidth;
    double halfThickness;
    int intervalSamples; // one more than the samples per interval; 2 draws the outline
    int smoothingPasses; // written back into the points
    Color color;         // of the outline
    unsigned id;
};

// The arrow of the shape. Mode 2 (intervalSamples) adds the outline to the list and leaves both
// arrays empty; any other mode fills the arrays (vertex colours 0) and adds nothing.
void BuildArrowGeometry(Point3d::Array& points, const ArrowShape& shape, DisplayList3D& list, ArrowVertexArray& vertices,
                        ArrowTriangleArray& triangles);

// The arrow in one colour, one mesh with the identifier.
void DisplayArrow(Point3d::Array& points, int n, double d1, double d2, double d3, double d4, int a, int b,
                  const Color& color, unsigned id, DisplayList3D& list);

// The arrow coloured and identified per point: every vertex within 3.75 of point j takes colour
// j and id j, later points winning; the rest stay white with identifier 0.
void DisplayMultiColorArrow(Point3d::Array& points, int n, double d1, double d2, double d3, double d4, int a, int b,
                            const ColorArray& colors, unsigned id, const OIDArray& ids, DisplayList3D& list);

}  // namespace Halcyne
