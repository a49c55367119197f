// Segments, helix cylinders and the plan of arrows and tubes of the schematic cartoon.
#include "datamodel/structure/biopolymer/SchematicGeometry.h"

#include "core/DisplayList3D.h"
#include "datamodel/structure/biopolymer/ChainGeometry.h"

namespace Halcyne::Protein {

Tessellation SchematicTessellation(int quality, Tessellation current)
{
    switch (quality) {
    case 0: return {5, 5};
    case 1: return {8, 8};
    case 2: return {14, 14};
    case 3: return {20, 20};
    default: return current;
    }
}

// Walks the residues once and closes a run when the environment changes or the chain ends. first
// and last hold the open run; previous is the environment of the residue before i, thus of the run
// being closed. A single residue gives no segment.
void SegmentSchematic(const std::vector<SecondaryStructure>& environments, std::vector<SchematicSegment>& segments)
{
    segments.clear();
    const int n = static_cast<int>(environments.size());
    // One step pushes at most two segments, a linking coil and the closed run, so this reservation
    // is never outgrown.
    segments.reserve(2 * environments.size());
    int first = 0;
    int last = 0;
    SecondaryStructure previous = Coil;
    for (int i = 0; i < n; ++i) {
        const SecondaryStructure e = environments[static_cast<std::size_t>(i)];
        if (i > 0)
            previous = environments[static_cast<std::size_t>(i) - 1];
        // At a change last keeps the end of the old run, and residue i starts the next one at the
        // bottom of the loop.
        if (i == 0 || e == previous)
            last = i;
        if (i == 0 || (e == previous && i != n - 1))
            continue;
        // A coil overlaps its neighbours by one residue so that its tube touches them. For coil
        // 0-1, helix 2-4, coil 5-6 the segments are {0, 2}, {2, 4} and {4, 6}.
        if (previous == Coil) {
            if (first > 0)
                --first;
            if (last < n - 1)
                ++last;
        } else if (previous == Sheet && last - first == 1 && !segments.empty() &&
                   segments.back().environment == Coil) {
            // The coil before had been stretched onto the strand's first residue; pulling it back
            // makes both meet one residue earlier. Coil 0-1 and strand 2-3 were {0, 2} and {2, 3}
            // and become {0, 1} and {1, 3}. The third residue matters, as PlanSchematic draws no
            // arrow for two points.
            --segments.back().last;
            --first;
        }
        // When helix 0-2 meets a strand at residue 3, {2, 3} is stored as a coil ahead of the
        // helix {0, 2}. The last segment stored is then the helix, so a short strand following it
        // borrows no residue.
        if (previous != Coil && e != Coil)
            segments.push_back({i - 1, i, Coil});
        segments.push_back({first, last, previous});
        first = last = i;
    }
}

void FitHelixAxis(const Point3d::Array& points, Point3d::Array& axis)
{
    // points and axis must be different arrays, since this would empty the input. With fewer than
    // two points the caller finds axis empty.
    axis.clear();
    if (points.size() < 2)
        return;
    for (std::size_t t = 0; t < points.size(); ++t)
        axis.emplace_back(1.5 * static_cast<double>(t), 0.0, 0.0);
    // The fit writes its result to axis, so the straight reference needs a copy of its own. Four
    // points put it at x = 0, 1.5, 3 and 4.5.
    const Point3d::Array reference = axis;
    RMSBestFit(reference, points, axis);
}

// Reads axis[1] and axis[c - 2], so the caller must rule out shorter axes, as PlanSchematic does.
Point3d AddSchematicHelix(const Point3d::Array& axis, const Color& color, uint32_t chainID, DisplayList3D& list)
{
    const std::size_t c = axis.size();
    CylinderPrimitive cylinder(axis[0], color, axis[c - 1], color, kSchematicHelixRadius, chainID);
    cylinder.SetIsCapped(false);
    list.Add(cylinder);
    const Point3d d1 = Normalize(axis[1] - axis[0]);
    // The start tip lies 0.6 along the axis, inside the cylinder, so this cone forms a hollow; the
    // end tip below stands 1.2 beyond the last axis point.
    const Point3d startTip = axis[0] + (2.0f * 0.3f) * d1;
    list.Add(ConePrimitive(axis[0], startTip, color, kSchematicHelixRadius, 0));
    const Point3d d2 = Normalize(axis[c - 1] - axis[c - 2]);
    const Point3d endTip = axis[c - 1] + (2.0f * 0.6f) * d2;
    list.Add(ConePrimitive(axis[c - 1], endTip, color, kSchematicHelixRadius, 0));
    return startTip;
}

namespace {

// The anchors of residues first to last that have a C-alpha atom.
void CollectSchematicAnchors(const std::vector<SchematicResidue>& residues, const Point3d::Array& anchors,
                             const SchematicSegment& segment, Point3d::Array& points)
{
    // Residues without a C-alpha are skipped because their anchor is only a default point. The
    // result can therefore be shorter than the segment, even empty, and callers check its size.
    points.clear();
    for (int r = segment.first; r <= segment.last; ++r)
        if (residues[static_cast<std::size_t>(r)].hasCAlpha)
            points.push_back(anchors[static_cast<std::size_t>(r)]);
}

} // namespace

// Works in two passes over the same anchors: the helices are drawn and move their end anchors,
// then the other segments read the moved anchors. Swapping the passes would leave tubes ending at
// the C-alpha atoms instead of on the helix axes.
void PlanSchematic(const std::vector<SchematicResidue>& residues, bool chainSelected, uint32_t chainID,
                   DisplayList3D& list, std::vector<SchematicPiece>& pieces)
{
    pieces.clear();
    const std::size_t n = residues.size();
    if (n < 3)
        return;

    std::vector<SecondaryStructure> environments(n);
    Point3d::Array anchors(n);
    for (std::size_t i = 0; i < n; ++i) {
        environments[i] = residues[i].environment;
        if (residues[i].hasCAlpha)
            anchors[i] = residues[i].cAlpha;
    }
    std::vector<SchematicSegment> segments;
    SegmentSchematic(environments, segments);

    std::vector<Color> colors(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
        // Integer division takes the lower of two middle residues: segment 2 to 5 uses residue 3.
        const auto middle = static_cast<std::size_t>((segments[s].first + segments[s].last) / 2);
        colors[s] = chainSelected ? Color::Selected() : residues[middle].color;
    }

    // Helices first: the coils that join them must meet their axes.
    Point3d::Array points;
    Point3d::Array axis;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const SchematicSegment& segment = segments[s];
        if (segment.environment != Helix)
            continue;
        CollectSchematicAnchors(residues, anchors, segment, points);
        if (points.size() < 2)
            continue;
        FitHelixAxis(points, axis);
        // A coil reaches onto the helix's first or last residue, so moving these two anchors moves
        // the coil's end point as well. The coil before ends at the start cone's tip, the coil
        // after begins at the last axis point.
        anchors[static_cast<std::size_t>(segment.first)] = AddSchematicHelix(axis, colors[s], chainID, list);
        anchors[static_cast<std::size_t>(segment.last)] = axis.back();
    }

