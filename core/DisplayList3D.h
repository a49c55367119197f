// DisplayList3D: the container between the data model and everything that draws or measures it.
// Objects add primitives; the list keeps one array per kind and files the kinds that can be
// see-through (spheres, ellipsoids, cylinders, tetrahedra, meshes) into an opaque and a
// transparent array by the fourth byte of their deciding colour. Pick dots reduce the list to
// points that carry the identifier of the object that drew them.
#pragma once

#include "core/AnnotationPrimitives.h"
#include "core/LinePrimitives.h"
#include "core/PrimitiveArray.h"
#include "core/SolidPrimitives.h"
#include "core/TetrahedronPrimitive.h"
#include "core/TextPrimitives.h"
#include "core/TriangleMeshPrimitive.h"
#include "core/VolumePrimitive.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class DisplayList3D {
public:
    // Objects add their full primitives in Normal mode and their reduced ones in Fast mode;
    // the list itself never looks at it.
    enum RenderMode : int32_t { Normal = 1, Fast = 2 };
    using DotArray = std::vector<DotPrimitive>;
    using OIDMap = std::unordered_map<unsigned, unsigned>;

    DisplayList3D() = default;
    // A copy is an empty list and assignment leaves the target unchanged: lists are combined
    // with Add(const DisplayList3D&). Moving is disabled so that a list is never emptied by
    // being returned or stored by value.
    DisplayList3D(const DisplayList3D&) {}
    void operator=(const DisplayList3D&) {}
    DisplayList3D(DisplayList3D&&) = delete;
    void operator=(DisplayList3D&&) = delete;
    ~DisplayList3D() = default;

    RenderMode GetRenderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode) { m_renderMode = mode; }

    // Each Add returns the index that the copy received in the array that took it.
    int Add(const LinePrimitive& p);
    int Add(const DashedLinePrimitive& p);
    int Add(const LineArrayPrimitive& p);
    int Add(const TetrahedronPrimitive& p);
    int Add(const SpherePrimitive& p);
    int Add(const EllipsoidPrimitive& p);
    int Add(const CylinderPrimitive& p);
    int Add(const ConePrimitive& p);
    int Add(const TrianglePrimitive& p);
    int Add(const TriangleMeshPrimitive& p);
    int Add(const DotPrimitive& p);
    int Add(const ArcPrimitive& p);
    // An arc carries its points: a temporary moves in instead of being copied.
    int Add(ArcPrimitive&& p);
    int Add(const Text3DPrimitive& p);
    int Add(const Rect2DPrimitive& p);
    int Add(const VolumePrimitive& p);
    int Add(const LineSegmentPrimitive& p);
    int Add(const PolylinePrimitive& p);
    int Add(const RectanglePrimitive& p);
    int Add(const EllipsePrimitive& p);
    int Add(const TriangleShapePrimitive& p);
    int Add(const TextStringPrimitive& p);
    int Add(const TextBoxPrimitive& p);
    int Add(const TextCalloutPrimitive& p);
    // Appends copies of every array of other to the same array here; the render mode stays.
    void Add(const DisplayList3D& other);

    // Empties every array; the render mode stays.
    void Clear();
    // The elements of every array except the meshes, plus the vertices of every mesh.
    int GetNumPrim() const;
    // True when GetNumPrim is 0 (a list of meshes without vertices is empty).
    bool IsEmpty() const { return GetNumPrim() == 0; }

    // Replace dots by the 3-D (or 2-D annotation) pick dots; return their number.
    int GetPickDots(DotArray& dots) const;
    int GetPickDots2D(DotArray& dots) const;
    // The same dots as GetPickDots, in its order, one at a time without an array of them all.
    void ForEachPickDot(const std::function<void(const DotPrimitive&)>& visit) const;
    // Lines come first among the pick dots, and a line's dots are known when it is added: from
    // now on the list hands them to sink at once (those of the lines of lists added to it too)
    // and keeps no line, so that the sink's dots followed by ForEachPickDot's are GetPickDots's
    // in its order, without the memory of the lines (two for every bond). Lines handed on are
    // gone: getters, counts, Clear, SetOID and TranslateOIDs no longer see them, and a list
    // added to itself does not repeat them. An empty sink keeps lines again from then on.
    void StreamLinePickDots(std::function<void(const DotPrimitive&)> sink);

    // Replaces every identifier that is a key of the map by its value, once (no chaining).
    void TranslateOIDs(const OIDMap& map);
    // Gives every primitive (except cones, and the second end of lines) the identifier id.
    void SetOID(unsigned id);

    // Element getters take an index below the count.
    int GetNumLines() const { return Count(m_lines); }
    const LinePrimitive& GetLine(int i) const { return m_lines[Index(i)]; }
    int GetNumDashedLines() const { return Count(m_dashedLines); }
    const DashedLinePrimitive& GetDashedLine(int i) const { return m_dashedLines[Index(i)]; }
    int GetNumLineArrays() const { return Count(m_lineArrays); }
    const LineArrayPrimitive& GetLineArray(int i) const { return m_lineArrays[Index(i)]; }
    int GetNumOpaqueTetrahedrons() const { return Count(m_opaqueTetrahedra); }
    const TetrahedronPrimitive& GetOpaqueTetrahedron(int i) const { return m_opaqueTetrahedra[Index(i)]; }
    int GetNumTransparentTetrahedrons() const { return Count(m_transparentTetrahedra); }
    const TetrahedronPrimitive& GetTransparentTetrahedron(int i) const { return m_transparentTetrahedra[Index(i)]; }
    int GetNumOpaqueSpheres() const { return Count(m_opaqueSpheres); }
    const SpherePrimitive& GetOpaqueSphere(int i) const { return m_opaqueSpheres[Index(i)]; }
    int GetNumTransparentSpheres() const { return Count(m_transparentSpheres); }
    const SpherePrimitive& GetTransparentSphere(int i) const { return m_transparentSpheres[Index(i)]; }
    int GetNumOpaqueEllipsoids() const { return Count(m_opaqueEllipsoids); }
    const EllipsoidPrimitive& GetOpaqueEllipsoid(int i) const { return m_opaqueEllipsoids[Index(i)]; }
    int GetNumTransparentEllipsoids() const { return Count(m_transparentEllipsoids); }
    const EllipsoidPrimitive& GetTransparentEllipsoid(int i) const { return m_transparentEllipsoids[Index(i)]; }
    int GetNumOpaqueCylinders() const { return Count(m_opaqueCylinders); }
    const CylinderPrimitive& GetOpaqueCylinder(int i) const { return m_opaqueCylinders[Index(i)]; }
    int GetNumTransparentCylinders() const { return Count(m_transparentCylinders); }
    const CylinderPrimitive& GetTransparentCylinder(int i) const { return m_transparentCylinders[Index(i)]; }
    int GetNumCones() const { return Count(m_cones); }
    const ConePrimitive& GetCone(int i) const { return m_cones[Index(i)]; }
    int GetNumTriangles() const { return Count(m_triangles); }
    const TrianglePrimitive& GetTriangle(int i) const { return m_triangles[Index(i)]; }
    int GetNumOpaqueTriangleMeshes() const { return Count(m_opaqueMeshes); }
    const TriangleMeshPrimitive& GetOpaqueTriangleMesh(int i) const { return m_opaqueMeshes[Index(i)]; }
    int GetNumTransparentTriangleMeshes() const { return Count(m_transparentMeshes); }
    const TriangleMeshPrimitive& GetTransparentTriangleMesh(int i) const { return m_transparentMeshes[Index(i)]; }
    int GetNumDots() const { return Count(m_dots); }
    const DotPrimitive& GetDot(int i) const { return m_dots[Index(i)]; }
    int GetNumArcs() const { return Count(m_arcs); }
    const ArcPrimitive& GetArc(int i) const { return m_arcs[Index(i)]; }
    int GetNumText3D() const { return Count(m_texts3D); }
    const Text3DPrimitive& GetText3D(int i) const { return m_texts3D[Index(i)]; }
    int GetNumRect2D() const { return Count(m_rects2D); }
    const Rect2DPrimitive& GetRect2D(int i) const { return m_rects2D[Index(i)]; }
    int GetNumVolume() const { return Count(m_volumes); }
    const VolumePrimitive& GetVolume(int i) const { return m_volumes[Index(i)]; }
    int GetNumLineSegments() const { return Count(m_lineSegments); }
    const LineSegmentPrimitive& GetLineSegment(int i) const { return m_lineSegments[Index(i)]; }
    int GetNumPolylines() const { return Count(m_polylines); }
    const PolylinePrimitive& GetPolyline(int i) const { return m_polylines[Index(i)]; }
    int GetNumRectangles() const { return Count(m_rectangles); }
    const RectanglePrimitive& GetRectangle(int i) const { return m_rectangles[Index(i)]; }
    int GetNumEllipses() const { return Count(m_ellipses); }
    const EllipsePrimitive& GetEllipse(int i) const { return m_ellipses[Index(i)]; }
    int GetNumTriangleShapes() const { return Count(m_triangleShapes); }
    const TriangleShapePrimitive& GetTriangleShape(int i) const { return m_triangleShapes[Index(i)]; }
    int GetNumTextStrings() const { return Count(m_textStrings); }
    const TextStringPrimitive& GetTextString(int i) const { return m_textStrings[Index(i)]; }
    int GetNumTextBoxes() const { return Count(m_textBoxes); }
    const TextBoxPrimitive& GetTextBox(int i) const { return m_textBoxes[Index(i)]; }
    int GetNumTextCallouts() const { return Count(m_textCallouts); }
    const TextCalloutPrimitive& GetTextCallout(int i) const { return m_textCallouts[Index(i)]; }

