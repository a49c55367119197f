// ProteinSequence and DNASequence: texts, counts and residues read from the molecule above.
#include <gtest/gtest.h>

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Molecule.h"

using namespace Halcyne;

namespace {

// The tests build small trees of chains and residues with the shared residue pool and compare what
// a sequence object placed in the tree reports. The sequence finds its molecule through its parent
// and reads the chains below it in child order, so residues added after it was made still show up.
// DNA sequences take the nucleic acid chains and protein sequences the amino acid ones. Text,
// count and numbered lookup must agree on that order, but the count also includes residues that
// have no letter.
ResiduePool& SequencePool() { return *ResiduePool::GetResiduePool(); }

// Two strands of 3 and 4 nucleotides, a plain chain and a nucleotide outside any chain.
struct TwoStrands {
    // Declared first because the initializers below hang their objects under it; it is also
    // destroyed last and takes the tree with it.
    Object root{nullptr};
    Molecule* molecule = new Molecule(&root);
    NucleicAcidChain* first = new NucleicAcidChain(molecule);
    NucleicAcidChain* second = new NucleicAcidChain(molecule);
    // Created before any nucleotide exists, so every answer in the tests has to come from the
    // molecule's state at the time of the call.
    DNASequence* sequence = new DNASequence(molecule);
    TwoStrands()
    {
        for (const char* name : {"A", "C", "G"})
            SequencePool().CreateNucleicAcid(first, name);
        for (const char* name : {"T", "T", "U", "G"})
            SequencePool().CreateNucleicAcid(second, name);
    }
};

TEST(DNASequence, ReadsTheStrandsOfItsMolecule)
{
    TwoStrands model;
    EXPECT_EQ(model.sequence->GetSequence(), "ACGTTUG");
    EXPECT_EQ(model.sequence->GetNumberOfResidues(), 7);
    EXPECT_EQ(model.sequence->GetPropertyAsString("sequence"), "ACGTTUG");
    EXPECT_EQ(model.sequence->GetPropertyAsString("Number of Bases"), "7");
    // Residue numbers start at 1 and run on across strands: number 5 is past the 3 of the first
    // strand, so it is the 2nd of the second, child index 1.
    EXPECT_EQ(model.sequence->GetResidue(5), model.second->GetChild(1));
    EXPECT_EQ(model.sequence->GetResidue(0), nullptr);
    EXPECT_EQ(model.sequence->GetResidue(8), nullptr);
}

TEST(DNASequence, ResiduesWithoutACodeAreSkipped)
{
    TwoStrands model;
    new NucleicAcid(model.first);  // no record, empty code
    SequencePool().CreateNucleicAcid(model.first, "C");
    EXPECT_EQ(model.sequence->GetSequence(), "ACGCTTUG");
    // The count goes from 7 to 9 while the text grows by one letter to 8, so text positions and
    // residue numbers no longer match once a residue lacks a code.
    EXPECT_EQ(model.sequence->GetNumberOfResidues(), 9);
}

TEST(DNASequence, PropertiesAreReadOnly)
{
    TwoStrands model;
    Object plain(nullptr);
    ObjectPropertyArray base, all;
    // Index at which the sequence's own two properties start, after those inherited from the base
    // class.
    const int before = plain.GetProperties(base) + 1;  // the sequence has a parent
    ASSERT_EQ(model.sequence->GetProperties(all), before + 2);
    EXPECT_EQ(all[before].GetName(), "Number of Bases");
    EXPECT_EQ(all[before + 1].GetName(), "Sequence");
    EXPECT_EQ(all[before + 1].GetAccess(), 1);
    EXPECT_EQ(all[before + 1].GetStringValue(), "ACGTTUG");

    EXPECT_FALSE(model.sequence->SetPropertyFromString("Sequence", "AAA"));
    EXPECT_FALSE(model.sequence->SetPropertyFromString("", "AAA"));
    // Success here does not mean that the value was stored: the count stays 7, being computed from
    // the strands.
    EXPECT_TRUE(model.sequence->SetPropertyFromString("Number of Bases", "3"));
    EXPECT_EQ(model.sequence->GetPropertyAsString("Number of Bases"), "7");
}

TEST(DNASequence, WithoutAMoleculeTheSequenceIsEmpty)
{
    Object root(nullptr);
    // The chain sits directly under a plain object, so its one nucleotide must not be reported.
    auto* chain = new NucleicAcidChain(&root);
    SequencePool().CreateNucleicAcid(chain, "A");
    DNASequence sequence(chain);
    EXPECT_EQ(sequence.GetSequence(), "");
    EXPECT_EQ(sequence.GetNumberOfResidues(), 0);
    EXPECT_EQ(sequence.GetResidue(1), nullptr);
    // The sequence is a local, not a heap object, so it leaves the chain before root tears down
    // the tree.
    sequence.SetParent(nullptr);
}

TEST(ProteinSequence, ReadsTheProteinChainsOfItsMolecule)
{
    Object root(nullptr);
    auto* molecule = new Molecule(&root);
    Chain* first = SequencePool().CreateChain(molecule, "ALA");
    Chain* second = SequencePool().CreateChain(molecule, "GLY");
    for (const char* name : {"MET", "LYS", "TRP"})
        SequencePool().CreateResidue(first, name);
    // One-letter codes, in either case, and three-letter names are both accepted.
    for (const char* name : {"s", "E", "Q", "HIS"})
        SequencePool().CreateAminoAcid(second, name);
    // A nucleotide strand in the same molecule must add nothing: the total stays 3 + 4 = 7.
    auto* strand = new NucleicAcidChain(molecule);
    SequencePool().CreateNucleicAcid(strand, "A");
    auto* sequence = new ProteinSequence(molecule);

    EXPECT_EQ(sequence->GetSequence(), "MKWSEQH");
    EXPECT_EQ(sequence->GetPropertyAsString("Number of Residues"), "7");
    EXPECT_EQ(sequence->GetResidue(5), second->GetChild(1));
    EXPECT_EQ(sequence->GetResidue(0), nullptr);
    EXPECT_EQ(sequence->GetResidue(8), nullptr);
    OrdCollection residues;
    EXPECT_EQ(sequence->GetResidues(residues), 7);
    // The collection counts from 0, unlike GetResidue, so index 3 is residue 4, the first of the
    // second chain.
    EXPECT_EQ(residues.GetAt(3), second->GetChild(0));

    EXPECT_FALSE(sequence->SetPropertyFromString("SEQUENCE", "A"));
    EXPECT_TRUE(sequence->SetPropertyFromString("Number of Residues", "2"));
    EXPECT_EQ(sequence->GetNumberOfResidues(), 7);
    EXPECT_EQ(sequence->GetPropertyAsString("Number of Residues"), "7");
}

}  // namespace
