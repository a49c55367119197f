// Point-group analysis: the Schoenflies group of a molecule from its labelled atoms.
//
// FindPointGroup centres the atoms, classifies the shape, and searches in a fixed order for the
// inversion centre, the reflection planes, the two-fold, n-fold and improper axes, writing what
// it finds into a SymmetryElementStore; the later steps read the earlier rows back to relate the
// elements, and the elements list and the orientation read them after the run.
//
// Candidates come from atoms with equal labels (whole strings, case included): planes from
// pairs, two-fold axes from pairs and single atoms, n-fold and improper axes from triples; each
// is put in canonical direction, dropped when it lies on the line of a found element (within
// tol at the molecule's scale, see SameLineLimit), and kept when the operation maps the molecule
// onto itself (PointGroupMatcher). Tolerances are per coordinate, and the squared distances of
// the triple tests are compared with tol as they are. The relation tests compare directions.
#pragma once

#include "host/engine/PointGroupMath.h"
#include "host/engine/SymmetryElementStore.h"

#include <memory>
#include <string>
#include <vector>

namespace PointGroup {

class PointGroupMatcher;

inline constexpr int kMaxRotationOrder = 100;

// How far apart, in tolerances, two candidate lines of one element may run at the atom
// farthest from them.
inline constexpr double kSameLineReach = 1.0;

enum class PointGroupStatus {
    Ok,
    NoAtoms,                // nothing to analyse: the name stays empty and nothing is shown
    InvalidInput,           // labels and positions differ in number, a coordinate is not a number
                            // or beyond 1e100, the tolerance is not finite, or tol < 0
    OrderTooHigh,           // a maximum order above kMaxRotationOrder
    MissingElementFile,     // a step needs rows that no analysis has written
    UnsupportedQuickOrder,  // getCnAxesQuickly for an order it cannot take
};

// The message the host shows for a failed status, in English or Chinese; empty for Ok and
// for NoAtoms.
std::string PointGroupStatusMessage(PointGroupStatus status, bool chinese);

// Stored shape codes.
enum class MoleculeShape { SingleAtom = 0, Linear = 1, Planar = 2, Polyhedral = 3 };

struct PointGroupMolecule {
    std::vector<std::string> labels;
    std::vector<Vec3> positions;  // angstrom
};

struct PointGroupOutcome {
    PointGroupStatus status = PointGroupStatus::Ok;
    std::string name;  // "C2v", "D*h", ...; empty on failure
    MoleculeShape shape = MoleculeShape::SingleAtom;
};

// A step's count, or the reason it could not run.
struct StepResult {
    PointGroupStatus status = PointGroupStatus::Ok;
    int count = 0;
    bool ok() const { return status == PointGroupStatus::Ok; }
};

// The whole analysis. Moves molecule.positions to their centre (they stay moved), keeps the
// centre in the store and refills the store's files (the n-fold and improper rows are appended
// to, so a fresh analysis starts from an emptied store: see RunPointGroupAnalysis). A maximum order above 100 is refused before
// anything is touched; one below 2 searches no axis in the loop over orders. When the store
// held no improper rows, the name and the rows are then made to agree (FitGroupToElements).
PointGroupOutcome FindPointGroup(PointGroupMolecule& molecule, double tol, int maxOrder, SymmetryElementStore& store);

// What the point-group window's Analyse does: the store is emptied, then FindPointGroup runs.
// A refused order or bad input leaves the store and the atoms as they were.
PointGroupOutcome RunPointGroupAnalysis(PointGroupMolecule& molecule, double tol, int maxOrder,
                                        SymmetryElementStore& store);

// Subtracts the plain mean (every atom weighted equally) from every atom; returns the mean.
Vec3 MoveToMassCenter(std::vector<Vec3>& positions);

// The step functions over one molecule already moved to its centre. Each writes its file of
// the store; counts are -1 for infinitely many elements.
class PointGroupSearch {
public:
    PointGroupSearch(const PointGroupMolecule& molecule, double tol, SymmetryElementStore& store);
    ~PointGroupSearch();
    PointGroupSearch(const PointGroupSearch&) = delete;
    PointGroupSearch& operator=(const PointGroupSearch&) = delete;

