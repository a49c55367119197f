// Test molecules of the point-group tests, built in code from published experimental geometries
// (bond lengths in angstrom and angles in degrees as tabulated in the NIST CCCBDB and the usual
// structure references), plus helpers for rigid motions.
#pragma once

#include "host/engine/PointGroupAnalysis.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace PointGroupTest {

using PointGroup::PointGroupMolecule;
using PointGroup::Vec3;

inline double Radians(double degrees) { return degrees * PointGroup::kPi / 180.0; }

inline void Add(PointGroupMolecule& m, const std::string& label, double x, double y, double z)
{
    m.labels.push_back(label);
    m.positions.push_back({x, y, z});
}

inline PointGroupMolecule SingleAtom()
{
    PointGroupMolecule m;
    Add(m, "Ar", 1.5, -2.0, 0.25);
    return m;
}

// CO2: C=O 1.162.
inline PointGroupMolecule CarbonDioxide()
{
    PointGroupMolecule m;
    Add(m, "O", 0, 0, -1.162);
    Add(m, "C", 0, 0, 0);
    Add(m, "O", 0, 0, 1.162);
    return m;
}

// HCN: C-H 1.0655, C#N 1.1532.
inline PointGroupMolecule HydrogenCyanide()
{
    PointGroupMolecule m;
    Add(m, "H", 0, 0, -1.0655);
    Add(m, "C", 0, 0, 0);
    Add(m, "N", 0, 0, 1.1532);
    return m;
}

// Water: O-H 0.9572, H-O-H 104.52.
inline PointGroupMolecule Water()
{
    const double half = Radians(104.52 / 2);
    PointGroupMolecule m;
    Add(m, "O", 0, 0, 0);
    Add(m, "H", 0, 0.9572 * std::sin(half), 0.9572 * std::cos(half));
    Add(m, "H", 0, -0.9572 * std::sin(half), 0.9572 * std::cos(half));
    return m;
}

// trans-1,2-Dichloroethylene: C=C 1.332, C-Cl 1.727, C-H 1.081, Cl-C=C 121.1, H-C=C 123.2.
inline PointGroupMolecule TransDichloroethylene()
{
    const double c = 1.332 / 2;
    const double cl = Radians(180 - 121.1);
    const double h = Radians(180 - 123.2);
    PointGroupMolecule m;
    Add(m, "C", c, 0, 0);
    Add(m, "C", -c, 0, 0);
    Add(m, "Cl", c + 1.727 * std::cos(cl), 1.727 * std::sin(cl), 0);
    Add(m, "Cl", -c - 1.727 * std::cos(cl), -1.727 * std::sin(cl), 0);
    Add(m, "H", c + 1.081 * std::cos(h), -1.081 * std::sin(h), 0);
    Add(m, "H", -c - 1.081 * std::cos(h), 1.081 * std::sin(h), 0);
    return m;
}

// Ethylene: C=C 1.339, C-H 1.086, H-C-H 117.6.
inline PointGroupMolecule Ethylene()
{
    const double c = 1.339 / 2;
    const double half = Radians(117.6 / 2);
    PointGroupMolecule m;
    Add(m, "C", 0, 0, c);
    Add(m, "C", 0, 0, -c);
    for (const double sz : {1.0, -1.0})
        for (const double sy : {1.0, -1.0})
            Add(m, "H", 0, sy * 1.086 * std::sin(half), sz * (c + 1.086 * std::cos(half)));
    return m;
}

// Naphthalene (gas-phase electron diffraction): C1-C2 1.371, C2-C3 1.412, C1-C9 1.422,
// C9-C10 1.420, C-H 1.09; given as the Cartesian coordinates of that structure.
inline PointGroupMolecule Naphthalene()
{
    PointGroupMolecule m;
    Add(m, "C", 0.0, 0.7100, 0);
    Add(m, "C", 0.0, -0.7100, 0);
    for (const double sx : {1.0, -1.0})
        for (const double sy : {1.0, -1.0}) {
            Add(m, "C", sx * 1.2454, sy * 1.3948, 0);
            Add(m, "C", sx * 2.4288, sy * 0.7060, 0);
            Add(m, "H", sx * 1.2445, sy * 2.4848, 0);
            Add(m, "H", sx * 3.3746, sy * 1.2461, 0);
        }
    return m;
}

