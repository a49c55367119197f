// Guide points, strands, owners and normals of the protein ribbons.
#include "datamodel/structure/biopolymer/RibbonGeometry.h"

#include "core/Spline.h"

namespace Halcyne::Protein {

// Turns a chain's residues into the point grids of a ribbon. Each usable pair of neighbouring
// residues gives one row of guide points across the band, a spline draws every guide out into a
// strand, and the strands then yield normals, while each strand point is assigned an owner by its
// position. The steps run in that order and pass everything through their arguments. The
// granularity chosen here sets the points per owner; an unlisted quality keeps the current one.
int RibbonGranularity(int quality, int current)
{
    switch (quality) {
    case 0: return 5;
    case 1: return 10;
    case 2: return 15;
    case 3: return 30;
    default: return current;
    }
}

// Returns the index of the last pair's guide point, or -1 without any. Point 0 is a lead-in, pairs
// start at 1 and an end point follows: four complete residues give three pairs, a result of 3 and
// five points per guide.
int BuildRibbonGuides(const std::vector<RibbonResidue>& residues, RibbonStrands& guides,
                      std::vector<int>& ribbonResidues)
{
    ribbonResidues.clear();
    const int n = static_cast<int>(residues.size());
    if (n < 3) {
        for (Point3d::Array& guide : guides)
            guide.clear();
        return -1;
    }
    for (Point3d::Array& guide : guides)
        guide.resize(static_cast<std::size_t>(n) + 1);

    int idx = -1;
    Point3d previousWidth;     // P: the across-band vector of the last stored pair
    Point3d previousDirection; // Aprev
    Point3d lastStep;          // A of the last usable pair, for the end point
    for (int i = 0; i + 1 < n; ++i) {
        const RibbonResidue& a = residues[static_cast<std::size_t>(i)];
        const RibbonResidue& b = residues[static_cast<std::size_t>(i) + 1];
        if (!a.hasCAlpha || !b.hasCAlpha || !a.hasOxygen)
            continue;
        const Point3d& p1 = a.cAlpha;
        const Point3d& p2 = b.cAlpha;
        const Point3d A = p2 - p1;
        const Point3d B = a.oxygen - p1;
        // C is normal to the plane of the C-alpha step and the oxygen; D lies in that plane,
        // across the step, on the oxygen's side. With A = (1,0,0) and B = (1,1,0), C is (0,0,1)
        // and D is (0,1,0).
        Point3d C = CrossProduct(A, B);
        Point3d D = CrossProduct(C, A);
        C.Normalize();
        D.Normalize();

        Point3d M = MidPoint(p1, p2);
        if (a.environment == Helix)
            M += 2.0 * C;
        else if (a.environment == Turn)
            M += (DotProduct(previousDirection, C) >= 0 ? 1.2 : -1.2) * C;

        D *= a.halfWidth;
        const Point3d L = M - D;
        const Point3d R = M + D;
        // A quarter of the width puts k = 0 on L, k = 2 on M and k = 4 on R.
        const Point3d step = (R - L) / 4.0;
        Point3d q[kRibbonStrands];
        for (int k = 0; k < kRibbonStrands; ++k)
            q[k] = L + static_cast<double>(k) * step;

        ++idx;
        const auto at = static_cast<std::size_t>(idx);
        if (idx == 0) {
            for (int k = 0; k < kRibbonStrands; ++k) {
                guides[k][0] = q[k] - 0.5 * A;
                guides[k][1] = q[k];
            }
            // The first pair filled two points, so the next increment must lead to 2.
            idx = 1;
            previousWidth = D;
        } else if (DotProduct(previousWidth, D) >= 0) {
            for (int k = 0; k < kRibbonStrands; ++k)
                guides[k][at] = q[k];
            previousWidth = D;
        } else {
            // The peptide plane turned its oxygen to the other side: keep the band's edges
            // where they were instead of twisting it by half a turn.
            for (int k = 0; k < kRibbonStrands; ++k)
                guides[k][at] = q[kRibbonStrands - 1 - k];
            // Stored as laid, not as computed, so the next pair is compared with the band's actual
            // direction.
            previousWidth = -D;
        }
        previousDirection = A;
        lastStep = A;
        ribbonResidues.push_back(i);
    }
    // The last residue starts no pair but owns the ribbon's end, so the list is one longer than
    // the pairs.
    ribbonResidues.push_back(n - 1);

    if (idx < 2) {
        for (Point3d::Array& guide : guides)
            guide.resize(idx < 1 ? 0 : static_cast<std::size_t>(idx) + 1);
        return idx;
    }
    for (Point3d::Array& guide : guides) {
        guide.resize(static_cast<std::size_t>(idx) + 2);
        guide[static_cast<std::size_t>(idx) + 1] = guide[static_cast<std::size_t>(idx)] + 0.5 * lastStep;
    }
    return idx;
}

void BuildRibbonStrands(Spline& spline, const RibbonStrands& guides, RibbonStrands& strands)
{
    for (int k = 0; k < kRibbonStrands; ++k)
        spline.GetCubicSpline(guides[k], strands[k]);
}

// Owners are positions in a list of count entries. At granularity 10, points 0 to 4 get 0, 5 to 9
// get 1 and 10 to 19 get 2; the last five get count - 1.
void AssignRibbonOwners(int m, int granularity, int count, std::vector<int>& owners)
{
    owners.resize(m > 0 ? static_cast<std::size_t>(m) : 0);
    if (m <= 0 || count <= 0 || granularity <= 0)
        return;
    const int h = granularity / 2;
    for (int j = 0; j < m; ++j) {
        int owner;
        if (j < h)
            owner = 0;
        else if (j >= m - h)
            owner = count - 1;
        else
            owner = (j + granularity) / granularity;
        // Strands from a spline of another granularity must not reach past the list.
        owners[static_cast<std::size_t>(j)] = owner < count ? owner : count - 1;
    }
}

void ComputeRibbonNormals(const RibbonStrands& strands, RibbonStrands& normals)
{
    const std::size_t m = strands[0].size();
    for (Point3d::Array& normal : normals)
        normal.resize(m);
    if (m < 2) {
        for (Point3d::Array& normal : normals)
            normal.assign(m, Point3d());
        return;
    }
    for (int k = 0; k < kRibbonStrands; ++k) {
        // The last strand has no next one and looks back instead; that reverses the cross product,
        // and the sign turns it round again to keep all normals on one side.
        const int neighbour = k < kRibbonStrands - 1 ? k + 1 : kRibbonStrands - 2;
        const double sign = k < kRibbonStrands - 1 ? 1.0 : -1.0;
        const Point3d::Array& S = strands[k];
        const Point3d::Array& T = strands[neighbour];
        Point3d::Array& N = normals[k];
        for (std::size_t j = 0; j + 1 < m; ++j)
            N[j] = sign * Normalize(CrossProduct(T[j] - S[j], S[j + 1] - S[j]));
        // The last point steps backwards, so the operands are swapped to keep the direction.
        N[m - 1] = sign * Normalize(CrossProduct(S[m - 2] - S[m - 1], T[m - 1] - S[m - 1]));
    }
}

} // namespace Halcyne::Protein
