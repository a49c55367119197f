// Molecules for the chemistry tests, written as element symbols and bonds ("0-1 1=2 2:3 3#4":
// single, double, aromatic, triple). The atoms can be made in a shuffled order, so that tests
// see other OIDs and bond orders for the same molecule.
#pragma once

#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Halcyne::ChemistryTest {

struct Sketch {
    std::unique_ptr<Molecule> molecule = std::make_unique<Molecule>(nullptr);
    std::vector<Atom3d*> atoms; // in the sketch's numbering
    std::vector<Bond*> bonds;   // in the sketch's order

    // order 0 makes atoms and bonds as written; any other value shuffles both with that seed.
    Sketch(const char* symbols, const char* bondText, int order = 0)
    {
        std::vector<std::string> elements;
        std::istringstream in(symbols);
        for (std::string e; in >> e;)
            elements.push_back(e);
        struct Link {
            int a, b;
            Bond::BondType type;
        };
        std::vector<Link> links;
        std::istringstream bin(bondText);
        for (std::string t; bin >> t;) {
            const std::size_t k = t.find_first_of("-=:#");
            const Bond::BondType type = t[k] == '=' ? Bond::Double : t[k] == ':' ? Bond::Aromatic : t[k] == '#' ? Bond::Triple : Bond::Single;
            links.push_back({std::stoi(t.substr(0, k)), std::stoi(t.substr(k + 1)), type});
        }
        std::vector<int> atomOrder(elements.size()), bondOrder(links.size());
        std::iota(atomOrder.begin(), atomOrder.end(), 0);
        std::iota(bondOrder.begin(), bondOrder.end(), 0);
        if (order != 0) {
            std::mt19937 random(static_cast<unsigned>(order));
            std::shuffle(atomOrder.begin(), atomOrder.end(), random);
            std::shuffle(bondOrder.begin(), bondOrder.end(), random);
        }
        atoms.assign(elements.size(), nullptr);
        for (int i : atomOrder) {
            atoms[i] = new Atom3d(molecule.get(), elements[i].c_str());
            atoms[i]->SetXYZ(Point3d(1.4 * i, 0.1 * i * i, 0));
        }
        bonds.assign(links.size(), nullptr);
        for (int k : bondOrder) {
            const Link& l = links[k];
            const bool flip = order != 0 && (k + order) % 2 == 1;
            bonds[k] = flip ? atoms[l.b]->MakeBond(atoms[l.a], l.type) : atoms[l.a]->MakeBond(atoms[l.b], l.type);
        }
    }

    Bond* BondBetween(int a, int b) const { return atoms[a]->FindBond(atoms[b]); }

    // Which bonds (by sketch number) have the type Aromatic.
    std::vector<int> AromaticBondNumbers() const
    {
        std::vector<int> out;
        for (std::size_t k = 0; k < bonds.size(); ++k)
            if (bonds[k]->GetType() == Bond::Aromatic)
                out.push_back(static_cast<int>(k));
        return out;
    }
};

} // namespace Halcyne::ChemistryTest