// Allene: C=C 1.308, C-H 1.087, H-C-H 118.2.
inline PointGroupMolecule Allene()
{
    const double half = Radians(118.2 / 2);
    const double r = 1.087 * std::sin(half);
    const double z = 1.308 + 1.087 * std::cos(half);
    PointGroupMolecule m;
    Add(m, "C", 0, 0, 0);
    Add(m, "C", 0, 0, 1.308);
    Add(m, "C", 0, 0, -1.308);
    Add(m, "H", r, 0, z);
    Add(m, "H", -r, 0, z);
    Add(m, "H", 0, r, -z);
    Add(m, "H", 0, -r, -z);
    return m;
}

// Benzene: C-C 1.397, C-H 1.084, the carbons in order round the ring.
inline PointGroupMolecule Benzene()
{
    PointGroupMolecule m;
    for (int k = 0; k < 6; ++k) {
        const double a = Radians(60.0 * k);
        Add(m, "C", 1.397 * std::cos(a), 1.397 * std::sin(a), 0);
    }
    for (int k = 0; k < 6; ++k) {
        const double a = Radians(60.0 * k);
        Add(m, "H", 2.481 * std::cos(a), 2.481 * std::sin(a), 0);
    }
    return m;
}

// Methane: C-H 1.087, tetrahedral.
inline PointGroupMolecule Methane()
{
    const double s = 1.087 / std::sqrt(3.0);
    PointGroupMolecule m;
    Add(m, "C", 0, 0, 0);
    Add(m, "H", s, s, s);
    Add(m, "H", -s, -s, s);
    Add(m, "H", -s, s, -s);
    Add(m, "H", s, -s, -s);
    return m;
}

// Sulfur hexafluoride: S-F 1.561, octahedral.
inline PointGroupMolecule SulfurHexafluoride()
{
    const double d = 1.561;
    PointGroupMolecule m;
    Add(m, "S", 0, 0, 0);
    Add(m, "F", d, 0, 0);
    Add(m, "F", -d, 0, 0);
    Add(m, "F", 0, d, 0);
    Add(m, "F", 0, -d, 0);
    Add(m, "F", 0, 0, d);
    Add(m, "F", 0, 0, -d);
    return m;
}

// The twelve vertices of an icosahedron of that circumradius: the cyclic turns of
// (0, +-1, +-phi).
inline std::vector<Vec3> Icosahedron(double radius)
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const double s = radius / std::sqrt(1 + phi * phi);
    std::vector<Vec3> points;
    for (const double a : {1.0, -1.0})
        for (const double b : {1.0, -1.0})
            for (const Vec3& v : {Vec3{0, a * s, b * phi * s}, Vec3{a * s, b * phi * s, 0}, Vec3{b * phi * s, 0, a * s}})
                points.push_back(v);
    return points;
}

// closo-Dodecaborate, B12H12 2-: B-B 1.78, B-H 1.20, icosahedral.
inline PointGroupMolecule ClosoDodecaborate()
{
    const double boron = 1.78 * std::sin(2 * PointGroup::kPi / 5);  // circumradius of the B12 icosahedron
    PointGroupMolecule m;
    for (const Vec3& p : Icosahedron(boron))
        Add(m, "B", p.x, p.y, p.z);
    for (const Vec3& p : Icosahedron(boron + 1.20))
        Add(m, "H", p.x, p.y, p.z);
    return m;
}