private:
    // Hands each pick dot's point and identifier to emit, in GetPickDots's order.
    template <class Emit>
    void WalkPickDots(Emit&& emit) const;
    template <typename Array>
    static int Count(const Array& v)
    {
        return static_cast<int>(v.size());
    }
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    // The 28 arrays in their order, as pointers to members.
    static constexpr auto Arrays();

    RenderMode m_renderMode = Normal;
    std::function<void(const DotPrimitive&)> m_lineSink;
    int m_streamedLines = 0;
    PrimitiveArray<LinePrimitive> m_lines;
    PrimitiveArray<DashedLinePrimitive> m_dashedLines;
    std::vector<LineArrayPrimitive> m_lineArrays;
    PrimitiveArray<TetrahedronPrimitive> m_opaqueTetrahedra;
    PrimitiveArray<TetrahedronPrimitive> m_transparentTetrahedra;
    PrimitiveArray<SpherePrimitive> m_opaqueSpheres;
    PrimitiveArray<SpherePrimitive> m_transparentSpheres;
    PrimitiveArray<EllipsoidPrimitive> m_opaqueEllipsoids;
    PrimitiveArray<EllipsoidPrimitive> m_transparentEllipsoids;
    PrimitiveArray<CylinderPrimitive> m_opaqueCylinders;
    PrimitiveArray<CylinderPrimitive> m_transparentCylinders;
    PrimitiveArray<ConePrimitive> m_cones;
    PrimitiveArray<TrianglePrimitive> m_triangles;
    std::vector<TriangleMeshPrimitive> m_opaqueMeshes;
    std::vector<TriangleMeshPrimitive> m_transparentMeshes;
    PrimitiveArray<DotPrimitive> m_dots;
    std::vector<ArcPrimitive> m_arcs;
    std::vector<Text3DPrimitive> m_texts3D;
    std::vector<Rect2DPrimitive> m_rects2D;
    std::vector<VolumePrimitive> m_volumes;
    std::vector<LineSegmentPrimitive> m_lineSegments;
    std::vector<PolylinePrimitive> m_polylines;
    std::vector<RectanglePrimitive> m_rectangles;
    std::vector<EllipsePrimitive> m_ellipses;
    std::vector<TriangleShapePrimitive> m_triangleShapes;
    std::vector<TextStringPrimitive> m_textStrings;
    std::vector<TextBoxPrimitive> m_textBoxes;
    std::vector<TextCalloutPrimitive> m_textCallouts;
};

} // namespace Halcyne
