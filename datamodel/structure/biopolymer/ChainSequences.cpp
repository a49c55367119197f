// ProteinSequence and DNASequence: residue sequences read from the molecule above.
#include "datamodel/structure/biopolymer/ChainSequences.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/NumberText.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(ProteinSequence, Object)
HALCYNE_IMPLEMENT_CLASS(DNASequence, Object)

namespace {

const char* const kSequenceName = "Sequence";

// The chain and residue classes a sequence reads.
struct SequenceKind {
    unsigned chainType;
    unsigned residueType;
    const char* countName;
};

SequenceKind ProteinKind()
{
    return {AminoAcidChain::classType, AminoAcid::classType, "Number of Residues"};
}

SequenceKind NucleicKind() { return {NucleicAcidChain::classType, NucleicAcid::classType, "Number of Bases"}; }

// The nearest molecule above the sequence object, or null.
const Object* SequenceMolecule(const Object* sequence)
{
    AncestorIterator ancestors(sequence, Molecule::classType);
    return ancestors.GetNext();
}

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
            if (!symbol.empty())
                text += symbol.front();
        }
    }
    return text;
}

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

ObjectProperty SequenceProperty(const Object* sequence, const SequenceKind& kind, const std::string& name)
{
    if (PropertyNameIs(name, kSequenceName))
        return ObjectProperty(kSequenceName, sequence->GetPropertyAsString(kSequenceName), 1, ObjectProperty::Text);
    if (PropertyNameIs(name, kind.countName))
        return ObjectProperty(kind.countName, sequence->GetPropertyAsString(kind.countName), 1, ObjectProperty::Text);
    return sequence->Object::GetPropertyAsObjectProperty(name);
}

int SequenceProperties(const Object* sequence, const SequenceKind& kind, ObjectPropertyArray& properties)
{
    sequence->Object::GetProperties(properties);
    properties.push_back(sequence->GetPropertyAsObjectProperty(kind.countName));
    properties.push_back(sequence->GetPropertyAsObjectProperty(kSequenceName));
    return static_cast<int>(properties.size());
}

template <typename Sequence>
std::string SequencePropertyText(const Sequence* sequence, const SequenceKind& kind, const std::string& name)
{
    if (name.empty())
        return {};
    if (PropertyNameIs(name, kSequenceName))
        return sequence->GetSequence();
    if (PropertyNameIs(name, kind.countName))
        return FormatText("%d", sequence->GetNumberOfResidues());
    return sequence->Object::GetPropertyAsString(name);
}

// The sequence is read from the molecule and cannot be set.
bool SetSequencePropertyFromString(Object* sequence, const std::string& name, const std::string& value)
{
    if (name.empty() || PropertyNameIs(name, kSequenceName))
        return false;
    return sequence->Object::SetPropertyFromString(name, value);
}

}  // namespace

ProteinSequence::ProteinSequence() = default;
ProteinSequence::ProteinSequence(Object* parent) : Object(parent) {}
ProteinSequence::ProteinSequence(const ProteinSequence& other) : Object(other) {}

std::unique_ptr<Base> ProteinSequence::ShallowCopy() const
{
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
    ForEachChainResidue(this, ProteinKind(), [&](Residue* residue) {
        if (++seen < n)
            return true;
        found = residue;
        return false;
    });
    return found;
}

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
    return SequenceProperty(this, ProteinKind(), name);
}

int ProteinSequence::GetProperties(ObjectPropertyArray& properties) const
{
    return SequenceProperties(this, ProteinKind(), properties);
}

std::string ProteinSequence::GetPropertyAsString(const std::string& name) const
{
    return SequencePropertyText(this, ProteinKind(), name);
}

bool ProteinSequence::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return SetSequencePropertyFromString(this, name, value);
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
    DescendentIterator nucleotides(molecule, NucleicAcid::classType);
    int seen = 0;
    while (Object* nucleotide = nucleotides.GetNext())
        if (++seen == n)
            return static_cast<Residue*>(nucleotide);
    return nullptr;
}

ObjectProperty DNASequence::GetPropertyAsObjectProperty(const std::string& name) const
{
    return SequenceProperty(this, NucleicKind(), name);
}

int DNASequence::GetProperties(ObjectPropertyArray& properties) const
{
    return SequenceProperties(this, NucleicKind(), properties);
}

std::string DNASequence::GetPropertyAsString(const std::string& name) const
{
    return SequencePropertyText(this, NucleicKind(), name);
}

bool DNASequence::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return SetSequencePropertyFromString(this, name, value);
}

}  // namespace Halcyne