// Adamantane, C10H16: C-C 1.54, C-H 1.09, tetrahedral angles throughout; the bridgehead carbons
// at t(1, 1, 1) and its even sign changes, the methylene carbons at 2t on the axes.
inline PointGroupMolecule Adamantane()
{
    using PointGroup::VecAdd;
    using PointGroup::VecScale;
    const double t = 1.54 / std::sqrt(3.0);
    const std::vector<Vec3> heads = {{t, t, t}, {t, -t, -t}, {-t, t, -t}, {-t, -t, t}};
    PointGroupMolecule m;
    for (const Vec3& h : heads)
        Add(m, "C", h.x, h.y, h.z);
    std::vector<Vec3> bridges;
    for (int axis = 0; axis < 3; ++axis)
        for (const double sign : {1.0, -1.0}) {
            Vec3 b;
            (axis == 0 ? b.x : axis == 1 ? b.y : b.z) = 2 * t * sign;
            bridges.push_back(b);
            Add(m, "C", b.x, b.y, b.z);
        }
    for (const Vec3& h : heads) {
        const Vec3 p = VecScale(1 + 1.09 / 1.54, h);
        Add(m, "H", p.x, p.y, p.z);
    }
    const double half = std::acos(-1.0 / 3) / 2;
    for (const Vec3& b : bridges) {
        std::vector<Vec3> bonded;
        for (const Vec3& h : heads)
            if (std::fabs(PointGroup::VecLength(PointGroup::VecSub(h, b)) - 1.54) < 1e-9)
                bonded.push_back(PointGroup::VecSub(h, b));
        Vec3 outward, across;
        PointGroup::VecNormalize(VecScale(-1, VecAdd(bonded[0], bonded[1])), outward);
        PointGroup::VecNormalize(PointGroup::VecCross(bonded[0], bonded[1]), across);
        for (const double sign : {1.0, -1.0}) {
            const Vec3 p = VecAdd(b, VecScale(1.09, VecAdd(VecScale(std::cos(half), outward),
                                                               VecScale(sign * std::sin(half), across))));
            Add(m, "H", p.x, p.y, p.z);
        }
    }
    return m;
}

// Staggered ethane: C-C 1.536, C-H 1.091, H-C-C 110.9.
inline PointGroupMolecule StaggeredEthane()
{
    const double c = 1.536 / 2;
    const double bend = Radians(180 - 110.9);
    const double r = 1.091 * std::sin(bend);
    const double z = c + 1.091 * std::cos(bend);
    PointGroupMolecule m;
    Add(m, "C", 0, 0, c);
    Add(m, "C", 0, 0, -c);
    for (int k = 0; k < 3; ++k) {
        const double a = Radians(120.0 * k);
        Add(m, "H", r * std::cos(a), r * std::sin(a), z);
    }
    for (int k = 0; k < 3; ++k) {
        const double a = Radians(120.0 * k + 60.0);
        Add(m, "H", r * std::cos(a), r * std::sin(a), -z);
    }
    return m;
}

// Eclipsed ferrocene: Fe to ring plane 1.661, C-C 1.440, C-H 1.104.
inline PointGroupMolecule EclipsedFerrocene()
{
    const double ring = 1.440 / (2 * std::sin(Radians(36)));
    PointGroupMolecule m;
    Add(m, "Fe", 0, 0, 0);
    for (const double z : {1.661, -1.661})
        for (int k = 0; k < 5; ++k) {
            const double a = Radians(72.0 * k);
            Add(m, "C", ring * std::cos(a), ring * std::sin(a), z);
            Add(m, "H", (ring + 1.104) * std::cos(a), (ring + 1.104) * std::sin(a), z);
        }
    return m;
}

// The 60 vertices of a truncated icosahedron: the cyclic permutations of (0, +-1, +-3 phi),
// (+-1, +-(2 + phi), +-2 phi) and (+-phi, +-2, +-phi^3), edge 2, scaled to a C-C bond of 1.44.
inline std::vector<Vec3> TruncatedIcosahedron(double edge)
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const double s = edge / 2;
    const Vec3 seeds[] = {{0, 1, 3 * phi}, {1, 2 + phi, 2 * phi}, {phi, 2, phi * phi * phi}};
    std::vector<Vec3> points;
    for (const Vec3& seed : seeds)
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2)
                for (int sz = -1; sz <= 1; sz += 2) {
                    if ((seed.x == 0 && sx < 0) || (seed.y == 0 && sy < 0) || (seed.z == 0 && sz < 0))
                        continue;
                    const Vec3 v{sx * seed.x * s, sy * seed.y * s, sz * seed.z * s};
                    points.push_back(v);
                    points.push_back({v.y, v.z, v.x});
                    points.push_back({v.z, v.x, v.y});
                }
    return points;
}

inline PointGroupMolecule Buckminsterfullerene()
{
    PointGroupMolecule m;
    for (const Vec3& p : TruncatedIcosahedron(1.44))
        Add(m, "C", p.x, p.y, p.z);
    return m;
}

