// Random clouds for the contact monitor tests: short chains of C, N and O with hydrogens on
// some heavy atoms, packed so that contacts abound; some atoms hidden, some drawn in style 0,
// some bonded through short paths. Positions are random, not chemistry.
#pragma once

#include "datamodel/object/Object.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <random>
#include <vector>

namespace Halcyne::contacttest {

struct Cloud {
    std::vector<Atom3d*> atoms;
    std::vector<Atom3d*> selection; // a random quarter of the heavy atoms
};

inline Cloud MakeCloud(Object* parent, unsigned seed, int chains, double box)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0.0, box);
    std::uniform_int_distribution<int> length(1, 5);
    std::uniform_int_distribution<int> percent(0, 99);
    const char* heavy[] = {"C", "N", "O", "C"};
    Cloud cloud;
    const auto place = [&](const char* symbol) {
        Atom3d* a = StructureTest::AddAtom(parent, symbol, Point3d(at(random), at(random), at(random)));
        const int p = percent(random);
        if (p < 10)
            a->SetInvisible(false);
        else if (p < 20)
            a->SetDisplayStyle(0);
        cloud.atoms.push_back(a);
        return a;
    };
    for (int c = 0; c < chains; ++c) {
        Atom3d* previous = nullptr;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            Atom3d* a = place(heavy[percent(random) % 4]);
            if (previous != nullptr)
                previous->MakeBond(a, percent(random) < 20 ? Bond::Double : Bond::Single);
            if (percent(random) < 40)
                a->MakeBond(place("H"), Bond::Single);
            if (percent(random) < 25)
                cloud.selection.push_back(a);
            previous = a;
        }
    }
    return cloud;
}

inline OrdCollection Collection(const std::vector<Atom3d*>& atoms)
{
    OrdCollection c;
    for (Atom3d* a : atoms)
        c.Add(a);
    return c;
}

} // namespace Halcyne::contacttest
