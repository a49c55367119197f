// Generated protein-like PDB files for the import benchmarks: chains of 500 table residues
// (every atom their bond templates name, 3.8 angstrom apart along a folded path), a HELIX and a
// SHEET record per 50 residues, TER between chains, and a tenth of the atoms as waters with
// hydrogens. Serials past 99,999 are hybrid-36, as the wwPDB writes them. PdbAsMmCIF gives the
// same atoms as an mmCIF atom_site loop.
#pragma once

#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"
#include "formats/PDBColumns.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace benchdata {

using Halcyne::BuiltInResidueTable;
using Halcyne::Point3d;
using Halcyne::TemplateBondsOf;
namespace pdb = Halcyne::pdb;

// Builds benchmark input as text in memory. Shapes turns the built-in residue table into atom
// lists once; MakePDB cycles through them, places each residue at its Site and writes the rows
// through AppendAtom. Residues are counted before any atom is written, because the HELIX and SHEET
// records come first and must name residues that follow. PdbAsMmCIF cuts that text by column
// number, so the row layouts and its column numbers have to change together. The same atom count
// gives the same text on every call.
inline constexpr int kResiduesPerChain = 500;
// W is left out because the waters use it as their chain. That leaves 61 identifiers, so after
// 30,500 residues the chains start again at A.
inline constexpr char kChainIDs[] = "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The order of atoms matters: MakePDB derives an atom's offset within the residue from its index
// here.
struct ResidueShape {
    std::string name;
    std::vector<std::string> atoms;
};

// The twenty standard residues with the atom names of their bond templates, N CA C O first.
inline const std::vector<ResidueShape>& Shapes()
{
    static const std::vector<ResidueShape> shapes = [] {
        std::vector<ResidueShape> out;
        for (int k = 1; k <= 20; ++k) {
            const auto& row = BuiltInResidueTable()[k];
            ResidueShape shape{row.pdbName, {"N", "CA", "C", "O"}};
            for (const auto& bond : TemplateBondsOf(row.bondTemplate)) {
                for (const char* name : {bond.first, bond.second}) {
                    // Bonds share atoms, so a name is added at first sight only: after the four
                    // backbone names, a bond CA-CB adds just CB.
                    if (std::find(shape.atoms.begin(), shape.atoms.end(), name) == shape.atoms.end())
                        shape.atoms.push_back(name);
                }
            }
            out.push_back(shape);
        }
        return out;
    }();
    return shapes;
}

// Residue sites along a path folded into layers of 30 x 30 sites.
inline Point3d Site(long i)
{
    const long site = i % 900;
    const long layer = i / 900;
    const long row = site / 30;
    // Odd rows run backwards, so the path turns without jumping back across the layer: site 29
    // lies at (110.2, 0, 0) and site 30 straight above it at (110.2, 6, 0).
    const long column = row % 2 == 0 ? site % 30 : 29 - site % 30;
    return Point3d(3.8 * column, 6.0 * row, 6.0 * layer);
}

// Appends one fixed-column row of 78 characters and a newline. The columns hold only if record has
// six characters and residue three, since neither is padded here.
inline void AppendAtom(std::string& text, const char* record, long serial, const std::string& name, const std::string& residue,
                char chain, long number, const Point3d& p, const char* element)
{
    text += record;
    pdb::FormatHybrid36(serial, 5, text);
    text += ' ';
    // Names of up to three letters start one column in, and the row is then padded to four: CA
    // becomes " CA ". A four-letter name fills the field from its first column.
    const std::string field = name.size() >= 4 ? name.substr(0, 4) : " " + name;
    text += field;
    text.append(4 - std::min<std::size_t>(4, field.size()), ' ');
    text += ' ';
    text += residue;
    text += ' ';
    text += chain;
    pdb::FormatHybrid36(number, 4, text);
    text += FormatText("    %8.3f%8.3f%8.3f  1.00 20.00          %2s\n", p.GetX(), p.GetY(), p.GetZ(), element);
}