// Only inversion: centrosymmetric pairs of unlike atoms in general places.
inline PointGroupMolecule CentrosymmetricOnly()
{
    PointGroupMolecule m;
    Add(m, "C", 1.0, 0.2, 0.3);
    Add(m, "C", -1.0, -0.2, -0.3);
    Add(m, "N", 0.1, 1.3, -0.4);
    Add(m, "N", -0.1, -1.3, 0.4);
    Add(m, "O", 0.7, -0.5, 1.1);
    Add(m, "O", -0.7, 0.5, -1.1);
    return m;
}

// Only a plane: three unlike atoms in z = 0 and a mirrored pair.
inline PointGroupMolecule MirrorOnly()
{
    PointGroupMolecule m;
    Add(m, "C", 0.0, 0.0, 0.0);
    Add(m, "N", 1.2, 0.3, 0.0);
    Add(m, "O", 0.4, -1.1, 0.0);
    Add(m, "F", 0.5, 0.6, 0.9);
    Add(m, "F", 0.5, 0.6, -0.9);
    return m;
}

inline PointGroupMolecule NoSymmetry()
{
    PointGroupMolecule m;
    Add(m, "C", 0.0, 0.0, 0.0);
    Add(m, "N", 1.2, 0.3, 0.1);
    Add(m, "O", 0.4, -1.1, 0.2);
    Add(m, "F", 0.5, 0.6, 0.9);
    return m;
}

// Hydrogen peroxide: O-O 1.475, O-H 0.95, H-O-O 94.8, dihedral 111.5 (C2 along x).
inline PointGroupMolecule HydrogenPeroxide()
{
    const double half = Radians(111.5 / 2);
    const double bend = Radians(180 - 94.8);
    const double along = 0.95 * std::cos(bend);
    const double across = 0.95 * std::sin(bend);
    PointGroupMolecule m;
    Add(m, "O", 0, 0.7375, 0);
    Add(m, "O", 0, -0.7375, 0);
    Add(m, "H", across * std::cos(half), 0.7375 + along, across * std::sin(half));
    Add(m, "H", across * std::cos(half), -0.7375 - along, -across * std::sin(half));
    return m;
}

// S4 only: four carbons alternately above and below a square, each with a hydrogen turned by
// 20 degrees.
inline PointGroupMolecule TwistedS4()
{
    PointGroupMolecule m;
    for (int k = 0; k < 4; ++k) {
        const double a = Radians(90.0 * k);
        const double z = (k % 2 == 0) ? 0.5 : -0.5;
        Add(m, "C", std::cos(a), std::sin(a), z);
        const double b = a + Radians(20.0);
        Add(m, "H", 1.8 * std::cos(b), 1.8 * std::sin(b), 1.6 * z);
    }
    return m;
}

// The orbit of a general point under the rotation group closed from the given axis vectors:
// a molecule whose group has only rotations (T, O, I).
inline PointGroupMolecule RotationOrbit(const std::vector<Vec3>& generators, const Vec3& seed, const std::string& label)
{
    std::vector<Vec3> orbit = {seed};
    for (size_t next = 0; next < orbit.size(); ++next)
        for (const Vec3& axis : generators) {
            const Vec3 p = PointGroup::RotatePoint(orbit[next], axis);
            bool known = false;
            for (const Vec3& q : orbit)
                known = known || PointGroup::VecLength(PointGroup::VecSub(p, q)) < 1e-9;
            if (!known)
                orbit.push_back(p);
        }
    PointGroupMolecule m;
    for (const Vec3& p : orbit)
        Add(m, label, p.x, p.y, p.z);
    return m;
}

inline Vec3 AxisOfOrder(double order, Vec3 direction)
{
    return PointGroup::VecScale(order / PointGroup::VecLength(direction), direction);
}

inline PointGroupMolecule ChiralTetrahedral()
{
    return RotationOrbit({AxisOfOrder(3, {1, 1, 1}), AxisOfOrder(2, {0, 0, 1})}, {0.9, 0.35, 0.2}, "C");
}

inline PointGroupMolecule ChiralOctahedral()
{
    return RotationOrbit({AxisOfOrder(3, {1, 1, 1}), AxisOfOrder(4, {0, 0, 1})}, {0.9, 0.35, 0.2}, "C");
}