    MoleculeShape ClassifyShape();
    // True when the molecule has an inversion centre at the origin; records the run's centre.
    bool FindInversion();
    int FindReflectionPlanes(MoleculeShape shape);
    int FindC2Axes(MoleculeShape shape);
    int FindCnAxes(MoleculeShape shape, int order);
    // The n-fold axes among the directions already recorded: an even order other than 2 needs
    // the two-fold rows, a multiple of 3 or 5 other than 3 and 5 the n-fold rows.
    StepResult getCnAxesQuickly(MoleculeShape shape, int order);
    // Rotoinversion axes of order k (a turn by 2*pi/k, then the inversion).
    int FindInAxes(MoleculeShape shape, int order);

private:
    // The unit normal of a planar molecule's own plane, fixed by the first atom off the line of
    // atoms 0 and 1; zero when every atom is on that line.
    Vec3 PlanarNormal() const;
    Vec3 LinearAxis() const;
    // The elements a search has kept: rows and unit directions, each with the squared cosine of
    // the angle within which a candidate lies on its line.
    struct FoundElements {
        std::vector<Vec3> rows;
        std::vector<Vec3> units;
        std::vector<double> squaredCosines;
    };
    // A candidate is a kept element when the rows agree within tol in each component, or when
    // their lines part by at most kSameLineReach * tol at the atom farthest from the kept line
    // (never closer than a sine of tol), either way round: noise tilts the candidates of one
    // element by about tol over that distance.
    double SameLineLimit(const Vec3& row) const;
    void Keep(FoundElements& found, const Vec3& row) const;
    bool IsDuplicate(const FoundElements& found, const Vec3& candidate) const;
    // Same-label atoms j > i whose squared distance from the centre is within tol of atom i's,
    // in index order.
    void EqualDistancePartners(int atom, std::vector<int>& partners) const;

    const std::vector<Vec3>& p_;
    double tol_;
    SymmetryElementStore& store_;
    std::vector<int> labelIds_;
    std::vector<std::vector<int>> kinds_;  // atoms of each distinct label, labels in order of first occurrence
    std::vector<double> squaredRadius_;
    std::vector<std::vector<int>> kindsByRadius_;  // each kind's atoms by squared radius
    std::vector<int> placeInKind_;                 // an atom's index in kindsByRadius_ of its kind
    std::unique_ptr<PointGroupMatcher> matcher_;
};

// Every recorded axis: the n-fold rows, the two-fold rows (both proper, length = order) and the
// improper rows, put in order by the exchange rule (higher Schoenflies order first, improper
// before proper, as the exchanges fall); improper rows come out with length 1/S.
std::vector<Vec3> ReadAllAxes(const SymmetryElementStore& store);

// 1 when some axis row of that order (length within tol of order) is parallel or perpendicular
// to some row of the other file. The directions are compared, not the rows: the sine or cosine
// of the angle between them within tol, so that a six-fold axis is held to the same angle as a
// two-fold one.
StepResult FindParallelRow(const SymmetryElementStore& store, ElementFile axisFile, ElementFile otherFile, int order,
                           double tol);
StepResult FindPerpendicularRow(const SymmetryElementStore& store, ElementFile axisFile, ElementFile otherFile,
                                int order, double tol);

// Drops the n-fold rows (n >= 4) that share their line with a two- or three-fold axis whose
// order does not divide n: a seven-fold axis along a three-fold one is the tolerance speaking,
// not the molecule.
// Returns the n-fold rows left.
int DropAxesAtOddsWithTheirLine(SymmetryElementStore& store, int order, double tol);

// A length rounded to the nearest whole number, an exact half rounding down.
int RoundHalfDown(double value);

}  // namespace PointGroup
