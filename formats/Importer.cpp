// Importer: defaults of the format operations, the process-wide preferences, the post-import
// pipeline and the helpers that readers share.
#include "formats/Importer.h"

#include "chemistry/Clean2dTo3d.h"
#include "chemistry/RingPerception.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/CompactText.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bondable.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportOptions.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstring>
#include <string_view>

namespace Halcyne {

namespace {

// The one set of preferences behind all the static accessors. It is built on first use, and it is
// returned by reference so that the setters change the shared object itself.
ImportOptions& Options()
{
    static ImportOptions options;
    return options;
}

// Molecules drawn in 2-D that carry this property keep their flat coordinates.
constexpr const char* kKeep2DProperty = "3DMol";
// Tells later charge calculations to keep the charges read from the file.
constexpr const char* kKeepChargesProperty = "KeepCharges";
// Pharmacophore queries (a later layer) register this class; their molecules keep their
// hydrogens as drawn.
constexpr const char* kQueryOpClass = "XXQueryOp";

// The first bound is inclusive and the second exclusive; a residue between them, say at 0, is
// neither hydrophobic nor hydrophilic.
constexpr double kHydrophobicBound = 0.7;
constexpr double kHydrophilicBound = -2.4;
constexpr double kNeutralpKa = 7;

bool IsBackboneLabel(const Atom& atom)
{
    std::string formed;
    return AminoAcid::IsBackboneName(atom.GetLabelText(formed));
}

// Only the direct parent counts. The atom must not be null; callers check that first.
bool InAminoAcid(const Atom* atom)
{
    const TreeNode* parent = atom->GetParent();
    return parent != nullptr && parent->IsA(AminoAcid::classType);
}

// The residue table holds single-precision values; each is widened before the comparison, so
// the float nearest a bound may fall on either side of it.
bool IsHydrophobic(const Residue* residue)
{
    return residue != nullptr && static_cast<double>(residue->GetHydrophobicity()) >= kHydrophobicBound;
}

// A table value of -2.4 is stored as about -2.4000001, which is below the bound, so it counts as
// hydrophilic. By the same effect 0.7, stored as about 0.69999999, misses the hydrophobic bound.
bool IsHydrophilic(const Residue* residue)
{
    return residue != nullptr && static_cast<double>(residue->GetHydrophobicity()) < kHydrophilicBound;
}

bool IsAcidic(const Residue* residue)
{
    if (residue == nullptr)
        return false;
    const double pKa = residue->GetResiduepKa();
    // A pKa of 0 stands for no value and makes the residue neither acidic nor basic, as does
    // exactly 7. With 3.9 it is acidic, with 10.5 basic.
    return pKa != 0 && pKa < kNeutralpKa;
}

bool IsBasic(const Residue* residue)
{
    if (residue == nullptr)
        return false;
    const double pKa = residue->GetResiduepKa();
    return pKa != 0 && pKa > kNeutralpKa;
}

} // namespace

Importer::~Importer() = default;

void Importer::AppendFileTypeFilter(std::vector<std::string>& types) const
{
    types.push_back(GetFileType());
}

// This default and that of Export let a format that only reads or only writes override just its
// own direction.
bool Importer::Import(CArchive&, Object*)
{
    SetErrorMessage("Unimplemented importer");
    return false;
}

// Formats that work on the tree override Import and are reached through here; one that needs the
// whole document, such as ImportZLV, overrides this instead.
bool Importer::ImportChemDoc(CArchive& ar, ChemDoc& doc)
{
    return Import(ar, doc.GetTreeRoot());
}

bool Importer::Export(CArchive&, Object*)
{
    SetErrorMessage("Unimplemented exporter");
    return false;
}

bool Importer::ExportChemDoc(CArchive& ar, ChemDoc& doc)
{
    return Export(ar, doc.GetTreeRoot());
}

// ---- preferences

void Importer::GetOptions(ImportOptions& options) { options = Options(); }
void Importer::SetOptions(const ImportOptions& options) { Options() = options; }
bool Importer::GetAddHydrogens() { return Options().GetAddHydrogens(); }
void Importer::SetAddHydrogens(bool on) { Options().SetAddHydrogens(on); }
bool Importer::GetConvert2DMoleculesTo3D() { return Options().GetConvert2DMoleculesTo3D(); }
void Importer::SetConvert2DMoleculesTo3D(bool on) { Options().SetConvert2DMoleculesTo3D(on); }
bool Importer::GetCreateAnimation() { return Options().GetCreateAnimation(); }
void Importer::SetCreateAnimation(bool on) { Options().SetCreateAnimation(on); }
bool Importer::GetDisplayUnitCell() { return Options().GetDisplayUnitCell(); }
void Importer::SetDisplayUnitCell(bool on) { Options().SetDisplayUnitCell(on); }
bool Importer::GetPerceiveAromaticity() { return Options().GetPerceiveAromaticity(); }
void Importer::SetPerceiveAromaticity(bool on) { Options().SetPerceiveAromaticity(on); }
bool Importer::GetReadSecondaryStructure() { return Options().GetReadSecondaryStructure(); }
void Importer::SetReadSecondaryStructure(bool on) { Options().SetReadSecondaryStructure(on); }
bool Importer::GetUseAtomChargesFromFile() { return Options().GetUseAtomChargesFromFile(); }
void Importer::SetUseAtomChargesFromFile(bool on) { Options().SetUseAtomChargesFromFile(on); }
int Importer::GetAtomDisplayStyle() { return Options().GetAtomDisplayStyle(); }
void Importer::SetAtomDisplayStyle(int style) { Options().SetAtomDisplayStyle(style); }
int Importer::GetProteinDisplayStyle() { return Options().GetProteinDisplayStyle(); }
void Importer::SetProteinDisplayStyle(int style) { Options().SetProteinDisplayStyle(style); }
int Importer::GetDnaRnaDisplayStyle() { return Options().GetDnaRnaDisplayStyle(); }
void Importer::SetDnaRnaDisplayStyle(int style) { Options().SetDnaRnaDisplayStyle(style); }

// ---- post-processing

bool Importer::WantsConversionTo3D(const Molecule& molecule)
{
    // The preference for conversion is not consulted here; PostProcess combines it with this
    // answer.
    return molecule.Is2D() && !molecule.HasProperty(kKeep2DProperty);
}

bool Importer::WantsHydrogens(const Molecule& molecule)
{
    if (!GetAddHydrogens())
        return false;
    // Type 0 means that the query class is not registered, so no molecule can sit below such an
    // object and the ancestor test is skipped.
    const unsigned queryType = Base::FindClassType(kQueryOpClass);
    return queryType == 0 || !molecule.HasAncestor(queryType);
}

bool Importer::WantsAromaticity() const
{
    // PDB files carry no bond orders to perceive aromaticity from.
    return GetPerceiveAromaticity() && GetFileType() != "pdb";
}

namespace {

// Without a bond there is no ring: the perception would only number the atoms and forget them.
bool HasBonds(const Molecule& molecule)
{
    // The walk ends at the first atom or other bondable object with a bond and returns it; null
    // means that the whole subtree was searched without finding one.
    return WalkBelow(molecule, [](const Object* o) {
               return o->IsA(Bondable::classType) && static_cast<const Bondable*>(o)->GetNumBonds() > 0
                          ? WalkStep::Stop
                          : WalkStep::Descend;
           }) != nullptr;
}

} // namespace

// The steps build on each other: hydrogens come first so that rings, charges, the 3-D conversion
// and the protein groups all see the completed molecule.
void Importer::PostProcess(Object* parent)
{
    if (parent == nullptr)
        return;
    // The molecules are gathered before the loop because the steps below add nodes to the tree,
    // which must not happen under a running walk.
    std::vector<Molecule*> molecules;
    ForEachBelowOfClass<Molecule>(*parent, [&molecules](Molecule* m) { molecules.push_back(m); });

    for (Molecule* molecule : molecules) {
        // Decided before hydrogens, rings and charges change the molecule, so the answer describes
        // it as it was read.
        const bool to3D = WantsConversionTo3D(*molecule);

        // Looks at direct children only; inactive conformations are left as they are.
        for (int i = 0; i < molecule->GetNumChildren(); ++i) {
            TreeNode* child = molecule->TreeNode::GetChild(i);
            if (child->IsA(Conformation::classType) && child->IsActive())
                child->SetInvisible(true);
        }

        if (WantsHydrogens(*molecule))
            molecule->AddHydrogens(Atom::AllHydrogens);

        if (HasBonds(*molecule)) {
            RingPerception rings(molecule);
            rings.SetApplyPerception(true);
            // Rings are perceived either way; only the aromatic result depends on the preference
            // and the format.
            rings.SetApplyAromaticity(WantsAromaticity());
            rings.Perceive();
        }

        // Either the property protects the charges from the file or new ones are computed. The
        // GasteigerCharge object does its work on construction and is not used afterwards.
        if (GetUseAtomChargesFromFile())
            molecule->SetProperty(kKeepChargesProperty, 1, 0);
        else
            GasteigerCharge charges(molecule, true);

        if (GetConvert2DMoleculesTo3D() && to3D) {
            Clean2dTo3d clean;
            clean.SetApplyTo(molecule);
            clean.Clean();
        }

        // Both a chain and a residue must be present, so a small molecule gets no empty protein
        // groups.
        if (molecule->HasDescendent(Chain::classType) && molecule->HasDescendent(Residue::classType))
            FindNamedCollections(*molecule);
    }

    // The style is set in both cases, so switching the preference off also hides cells that were
    // visible. Only cells directly below parent are reached.
    const int style = GetDisplayUnitCell() ? 1 : 0;
    for (int i = 0; i < parent->GetNumChildren(); ++i) {
        Object* child = parent->GetChild(i);
        if (child != nullptr && child->IsA(Cell3d::classType))
            child->SetDisplayStyle(style);
    }
}

void Importer::FindNamedCollections(Molecule& molecule)
{
    // Every model of a file gets the six names: one string each for all of them.
    static const std::string kNames[6] = {"Backbone", "Sidechain", "Hydrophobic", "Hydrophilic", "Acidic", "Basic"};
    // The initialiser of a local static runs once, on the first call, and after kNames has been
    // built; later calls skip the sharing.
    static const bool shared = [] {
        for (const std::string& name : kNames)
            CompactText::Share(name);
        return true;
    }();
    (void)shared;

    // Counted first, so that each group takes its room once, then filled in iteration order
    // by a second walk, each member appended without a look-up (a walk meets every node
    // once): nearly every atom of a protein joins the backbone or the side chains. The count
    // comes before the groups are made, since they are neither atoms nor residues.
    const auto sort = [](Object* node, auto&& join) {
        // The group numbers are indexes into kNames. An atom joins at most one group, while a
        // residue can join two: hydrophobicity -3.5 with pKa 10.5 puts it into 3 and 5,
        // Hydrophilic and Basic.
        if (node->IsA(Atom::classType)) {
            const auto* atom = static_cast<const Atom*>(node);
            if (InAminoAcid(atom))
                join(IsBackboneLabel(*atom) ? 0 : 1, atom);
        } else if (node->IsA(Residue::classType)) {
            const auto* residue = static_cast<const Residue*>(node);
            if (IsHydrophobic(residue))
                join(2, residue);
            if (IsHydrophilic(residue))
                join(3, residue);
            if (IsAcidic(residue))
                join(4, residue);
            if (IsBasic(residue))
                join(5, residue);
        }
        // The walk descends even after a residue has joined, since its atoms still have to be
        // sorted.
        return WalkStep::Descend;
    };
    int counts[6] = {};
    // Both walks use the same sort rule, so the counts match what the second one appends. A change
    // to the rule belongs in sort, not in one of the two callbacks.
    WalkBelow(molecule, [&](Object* node) { return sort(node, [&counts](int group, const Object*) { ++counts[group]; }); });

    // Owned by the molecule from construction on; its children's array grows once.
    molecule.ReserveChildren(molecule.GetNumChildren() + 6);
    NamedCollection* groups[6];
    for (int g = 0; g < 6; ++g)
        groups[g] = new NamedCollection(&molecule, kNames[g]);
    // With nothing to append, the reservation and the second walk are skipped, but the six groups
    // already exist under the molecule.
    if (counts[0] + counts[1] + counts[2] + counts[3] + counts[4] + counts[5] == 0)
        return; // the groups stay empty
    for (int g = 0; g < 6; ++g)
        groups[g]->Reserve(counts[g]);
    WalkBelow(molecule, [&](Object* node) {
        return sort(node, [&groups](int group, const Object* member) { groups[group]->AppendNew(member); });
    });
    // Closes the bulk appending, so it must come after the last AppendNew.
    for (NamedCollection* group : groups)
        group->FinishAppending();
}

void Importer::AddToBackboneSet(const Atom* atom, NamedCollection& set)
{
    // The null test must stay first, because InAminoAcid dereferences the atom. This is the rule
    // FindNamedCollections applies, here for a single candidate added through Add.
    if (atom != nullptr && InAminoAcid(atom) && IsBackboneLabel(*atom))
        set.Add(atom);
}

void Importer::AddToSidechainSet(const Atom* atom, NamedCollection& set)
{
    // Differs from the backbone rule only in the negated label test, so an atom of an amino acid
    // fits exactly one of the two sets and any other atom neither.
    if (atom != nullptr && InAminoAcid(atom) && !IsBackboneLabel(*atom))
        set.Add(atom);
}

void Importer::AddToHydrophobicSet(const Residue* residue, NamedCollection& set)
{
    // Null needs no test here, since the residue predicates answer false for it.
    if (IsHydrophobic(residue))
        set.Add(residue);
}

void Importer::AddToHydrophilicSet(const Residue* residue, NamedCollection& set)
{
    if (IsHydrophilic(residue))
        set.Add(residue);
}

void Importer::AddToAcidicSet(const Residue* residue, NamedCollection& set)
{
    if (IsAcidic(residue))
        set.Add(residue);
}

void Importer::AddToBasicSet(const Residue* residue, NamedCollection& set)
{
    if (IsBasic(residue))
        set.Add(residue);
}

// ---- reader helpers

std::string Importer::MolNameFromArchive(const CArchive& ar)
{
    const CFile* file = ar.GetFile();
    if (file == nullptr)
        return {};
    std::string name = file->GetFileName();
    // Only the last extension goes: "1abc.model.ent" becomes "1ABC.MODEL". A name without a dot is
    // kept whole.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    // Only the letters a to z are changed, independent of the locale; other bytes, such as those
    // of accented characters, stay as they are.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

void Importer::StrTokCopy(char* dst, const char* src, int len)
{
    if (dst == nullptr || len <= 0)
        return;
    // A length of 1 has room for the terminator alone.
    if (len < 2) {
        dst[0] = '\0';
        return;
    }
    // strnlen looks at no more than len characters, so src may be a field inside a longer line
    // without its own terminator. A null src counts as empty.
    const std::size_t n = src != nullptr ? strnlen(src, static_cast<std::size_t>(len)) : 0;
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, static_cast<std::size_t>(len) - n);
    // Cuts a source of len or more characters to len - 1. With len 5 and " CA  X", five characters
    // are copied, the fifth is overwritten here, and the loop below trims the rest to " CA";
    // leading blanks stay.
    dst[len - 1] = '\0';
    // Starts just before the terminator and passes over the zero fill as well as blanks, so blanks
    // at the end of a short source are reached too. An all-blank field becomes empty.
    for (int i = len - 2; i >= 0 && (dst[i] == ' ' || dst[i] == '\0'); --i)
        dst[i] = '\0';
}

} // namespace Halcyne