inline PointGroupMolecule ChiralIcosahedral()
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    return RotationOrbit({AxisOfOrder(3, {1, 1, 1}), AxisOfOrder(5, {0, 1, phi})}, {1.9, 0.35, 0.2}, "C");
}

// The orbits of labelled seeds under the group generated by the given operations: a molecule
// with exactly that group when the seeds lie in general places.
using Operation = std::function<Vec3(const Vec3&)>;
inline PointGroupMolecule Orbit(const std::vector<Operation>& generators,
                                const std::vector<std::pair<std::string, Vec3>>& seeds)
{
    PointGroupMolecule m;
    for (const auto& [label, seed] : seeds) {
        std::vector<Vec3> orbit = {seed};
        for (size_t next = 0; next < orbit.size(); ++next)
            for (const Operation& g : generators) {
                const Vec3 p = g(orbit[next]);
                bool known = false;
                for (const Vec3& q : orbit)
                    known = known || PointGroup::VecLength(PointGroup::VecSub(p, q)) < 1e-9;
                if (!known)
                    orbit.push_back(p);
            }
        for (const Vec3& p : orbit)
            Add(m, label, p.x, p.y, p.z);
    }
    return m;
}

inline Operation Turn(double order, Vec3 direction)
{
    const Vec3 axis = AxisOfOrder(order, direction);
    return [axis](const Vec3& p) { return PointGroup::RotatePoint(p, axis); };
}
inline Operation Mirror(Vec3 normal)
{
    return [normal](const Vec3& p) { return PointGroup::ReflectPoint(p, normal); };
}
inline Operation Invert() { return [](const Vec3& p) { return PointGroup::VecNegate(p); }; }
// A turn by 2 pi / order about z, then the reflection in the xy plane.
inline Operation TurnAndMirror(double order)
{
    return [order](const Vec3& p) { return PointGroup::ReflectPoint(Turn(order, {0, 0, 1})(p), {0, 0, 1}); };
}

// An axial group by its Schoenflies family ("C", "Cv", "Ch", "D", "Dh", "Dd", "S") and order n,
// about z with its two-fold axes from x, on two general seeds.
inline PointGroupMolecule AxialMolecule(const std::string& family, int n)
{
    std::vector<Operation> generators;
    if (family == "S") {
        generators.push_back(TurnAndMirror(2 * n));
    } else {
        generators.push_back(Turn(n, {0, 0, 1}));
        if (family[0] == 'D')
            generators.push_back(Turn(2, {1, 0, 0}));
        if (family == "Cv")
            generators.push_back(Mirror({0, 1, 0}));
        if (family == "Ch" || family == "Dh")
            generators.push_back(Mirror({0, 0, 1}));
        if (family == "Dd") {
            const double a = PointGroup::kPi / (2 * n);
            generators.push_back(Mirror({-std::sin(a), std::cos(a), 0}));
        }
    }
    return Orbit(generators, {{"C", {1.3, 0.4, 0.7}}, {"H", {0.6, 1.5, -0.3}}});
}

// Every label made unique by a number: C1, C2, ..., H1, ...
inline PointGroupMolecule Numbered(PointGroupMolecule m)
{
    for (size_t i = 0; i < m.labels.size(); ++i)
        m.labels[i] += std::to_string(i + 1);
    return m;
}

// A proper rotation about a random axis by a random angle, then a random shift.
inline PointGroupMolecule RigidlyMoved(PointGroupMolecule m, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Vec3 axis;
    do
        axis = {unit(random), unit(random), unit(random)};
    while (PointGroup::VecLength(axis) < 0.1);
    Vec3 unitAxis;
    PointGroup::VecNormalize(axis, unitAxis);
    const double angle = PointGroup::kPi * (0.1 + 0.9 * std::fabs(unit(random)));
    const Vec3 turnAxis = PointGroup::VecScale(2 * PointGroup::kPi / angle, unitAxis);  // a turn by angle
    const Vec3 shift{5 * unit(random), 5 * unit(random), 5 * unit(random)};
    for (Vec3& p : m.positions)
        p = PointGroup::VecAdd(PointGroup::RotatePoint(p, turnAxis), shift);
    return m;
}

}  // namespace PointGroupTest