    for (std::size_t s = 0; s < segments.size(); ++s) {
        const SchematicSegment& segment = segments[s];
        if (segment.environment == Helix)
            continue;
        CollectSchematicAnchors(residues, anchors, segment, points);
        if (points.empty())
            continue;
        SchematicPiece piece;
        piece.color = colors[s];
        if (segment.environment == Sheet) {
            if (points.size() <= 2)
                continue;
            piece.kind = SchematicPiece::Arrow;
        } else {
            piece.kind = SchematicPiece::Tube;
            if (s > 0) {
                // The far end of the neighbour gives the direction. For a coil after helix 2 to 6
                // this is anchor 2, the start cone's tip, while the tube begins at the end of the
                // same axis, so it leaves along the helix. The end anchor below works likewise
                // with the next segment's last residue.
                const auto r = static_cast<std::size_t>(segments[s - 1].first);
                piece.hasStart = residues[r].hasCAlpha;
                piece.start = anchors[r];
            }
            if (s + 1 < segments.size()) {
                const auto r = static_cast<std::size_t>(segments[s + 1].last);
                piece.hasEnd = residues[r].hasCAlpha;
                piece.end = anchors[r];
            }
        }
        piece.points = points;
        pieces.push_back(std::move(piece));
    }
}

void AddSchematic(const std::vector<SchematicResidue>& residues, bool chainSelected, uint32_t chainID,
                  Tessellation tessellation, DisplayList3D& list)
{
    std::vector<SchematicPiece> pieces;
    PlanSchematic(residues, chainSelected, chainID, list, pieces);
    const OIDArray noIDs;
    ColorArray colors;
    for (SchematicPiece& piece : pieces) {
        const int c = static_cast<int>(piece.points.size());
        if (piece.kind == SchematicPiece::Arrow) {
            // Smoothing rewrites the points it is given; here that touches only the local piece,
            // not the residues.
            DisplayArrow(piece.points, c, 3.8, 1.9, 1.3, 0.3, 4, 3, piece.color, chainID, list);
            continue;
        }
        colors.assign(piece.points.size(), piece.color);
        // A null pointer stands for a tangent anchor that is absent, at a chain end or where the
        // residue has no C-alpha.
        DisplaySplineTube(piece.points, colors, c, piece.hasStart ? &piece.start : nullptr,
                          piece.hasEnd ? &piece.end : nullptr, tessellation.steps, tessellation.sides, 0.4, 2.0, 3,
                          chainID, noIDs, list);
    }
}

} // namespace Halcyne::Protein
