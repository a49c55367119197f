// ImportPDB: the writer. Two remarks, a CRYST1 line for a cell, one ATOM line per atom in models
// when there are several molecules. Every field keeps its columns: names are cut to four
// characters, serials and residue numbers past their width go to hybrid-36, occupancy and B
// use their whole six columns, and a coordinate that needs more than eight columns fails the
// export before anything is written. Numbers are formatted here without printf: the writer
// runs over a million lines.
#include "formats/ImportPDB.h"

#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/DateText.h"
#include "formats/PDBColumns.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cmath>
#include <ctime>

namespace Halcyne {

namespace {

constexpr const char* kCoordinateTooLarge = "A coordinate does not fit the columns of a PDB file.";
constexpr const char* kNumberTooLarge = "A serial or residue number does not fit the columns of a PDB file.";
constexpr std::size_t kFlushSize = 1 << 16;
const std::string kPDBNoSymbol;

struct PDBAtomSlot {
    const Atom3d* atom;
    int index;  // among its parent's children, for the made-up label of an unlabelled atom
};

// printf's "%w.df" for values whose scaled magnitude fits 64 bits (callers check the width).
// A float times 10^d is exact in double, so rounding the product half to even rounds as
// printf rounds the exact value.
void AppendFixed(std::string& out, double value, int width, int decimals)
{
    double scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    const double scaled = std::fabs(std::nearbyint(value * scale));
    if (!(scaled < 1e18)) {
        // Past 64-bit units (or not finite): printf's own text, whatever its width.
        out += FormatText("%*.*f", width, decimals, value);
        return;
    }
    auto units = static_cast<uint64_t>(scaled);
    char text[40];
    char* end = text + sizeof text;
    char* p = end;
    for (int k = 0; k < decimals; ++k, units /= 10)
        *--p = static_cast<char>('0' + units % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (std::signbit(value))
        *--p = '-';
    while (end - p < width)
        *--p = ' ';
    out.append(p, end);
}

// Whether "%8.3f" of the value takes at most eight columns.
bool FitsCoordinate(double value)
{
    if (!std::isfinite(value))
        return false;
    const double units = std::nearbyint(value * 1000.0);
    return units <= 9999999.0 && units >= -999999.0;
}

// A six-column "%6.2f" field; values beyond it are clamped to its ends.
void AppendSixColumns(std::string& out, double value)
{
    if (!std::isfinite(value))
        value = 0;
    value = std::fmax(-99.99, std::fmin(999.99, value));
    AppendFixed(out, value, 6, 2);
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width, bool left)
{
    text = text.substr(0, width);
    if (!left)
        out.append(width - text.size(), ' ');
    out += text;
    if (left)
        out.append(width - text.size(), ' ');
}

std::string UpperCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool StartsWithSymbol(const std::string& label, const std::string& symbol)
{
    if (label.size() < symbol.size())
        return false;
    for (std::size_t k = 0; k < symbol.size(); ++k) {
        const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(label[k]) != fold(symbol[k]))
            return false;
    }
    return true;
}

// The Atom3d descendants of the node in tree order, each with its position in its parent. The
// walk goes through the tree-node links (no Object check per child) and does not enter atoms
// and bonds; a million-atom model has as many children of those kinds as of all others.
std::vector<PDBAtomSlot> AtomsBelow(const Object& top)
{
    std::vector<PDBAtomSlot> atoms;
    std::vector<std::pair<const TreeNode*, int>> stack{{&top, 0}};
    while (!stack.empty()) {
        const TreeNode* node = stack.back().first;
        const int next = stack.back().second++;
        if (next >= node->GetNumChildren()) {
            stack.pop_back();
            continue;
        }
        const TreeNode* child = node->GetChild(next);
        if (child == nullptr)
            continue;
        const unsigned type = child->GetClassType();
        if (type == Atom3d::classType || child->IsA(Atom3d::classType)) {
            atoms.push_back({static_cast<const Atom3d*>(child), next});
            continue;
        }
        if (type != Bond::classType && child->IsA(Object::classType))
            stack.emplace_back(child, 0);
    }
    return atoms;
}

} // namespace

bool ImportPDB::Export(CArchive& ar, Object* root)
{
    if (root == nullptr)
        return true;
    std::vector<const Molecule*> molecules;
    WalkBelow(*root, [&molecules](Object* node) {
        if (node->IsA(Molecule::classType))
            molecules.push_back(static_cast<const Molecule*>(node));
        const bool leaf = node->IsA(Residue::classType) || node->IsA(Atom::classType) || node->IsA(Bond::classType);
        return leaf ? WalkStep::Prune : WalkStep::Descend;
    });
    const std::size_t m = molecules.size();

    // Everything is checked before the first byte goes out.
    std::vector<std::vector<PDBAtomSlot>> atomsOf;
    atomsOf.reserve(m);
    std::string scratch;
    for (std::size_t k = 0; k < m; ++k) {
        atomsOf.push_back(AtomsBelow(*molecules[k]));
        scratch.clear();
        if (!pdb::FormatHybrid36(static_cast<long long>(atomsOf.back().size()), 5, scratch) ||
            !pdb::FormatHybrid36(static_cast<long long>(k) + 1, 4, scratch)) {
            SetErrorMessage(kNumberTooLarge);
            return false;
        }
        const Object* checkedParent = nullptr;
        for (const PDBAtomSlot& slot : atomsOf.back()) {
            const Point3d p = slot.atom->GetXYZ();
            if (!FitsCoordinate(p.GetX()) || !FitsCoordinate(p.GetY()) || !FitsCoordinate(p.GetZ())) {
                SetErrorMessage(kCoordinateTooLarge);
                return false;
            }
            // A residue's number is checked once for all its atoms.
            const Object* parent = slot.atom->GetParent();
            if (parent == checkedParent)
                continue;
            checkedParent = parent;
            scratch.clear();
            if (parent != nullptr && parent->IsA(Residue::classType) &&
                !pdb::FormatHybrid36(parent->GetID(), 4, scratch)) {
                SetErrorMessage(kNumberTooLarge);
                return false;
            }
        }
    }

    const Cell3d* cell = nullptr;
    for (int i = 0; i < root->GetNumChildren() && cell == nullptr; ++i) {
        const Object* child = root->GetChild(i);
        if (child != nullptr && child->IsA(Cell3d::classType)) {
            WalkBelow(*root, [&cell](Object* node) {
                if (!node->IsA(Cell3d::classType))
                    return WalkStep::Descend;
                cell = static_cast<const Cell3d*>(node);
                return WalkStep::Stop;
            });
        }
    }
    if (cell != nullptr && (!FitsCoordinate(cell->GetA()) || !FitsCoordinate(cell->GetB()) || !FitsCoordinate(cell->GetC()))) {
        SetErrorMessage(kCoordinateTooLarge);
        return false;
    }

    std::string out;
    const auto flush = [&ar, &out] {
        ar.Write(out.data(), static_cast<unsigned>(out.size()));
        out.clear();
    };
    if (m_parseRemarks) {
        for (const std::string& remark : m_remarks)
            out += remark + "\n";
    }
    out += "REMARK   Quorvane Ormilux PDB file\n";
    out += "REMARK   Created:  " + EnglishDateText(Now()) + "\n";

    if (cell != nullptr) {
        out += "CRYST1";
        for (const double length : {cell->GetA(), cell->GetB(), cell->GetC()}) {
            out += ' ';
            AppendFixed(out, length, 8, 3);
        }
        for (const double angle : {cell->GetAlpha(), cell->GetBeta(), cell->GetGamma()}) {
            out += ' ';
            AppendFixed(out, angle, 6, 2);
        }
        out += ' ';
        out += cell->GetSymmetry() != nullptr ? cell->GetSymmetry()->GetName() : std::string("P 1");
        out += '\n';
    }

    for (std::size_t k = 0; k < m; ++k) {
        if (m > 1)
            out += "MODEL        " + std::to_string(k + 1) + "\n";
        long long serial = 1;
        const Object* previousChain = nullptr;
        // The fields of the atom's parent, taken once per parent rather than once per atom.
        const Object* fieldsOf = nullptr;
        std::string residueName;
        long long residueNumber = 0;
        std::string insertion;
        char chain = ' ';
        const Object* chainObject = nullptr;
        for (const PDBAtomSlot& slot : atomsOf[k]) {
            const Atom3d& atom = *slot.atom;
            const Object* parent = atom.GetParent();
            if (parent != fieldsOf || fieldsOf == nullptr) {
                fieldsOf = parent;
                residueName = "MOL";
                residueNumber = static_cast<long long>(k) + 1;
                insertion.clear();
                if (parent != nullptr && parent->IsA(Residue::classType)) {
                    const auto& residue = static_cast<const Residue&>(*parent);
                    residueName = residue.GetType() != ResidueStuff::Unknown ? residue.GetPDBName()
                                                                              : residue.GetLabel().substr(0, 3);
                    residueName = UpperCase(residueName);
                    residueNumber = residue.GetID();
                    insertion = residue.GetInsertionCode();
                }
                chain = ' ';
                chainObject = parent != nullptr ? parent->GetParent() : nullptr;
                if (chainObject != nullptr && chainObject->IsA(Chain::classType)) {
                    const std::string label = chainObject->GetLabel();
                    chain = label.empty() ? ' ' : label[0];
                } else {
                    chainObject = nullptr;
                }
            }
            if (chainObject != nullptr) {
                if (previousChain != nullptr && previousChain != chainObject)
                    out += "TER\n";
                previousChain = chainObject;
            }

            const Element* element = atom.GetElement();
            const std::string& symbol = element != nullptr ? element->GetSymbol() : kPDBNoSymbol;
            // The stored label: an atom without one shows a formed label, but is written under
            // its symbol and its place in its parent.
            std::string name = atom.Object::GetLabel();
            if (name.empty())
                name = UpperCase(symbol + std::to_string(slot.index));
            if (name.size() > 4)
                name.resize(4);
            const bool hydrogenOfFour = name.size() == 4 && atom.GetElementType() == ElementHydrogen;
            // Four characters always start at column 13: from 14 the last would fall into the
            // alternate-location column.
            const bool fromColumn13 =
                hydrogenOfFour || name.size() == 4 || !StartsWithSymbol(name, symbol) || symbol.size() == 2;
            if (hydrogenOfFour)
                name = name.substr(3) + name.substr(0, 3);

            out += "ATOM  ";
            pdb::FormatHybrid36(serial, 5, out);
            out += fromColumn13 ? " " : "  ";
            AppendPadded(out, name, 4, true);
            out += fromColumn13 ? " " : "";
            AppendPadded(out, residueName, 3, false);
            out += ' ';
            out += chain;
            pdb::FormatHybrid36(residueNumber, 4, out);
            AppendPadded(out, insertion, 1, true);
            out += "   ";
            const Point3d p = atom.GetXYZ();
            AppendFixed(out, p.GetX(), 8, 3);
            AppendFixed(out, p.GetY(), 8, 3);
            AppendFixed(out, p.GetZ(), 8, 3);
            AppendSixColumns(out, atom.GetOccupancy());
            AppendSixColumns(out, atom.GetIsotropicDisplacement());
            out.append(hydrogenOfFour ? 15 : 14, ' ');
            out += '\n';
            ++serial;
            if (out.size() >= kFlushSize)
                flush();
        }
        out += "TER\n";
        if (m > 1)
            out += "ENDMDL\n";
    }
    flush();
    EmptyRemarksArray();
    return true;
}

} // namespace Halcyne
