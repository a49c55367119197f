// Undo of a protein chain that has been drawn: drawing sets the chain's colour scheme, its
// residues' colours and ribbon sizes and its secondary structure, and a checkpoint restore or a
// save and load must give back exactly that state.
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halcyne::chainundo {

std::string ColorText(const Color& c)
{
    return std::to_string(c.GetR()) + "." + std::to_string(c.GetG()) + "." + std::to_string(c.GetB()) + "." +
           std::to_string(c.GetA());
}

// Per node in pre-order: class, logical identifier, flags, style, colour, scheme, every listed
// property as text, the chain and residue fields no property lists, and each bond's other end.
std::string CanonicalDump(const TreeNode& top)
{
    std::string out;
    std::vector<const TreeNode*> stack{&top};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        out += std::string(n->GetClassName()) + " lid=" + std::to_string(n->GetLID()) +
               " sel=" + std::to_string(n->IsSelected()) + " vis=" + std::to_string(n->IsVisible()) +
               " clip=" + std::to_string(n->IsClipped());
        if (const auto* o = dynamic_cast<const Object*>(n)) {
            out += " style=" + std::to_string(o->GetDisplayStyle()) + " color=" + ColorText(o->GetColor()) +
                   " scheme=" + o->GetColorScheme();
            ObjectPropertyArray properties;
            o->GetProperties(properties);
            for (const ObjectProperty& p : properties)
                out += " [" + p.GetName() + "=" + o->GetPropertyAsString(p.GetName()) + "]";
        }
        if (n->IsA(AminoAcidChain::classType)) {
            const auto* chain = static_cast<const AminoAcidChain*>(n);
            out += " secondary=" + std::to_string(chain->HasSecondaryStructure()) +
                   " size=" + std::to_string(chain->GetDisplaySize()) +
                   " disulfide=" + std::to_string(chain->GetDisulfideDisplay());
        }
        if (n->IsA(AminoAcid::classType)) {
            const auto* residue = static_cast<const AminoAcid*>(n);
            out += " env=" + std::to_string(static_cast<int>(residue->GetEnvironment())) +
                   " ribbon=" + std::to_string(residue->GetRibbonSize());
        }
        if (n->IsA(Bondable::classType)) {
            const auto* b = static_cast<const Bondable*>(n);
            out += " bonds:";
            for (int i = 0; i < b->GetNumBonds(); ++i) {
                const Bond* bond = b->GetBond(i);
                const Bondable* other = bond->GetAtom1() == b ? bond->GetAtom2() : bond->GetAtom1();
                out += other->GetInvariant() + "/" + std::to_string(bond->GetType()) + " ";
            }
        }
        out += ";\n";
        for (int i = n->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(n->GetChild(i));
    }
    return out;
}

std::vector<uint8_t> SaveDocument(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

void LoadDocument(ChemDoc& doc, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
}

AminoAcidChain* FirstChain(const ChemDoc& doc)
{
    return static_cast<AminoAcidChain*>(
        doc.GetTreeRoot()->FindDescendent(FilterType(AminoAcidChain::classType)));
}

enum class FirstDraw { DisplayList, FitView };

class DrawnChainUndo : public ::testing::TestWithParam<FirstDraw> {};

TEST_P(DrawnChainUndo, CheckpointRestoreAndSaveLoadGiveTheDrawnChainBack)
{
    ChemDoc doc;
    realistic::AddProteinChain(doc.GetTreeRoot(), 8);
    AminoAcidChain* chain = FirstChain(doc);
    ASSERT_NE(chain, nullptr);
    const std::string undrawn = CanonicalDump(*doc.GetTreeRoot());
    if (GetParam() == FirstDraw::DisplayList) {
        DisplayList3D list;
        doc.Display(list, false);
    } else {
        doc.FitToScreen(false);
    }
    // Drawing once sets the scheme, and through it the residues' colours and ribbon sizes.
    ASSERT_EQ(chain->GetColorScheme(), "Secondary Type");
    ASSERT_TRUE(chain->HasSecondaryStructure());
    const std::string drawn = CanonicalDump(*doc.GetTreeRoot());
    ASSERT_NE(drawn, undrawn);

    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    EXPECT_EQ(CanonicalDump(*checkpoint->GetTreeRoot()), drawn);
    FirstChain(doc)->SetColorScheme("Hydrophobicity");
    ASSERT_NE(CanonicalDump(*doc.GetTreeRoot()), drawn);
    ASSERT_TRUE(doc.RestoreCheckpoint(checkpoint.get()));
    EXPECT_EQ(CanonicalDump(*doc.GetTreeRoot()), drawn);

    // Drawing the restored chain changes nothing more, as drawing the live one again would not.
    DisplayList3D again;
    doc.Display(again, false);
    EXPECT_EQ(CanonicalDump(*doc.GetTreeRoot()), drawn);

    ChemDoc loaded;
    LoadDocument(loaded, SaveDocument(doc));
    EXPECT_EQ(CanonicalDump(*loaded.GetTreeRoot()), drawn);
}

INSTANTIATE_TEST_SUITE_P(FirstDraws, DrawnChainUndo, ::testing::Values(FirstDraw::DisplayList, FirstDraw::FitView));

} // namespace Halcyne::chainundo