inline std::string MakePDB(long atoms)
{
    std::string text = "HEADER    GENERATED PROTEIN                       17-DEC-26   9GEN              \n";
    text.reserve(static_cast<std::size_t>(atoms) * 82 + 4096);
    // A tenth, rounded down, is left for waters: 1,000 atoms give 900 for the protein.
    const long proteinAtoms = atoms - atoms / 10;
    const auto& shapes = Shapes();
    // Secondary-structure records first, as files have them.
    long residueCount = 0;
    // Counts whole residues by the same rule as the writing loop below, so both end at the same
    // residue. The last residue is never cut, so the protein may run a few atoms past its share.
    for (long made = 0; made < proteinAtoms; ++residueCount)
        made += static_cast<long>(shapes[static_cast<std::size_t>(residueCount % 20)].atoms.size());
    // Index r is zero-based over all chains, while base is the number within the chain. For r =
    // 550 the chain is B and base is 51, so the helix spans B 56 to 71 and the strand B 81 to 89.
    // The bound keeps every named residue within the count.
    for (long r = 0; r + 45 < residueCount; r += 50) {
        const char chain = kChainIDs[(r / kResiduesPerChain) % (sizeof kChainIDs - 1)];
        const auto name = [&](long k) { return shapes[static_cast<std::size_t>(k % 20)].name.c_str(); };
        const long base = r % kResiduesPerChain + 1;
        if (base + 45 > kResiduesPerChain)
            continue;
        text += FormatText("HELIX  %3ld %3ld %3s %c %4ld  %3s %c %4ld  1                                  16\n",
                           r / 50 + 1, r / 50 + 1, name(r + 5), chain, base + 5, name(r + 20), chain, base + 20);
        text += FormatText("SHEET  %3ld %3s 2 %3s %c%4ld  %3s %c%4ld  0                                        \n",
                           r / 50 + 1, "S1", name(r + 30), chain, base + 30, name(r + 38), chain, base + 38);
    }
    long serial = 1;
    long made = 0;
    for (long r = 0; made < proteinAtoms; ++r) {
        const ResidueShape& shape = shapes[static_cast<std::size_t>(r % 20)];
        const char chain = kChainIDs[(r / kResiduesPerChain) % (sizeof kChainIDs - 1)];
        const Point3d base = Site(r);
        for (std::size_t k = 0; k < shape.atoms.size(); ++k) {
            const std::string& name = shape.atoms[k];
            // Atoms step outward by index so that no two coincide. N and C are then put on the
            // path: in even rows the next N is 3.8 further along x, which leaves 1.3 between it
            // and this C.
            Point3d at = base + Point3d(0.35 * static_cast<double>(k), 1.2 + 0.25 * static_cast<double>(k), 0.5);
            if (name == "N")
                at = base;
            else if (name == "C")
                at = base + Point3d(2.5, 0, 0);
            // The first letter is enough, as the standard residues hold only H, C, N, O and S; CA
            // here is a carbon.
            const char element[2] = {name[0], '\0'};
            AppendAtom(text, "ATOM  ", serial++, name, shape.name, chain, r % kResiduesPerChain + 1, at, element);
            ++made;
        }
        if ((r + 1) % kResiduesPerChain == 0)
            text += "TER\n";
    }
    text += "TER\n";
    // The protein has no z below 0, so waters stacked downward from -10 stay clear of it.
    const Point3d waterOrigin(0, 0, -10);
    for (long w = 0; made < atoms; ++w) {
        const Point3d o = waterOrigin + Point3d(3.1 * (w % 40), 3.1 * (w / 40 % 40), -3.1 * (w / 1600));
        const char* names[] = {"O", "H1", "H2"};
        const Point3d offsets[] = {Point3d(0, 0, 0), Point3d(0.96, 0, 0), Point3d(-0.24, 0.93, 0)};
        // Stopping on the atom count may cut the last water short, which brings the total to
        // exactly the number asked for unless the protein already passed it. Numbers wrap after
        // 9999 and so stay plain decimals in four columns.
        for (int k = 0; k < 3 && made < atoms; ++k, ++made)
            AppendAtom(text, "HETATM", serial++, names[k], "HOH", 'W', w % 9999 + 1, o + offsets[k], k == 0 ? "O" : "H");
    }
    text += "END\n";
    return text;
}

