// ImportSMI: SMILES, one line per molecule. The writer walks each connected fragment depth first
// and writes atoms, double and triple bonds, branches, ring closures, charges, bracket
// hydrogens, tetrahedral marks and "/" "\" marks from the 3-D geometry, always on a copy of the
// molecule; the reader builds a 3-D molecule per line from the parsed graph, refines it with the
// force field and puts centres and double bonds that came out against their marks right. No
// content test: by extension only.
#pragma once

#include "formats/Importer.h"

#include <string>
#include <vector>

namespace Halcyne {

class Atom;
class Atom3d;
class Bondable;
class Molecule;
struct SmilesGraph;

class ImportSMI : public Importer {
public:
    static constexpr const char* kTooManyRingClosures = "Too many ring closures for a SMILES line.";

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override;
    std::string GetFileType() const override { return "smi"; }
    std::string GetFilterString() const override { return "Smiles Files (*.smi) |*.smi|"; }
    // Refuses every content.
    bool Test(CArchive& ar) override;
    // One molecule per line that parses, then PostProcess; true when any line gave one.
    bool Import(CArchive& ar, Object* parent) override;
    // One line per molecule below root. The document is not touched. False, with the message,
    // only for a fragment that needs more than 99 ring closures open at once.
    bool Export(CArchive& ar, Object* root) override;
    bool IsExporter() const override { return true; }

    // "@" or "@@" for a centre whose four neighbours the line names in the given order; "" when
    // the atom does not have exactly four neighbours.
    static std::string GetStereoParity(const Atom& atom, const Bondable* const order[4]);
    // A ring atom that is no stereo centre but may become one when one of its equivalent ring
    // neighbours is told apart. A null atom is a candidate.
    static bool IsProStereoCandidate(const Atom* atom);
    // Whether telling a ring neighbour apart makes the candidate a stereo centre. Changes
    // neighbours' elements on the atom's own molecule and restores them, with notification off:
    // callers pass atoms of a scratch copy.
    static bool IsProStereo(Atom3d* atom);
    // Neighbours over bonds that are not ring bonds (none for an atom outside rings), and over
    // ring bonds.
    static int GetNumberOfExocyclicAttachments(const Atom* atom);
    static int GetNumberOfNonExocyclicAttachments(const Atom* atom);
    static Bondable* GetExocyclicAttachment(const Atom* atom, int index);
    static Bondable* GetNonExocyclicAttachment(const Atom* atom, int index);
    // The hydrogens a bracketed atom is written with: those UpdateHydrogens would add, and one
    // for an aromatic five-ring nitrogen that carries the ring's lone pair.
    static int GetBracketHydrogens(const Atom3d& atom);

    // The molecule of a parsed line under parent, placed by the coordinate builder, without the
    // force field; the atoms in graph order go to atoms when given.
    static Molecule* MoleculeFromGraph(SmilesGraph& graph, Object* parent, std::vector<Atom3d*>* atoms = nullptr);
    // Inverts a stereo centre of a built molecule (the reader's correction).
    static void InvertCentre(Atom3d* centre);

protected:
    // Writes one molecule's line; false when a fragment runs out of ring-closure numbers.
    bool WriteMolecule(std::string& out, const Molecule& molecule);
    // Builds one molecule under parent from a parsed line; false when the line does not parse.
    bool ReadLine(const std::string& line, Object* parent);
};

} // namespace Halcyne
