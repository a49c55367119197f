// PointGroupMatcher: decides whether a symmetry operation maps a molecule onto itself.
//
// The rule: every atom's image lies within tol of some atom with the same label, each coordinate
// separately (a box, not a sphere); any atom may serve, itself included, and one atom may serve
// several images. Testing every image against every atom makes one test O(n^2) and the whole
// analysis hours for a thousand atoms, so the atoms sit in a hash of cells of at least 2*tol per
// side (an image's box meets at most two cells a side) and each test is O(n). An atom with
// few atoms of its kind at its distance from the centre compares its image with just those. The atoms are
// tried in the order most likely to fail first (fewest same-label atoms at a similar distance
// from the centre, atoms at the centre last); the answer does not depend on that order.
#pragma once

#include "host/engine/PointGroupDirectionFilter.h"
#include "host/engine/PointGroupMath.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace PointGroup {

class PointGroupMatcher {
public:
    // labelIds[i] is the kind of atom i (equal ids, equal labels). Atoms with coordinates that
    // are not finite match nothing.
    PointGroupMatcher(const std::vector<int>& labelIds, const std::vector<Vec3>& positions, double tol);

    // True when an atom of that kind lies within tol of image, each coordinate separately.
    bool HasMatch(const Vec3& image, int labelId) const;

    bool IsInversionSymmetric() const;
    bool IsReflectionSymmetric(const Vec3& normal) const;
    // The axis vector's length is the order: a turn by 2*pi/|axis|.
    bool IsRotationSymmetric(const Vec3& axis) const;
    // The turn followed by the inversion through the origin.
    bool IsRotoinversionSymmetric(const Vec3& axis) const;

    // A pre-test for rotoinversion axes of that order, built on the atom tried first; none when
    // that atom has no short list of candidates.
    std::optional<PointGroupDirectionFilter> RotoinversionFilter(int order, int bins) const;

private:
    enum class Operation : uint8_t { Inversion, Reflection, Rotation, Rotoinversion };

    struct Cell {
        uint64_t key = 0;
        uint32_t begin = 0;
        uint32_t end = 0;  // 0 marks an empty slot
    };

    // v names the operation for the memory of failures.
    template <typename Image>
    bool MapsOntoItself(Operation operation, const Vec3& v, const Image& image) const;
    // Whether the image of that atom under a turn, reflection or inversion matches one of the
    // atoms of its kind at a similar distance from the centre: the same answer as HasMatch.
    bool HasShortListMatch(const Vec3& image, int atom) const;
    bool Remembered(Operation operation, const Vec3& v) const;
    void RememberFailure(Operation operation, const Vec3& v) const;
    AxisRotation Rotation(const Vec3& axis) const;
    uint64_t CellKey(int labelId, int64_t ix, int64_t iy, int64_t iz) const;
    const Cell* FindCell(uint64_t key) const;

    double tol_;
    double cellSize_ = 1.0;
    double extent_ = 0.0;  // the largest coordinate in size
    std::vector<Vec3> positions_;
    std::vector<int> labelIds_;
    std::vector<int> testOrder_;       // atoms, most discriminating first
    std::vector<Vec3> cellPositions_;  // atoms grouped by cell
    std::vector<int> cellLabels_;
    std::vector<uint32_t> shortList_;  // per atom, its candidates in shortPositions_
    std::vector<bool> hasShortList_;
    std::vector<Vec3> shortPositions_;
    std::vector<Cell> table_;          // open addressing, size a power of two
    uint64_t tableMask_ = 0;

    // Operations that failed late, by their exact numbers: candidates from atoms related by
    // symmetry often give the very same vector again.
    struct FailureKey {
        Operation operation;
        uint64_t x, y, z;
        bool operator==(const FailureKey&) const = default;
    };
    struct FailureKeyHash {
        size_t operator()(const FailureKey& k) const;
    };
    mutable std::unordered_set<FailureKey, FailureKeyHash> failures_;

    // cos - 1 and sin of the last few turn angles, by the exact axis length.
    struct AngleEntry {
        double length = -1.0;
        double cosMinusOne = 0.0;
        double sin = 0.0;
    };
    mutable AngleEntry angles_[4];
    mutable unsigned nextAngle_ = 0;
};

}  // namespace PointGroup