// The atoms of a PDB text as an mmCIF atom_site loop (label and auth fields alike), with the
// HELIX records as struct_conf rows.
inline std::string PdbAsMmCIF(const std::string& pdbText)
{
    std::string out = "data_9GEN\n#\nloop_\n_struct_conf.conf_type_id\n_struct_conf.id\n"
                      "_struct_conf.beg_label_comp_id\n_struct_conf.beg_label_asym_id\n_struct_conf.beg_label_seq_id\n"
                      "_struct_conf.end_label_comp_id\n_struct_conf.end_label_asym_id\n_struct_conf.end_label_seq_id\n";
    // Atom rows gather in a string of their own, because a loop's rows must directly follow its
    // item names. The values written below must keep this order of items.
    std::string atoms = "#\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
                        "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n"
                        "_atom_site.label_asym_id\n_atom_site.label_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                        "_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n"
                        "_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n";
    out.reserve(pdbText.size());
    atoms.reserve(pdbText.size());
    // Takes 1-based, inclusive columns, as the PDB format counts them, and trims blanks. The line
    // must reach column from, or substr throws; the length tests below see to that.
    const auto field = [](std::string_view line, std::size_t from, std::size_t to) {
        std::string_view f = line.substr(from - 1, to - from + 1);
        while (!f.empty() && f.front() == ' ')
            f.remove_prefix(1);
        while (!f.empty() && f.back() == ' ')
            f.remove_suffix(1);
        return std::string(f);
    };
    long helix = 0;
    long serial = 0;
    std::size_t at = 0;
    while (at < pdbText.size()) {
        std::size_t end = pdbText.find('\n', at);
        if (end == std::string::npos)
            end = pdbText.size();
        const std::string_view line(pdbText.data() + at, end - at);
        // Steps past the newline; after a last line without one this lands beyond the size and
        // ends the loop.
        at = end + 1;
        if (line.size() >= 38 && line.substr(0, 5) == "HELIX") {
            out += FormatText("HELX_P H%ld %s %s %s %s %s %s\n", ++helix, field(line, 16, 18).c_str(),
                              field(line, 20, 20).c_str(), field(line, 22, 25).c_str(), field(line, 28, 30).c_str(),
                              field(line, 32, 32).c_str(), field(line, 34, 37).c_str());
        } else if (line.size() >= 78 && (line.substr(0, 4) == "ATOM" || line.substr(0, 6) == "HETATM")) {
            const std::string chain = field(line, 22, 22);
            const std::string number = std::to_string(pdb::LeadingInt(field(line, 23, 26)) );
            // Ids are counted afresh in decimal, so the hybrid-36 serials do not carry over. The
            // dot stands for no alternate location.
            atoms += FormatText("%s %ld %s %s . %s %s %s %s %s %s %s %s %s %s\n", field(line, 1, 6).c_str(), ++serial,
                                field(line, 77, 78).c_str(), field(line, 13, 16).c_str(), field(line, 18, 20).c_str(),
                                chain.c_str(), number.c_str(), field(line, 31, 38).c_str(), field(line, 39, 46).c_str(),
                                field(line, 47, 54).c_str(), field(line, 55, 60).c_str(), field(line, 61, 66).c_str(),
                                number.c_str(), chain.c_str());
        }
    }
    return out + atoms + "#\n";
}

} // namespace benchdata
