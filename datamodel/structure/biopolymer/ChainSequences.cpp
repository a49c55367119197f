// ProteinSequence and DNASequence: residue sequences read from the molecule above.
#include "datamodel/structure/biopolymer/ChainSequences.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Answers questions about a molecule's residues by walking the object tree afresh on each call, so
// nothing has to be updated when the molecule changes. Both classes go through the same helpers,
// which find the molecule above the sequence object and then visit its chains and residues; a
// SequenceKind tells them which classes to look for. Without a molecule above, the text is empty,
// the count 0 and a residue lookup null. The property methods consult a table per class and hand
// it a call to Object as the fallback.
HALCYNE_IMPLEMENT_CLASS(ProteinSequence, Object)
HALCYNE_IMPLEMENT_CLASS(DNASequence, Object)

namespace {

const char* const kSequenceName = "Sequence";

// The chain and residue classes a sequence reads.
struct SequenceKind {
    unsigned chainType;
    unsigned residueType;
};

// Built on each call, so the class types are read when needed and not while static objects are
// being initialised.
SequenceKind ProteinKind() { return {AminoAcidChain::classType, AminoAcid::classType}; }

SequenceKind NucleicKind() { return {NucleicAcidChain::classType, NucleicAcid::classType}; }

// The nearest molecule above the sequence object, or null.
const Object* SequenceMolecule(const Object* sequence)
{
    AncestorIterator ancestors(sequence, Molecule::classType);
    return ancestors.GetNext();
}

// Only residues below a chain of the right kind contribute, at whatever depth, in the order the
// iterators deliver them. Chains are joined without a separator.
std::string SequenceText(const Object* sequence, const SequenceKind& kind)
{
    std::string text;
    const Object* molecule = SequenceMolecule(sequence);
    if (molecule == nullptr)
        return text;
    DescendentIterator chains(molecule, kind.chainType);
    while (Object* chain = chains.GetNext()) {
        DescendentIterator residues(chain, kind.residueType);
        while (Object* residue = residues.GetNext()) {
            // A residue without a one-letter code adds nothing; the sequence goes on.
            const std::string symbol = static_cast<Residue*>(residue)->GetSymbol();
            // Symbols "A", "" and "G" give "AG", so a position in the text need not equal a
            // residue's number. A longer symbol contributes its first character.
            if (!symbol.empty())
                text += symbol.front();
        }
    }
    return text;
}

// The count starts at the molecule and does not ask for a chain in between, and residues without a
// symbol count too. It can therefore be larger than the length of the text and should not be used
// to index it.
int SequenceCount(const Object* sequence, const SequenceKind& kind)
{
    const Object* molecule = SequenceMolecule(sequence);
    if (molecule == nullptr)
        return 0;
    return molecule->GetNumDescendents(kind.residueType);
}

// Calls visit on each residue that is a direct child of a chain, chain after chain, until it
// returns false.
template <typename Visit>
void ForEachChainResidue(const Object* sequence, const SequenceKind& kind, Visit visit)
{
    const Object* molecule = SequenceMolecule(sequence);
    if (molecule == nullptr)
        return;
    DescendentIterator chains(molecule, kind.chainType);
    while (Object* chain = chains.GetNext()) {
        ChildIterator residues(chain, kind.residueType);
        while (Object* residue = residues.GetNext())
            if (!visit(static_cast<Residue*>(residue)))
                return;
    }
}

// The count, then the sequence, both read-only as shown. The sequence cannot be set; the count's
// name is handed to Object, which keeps a user property under it.
template <class Sequence>
ShownPropertyList<Sequence> MakeSequenceShown(const char* countName)
{
    // The lambdas capture nothing and receive the sequence as an argument, so one table serves
    // every object of the class.
    return {
        {.name = countName,
         .text = [](const Sequence& s) { return FormatText("%d", s.GetNumberOfResidues()); },
         .setInBase = true},
        {.name = kSequenceName, .text = [](const Sequence& s) { return s.GetSequence(); }},
    };
}

// Built during static initialisation; kSequenceName is a constant pointer and is therefore already
// set by then.
const ShownPropertyList<ProteinSequence> kProteinSequenceShown = MakeSequenceShown<ProteinSequence>("Number of Residues");
const ShownPropertyList<DNASequence> kDNASequenceShown = MakeSequenceShown<DNASequence>("Number of Bases");

}  // namespace

ProteinSequence::ProteinSequence() = default;
ProteinSequence::ProteinSequence(Object* parent) : Object(parent) {}
// There is no state to copy beyond Object's: a copy reads its sequence from whichever molecule it
// is placed under.
ProteinSequence::ProteinSequence(const ProteinSequence& other) : Object(other) {}

std::unique_ptr<Base> ProteinSequence::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not call it; the object is
    // created here and wrapped at once.
    return std::unique_ptr<Base>(new ProteinSequence(*this));
}

std::string ProteinSequence::GetSequence() const { return SequenceText(this, ProteinKind()); }

int ProteinSequence::GetNumberOfResidues() const { return SequenceCount(this, ProteinKind()); }

Residue* ProteinSequence::GetResidue(int n) const
{
    Residue* found = nullptr;
    if (n < 1)
        return found;
    int seen = 0;
    // Counting runs on across chains: with chains of 3 and 4 residues, n = 5 is the second residue
    // of the second chain. Returning false ends the walk over the remaining chains as well.
    ForEachChainResidue(this, ProteinKind(), [&](Residue* residue) {
        if (++seen < n)
            return true;
        found = residue;
        return false;
    });
    return found;
}

// The collection is not emptied first, so the return value is the number added by this call, not
// the collection's size.
int ProteinSequence::GetResidues(BaseCollection& out) const
{
    int added = 0;
    ForEachChainResidue(this, ProteinKind(), [&](Residue* residue) {
        out.Add(residue);
        ++added;
        return true;
    });
    return added;
}

ObjectProperty ProteinSequence::GetPropertyAsObjectProperty(const std::string& name) const
{
    // The base call is wrapped in a lambda, so it runs only if the table invokes it.
    return kProteinSequenceShown.Describe(*this, name, [&] { return Object::GetPropertyAsObjectProperty(name); });
}

int ProteinSequence::GetProperties(ObjectPropertyArray& properties) const
{
    // Object's properties go in first and its return value is dropped; the result is the one from
    // List.
    Object::GetProperties(properties);
    return kProteinSequenceShown.List(*this, properties);
}

std::string ProteinSequence::GetPropertyAsString(const std::string& name) const
{
    return kProteinSequenceShown.Text(*this, name, [&] { return Object::GetPropertyAsString(name); });
}

bool ProteinSequence::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kProteinSequenceShown.Set(*this, name, value, [&] { return Object::SetPropertyFromString(name, value); });
}

DNASequence::DNASequence() = default;
DNASequence::DNASequence(Object* parent) : Object(parent) {}
DNASequence::DNASequence(const DNASequence& other) : Object(other) {}

std::unique_ptr<Base> DNASequence::ShallowCopy() const { return std::unique_ptr<Base>(new DNASequence(*this)); }

std::string DNASequence::GetSequence() const { return SequenceText(this, NucleicKind()); }

int DNASequence::GetNumberOfResidues() const { return SequenceCount(this, NucleicKind()); }

Residue* DNASequence::GetResidue(int n) const
{
    const Object* molecule = SequenceMolecule(this);
    if (n < 1 || molecule == nullptr)
        return nullptr;
    // Unlike the protein version, this walks all nucleotides below the molecule, inside a chain or
    // not. That is the same molecule and class GetNumberOfResidues counts, so numbers from 1 up to
    // that count match.
    DescendentIterator nucleotides(molecule, NucleicAcid::classType);
    int seen = 0;
    while (Object* nucleotide = nucleotides.GetNext())
        if (++seen == n)
            return static_cast<Residue*>(nucleotide);
    return nullptr;
}

ObjectProperty DNASequence::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDNASequenceShown.Describe(*this, name, [&] { return Object::GetPropertyAsObjectProperty(name); });
}

int DNASequence::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kDNASequenceShown.List(*this, properties);
}

std::string DNASequence::GetPropertyAsString(const std::string& name) const
{
    return kDNASequenceShown.Text(*this, name, [&] { return Object::GetPropertyAsString(name); });
}

bool DNASequence::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDNASequenceShown.Set(*this, name, value, [&] { return Object::SetPropertyFromString(name, value); });
}

}  // namespace Halcyne
