// The label dialog's model: the classes offered, the attribute list in byte order, the custom
// text shared by annotations, the size text, and the choices remembered after a successful
// Apply.
#include "control/core/VeskControl.h"
#include "control/core/tests/TestApplication.h"
#include "control/styles/LabelDialogModel.h"
#include "control/styles/StylePageModels.h"
#include "control/styles/tests/StyleFixtures.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/molecule/Bond.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace styletest;

namespace {

// The application exists before the fixture's control.
struct WithApplication {
    WithApplication() { controltest::TestApplication(); }
};

// Base classes are constructed before members, so the application from WithApplication is there
// when the control member is built. The remembered choices sit behind the static Last() and
// outlive a test, so they are reset on both sides; otherwise a size or colour applied in one test
// would be the starting choice of the next.
struct LabelDialogFixture : ::testing::Test, WithApplication {
    LabelDialogFixture() { LabelDialogModel::Last() = {}; }
    ~LabelDialogFixture() override { LabelDialogModel::Last() = {}; }
    CqvxVeskCtrl control;
    // Members are initialised in declaration order, so this must stay below control, whose
    // document it reads.
    TreeRoot* root = control.GetDoc().GetTreeRoot();
    const std::vector<std::string> faces = {"Arial", "DejaVu Sans", "DejaVu Serif"};
};

// Works out the expected class list straight from the tree, independently of the model: class
// names are mapped to common names, sorted and reduced to one entry each. The sort has to come
// before std::unique, which drops only neighbouring duplicates.
std::vector<std::string> CommonNames(const TreeRoot* root, bool selected)
{
    ClassNameArray names;
    if (selected)
        root->GetSelectedClassNames(names);
    else
        root->GetClassNames(names, false);
    std::vector<std::string> common;
    for (const std::string& name : names)
        common.push_back(Base::GetCommonName(name.c_str()));
    std::sort(common.begin(), common.end());
    common.erase(std::unique(common.begin(), common.end()), common.end());
    return common;
}

TEST_F(LabelDialogFixture, ClassesOfTheDocumentOrOfTheSelection)
{
    Molecule* chain = AddCarbonChain(root, 3, 2);
    realistic::AddCrystal(root);
    LabelDialogModel all;
    all.Open(root, faces);
    EXPECT_EQ(all.GetClassEntries(), CommonNames(root, false));
    EXPECT_GE(all.GetClassEntries().size(), 4u);
    EXPECT_EQ(all.GetClassName(), Atom3d::className) << "atoms are chosen first";
    EXPECT_EQ(all.GetClassEntries()[static_cast<std::size_t>(all.GetClassSelection())],
              Base::GetCommonName(Atom3d::className));

    // From here part of the document is selected, and a model opened now lists the classes of the
    // selection. The model opened earlier keeps its longer list, which is why the two sizes can
    // still be compared below.
    static_cast<Object*>(chain->GetChild(0))->Select(false);
    LabelDialogModel selected;
    selected.Open(root, faces);
    EXPECT_EQ(selected.GetClassEntries(), CommonNames(root, true));
    EXPECT_LT(selected.GetClassEntries().size(), all.GetClassEntries().size());
}

TEST_F(LabelDialogFixture, WithoutAtomsTheFirstClassByCommonNameIsChosen)
{
    realistic::AddProteinChain(root, 2);
    LabelDialogModel probe;
    probe.Open(root, faces);
    // Take every atom away: residues and chains stay.
    ChemDoc bare;
    auto* chain = new AminoAcidChain(bare.GetTreeRoot());
    new AminoAcid(chain);
    LabelDialogModel model;
    model.Open(bare.GetTreeRoot(), faces);
    ASSERT_FALSE(model.GetClassEntries().empty());
    // The entries are in sorted order, as the comparison with CommonNames shows in the test above,
    // so index 0 is the first class by common name.
    EXPECT_EQ(model.GetClassSelection(), 0);
}

TEST_F(LabelDialogFixture, AtomAttributesAreCustomTextAndThePropertiesInByteOrder)
{
    Molecule* chain = AddCarbonChain(root, 2, 2);
    LabelDialogModel model;
    model.Open(root, faces);
    ObjectPropertyArray properties;
    chain->GetChild(0)->GetProperties(properties);
    chain->GetChild(0)->GetUserProperties(properties);
    // The custom entry starts at the front but has no fixed place: the sort below moves it among
    // the property names. std::string compares byte by byte, so an upper-case letter comes before
    // any lower-case one, as "Z" before "a".
    std::vector<std::string> expected = {"Custom Text"};
    for (const ObjectProperty& p : properties)
        expected.push_back(p.GetName());
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(model.GetAttributes(), expected);
    EXPECT_TRUE(std::is_sorted(model.GetAttributes().begin(), model.GetAttributes().end()));
    // rfind with position 0 can match only at the start of the string, so a result of 0 means that
    // the selected entry begins with "Name"; anything else gives npos.
    EXPECT_EQ(model.GetAttributes()[static_cast<std::size_t>(model.GetAttributeSelection())].rfind("Name", 0), 0u);
    EXPECT_FALSE(model.IsCustomTextEnabled());
}

TEST_F(LabelDialogFixture, CustomTextIsRememberedAndPrefilledWithTheTextLabelsShare)
{
    Molecule* chain = AddCarbonChain(root, 3, 2);
    LabelDialogModel first;
    first.Open(root, faces);
    // The index is looked up rather than written down because the entry's place depends on the
    // atom's properties. A negative result means that it was not found, and the assertion stops
    // the test before it is used as a selection.
    const int custom = FindPrefixEntry(first.GetAttributes(), "Custom Text");
    ASSERT_GE(custom, 0);
    first.SelectAttribute(custom);
    EXPECT_TRUE(first.IsCustomTextEnabled());
    first.TypeCustomText("shared");
    ASSERT_TRUE(first.Apply(control));

    // A second model on the same root stands for reopening the dialog. It shares no object state
    // with the first, so what it shows comes from the remembered choices and from the document
    // that Apply changed.
    LabelDialogModel next;
    next.Open(root, faces);
    EXPECT_EQ(next.GetClassName(), Atom3d::className);
    EXPECT_EQ(next.GetAttributeSelection(), custom);
    EXPECT_TRUE(next.IsCustomTextEnabled());
    EXPECT_EQ(next.GetCustomText(), "shared");
    (void)chain;
}

TEST_F(LabelDialogFixture, AnnotationClassOffersTheTextAllAnnotationsShare)
{
    const struct {
        std::vector<std::string> texts;
        const char* shared;
    } cases[] = {{{"same", "same", "same"}, "same"}, {{"one", "two", "one"}, ""}};
    for (const auto& c : cases) {
        // A fresh document for each case keeps the annotations of the previous case out of the
        // comparison.
        ChemDoc doc;
        Molecule* m = AddCarbonChain(doc.GetTreeRoot(), 3, 2);
        for (int i = 0; i < 3; ++i)
            Annotation::Create(static_cast<Geometric*>(m->GetChild(i)), c.texts[static_cast<std::size_t>(i)]);
        LabelDialogModel model;
        model.Open(doc.GetTreeRoot(), faces);
        const auto& classes = model.GetClassEntries();
        // When the class is missing, std::find returns end() and the index equals the list's size,
        // which the assertion below rejects before SelectClass gets it.
        const int annotation = static_cast<int>(
            std::find(classes.begin(), classes.end(), Base::GetCommonName(Annotation::className)) - classes.begin());
        ASSERT_LT(annotation, static_cast<int>(classes.size()));
        model.SelectClass(annotation);
        EXPECT_EQ(model.GetAttributes()[static_cast<std::size_t>(model.GetAttributeSelection())], "Custom Text");
        EXPECT_TRUE(model.IsCustomTextEnabled());
        EXPECT_EQ(model.GetCustomText(), c.shared);
        // Moves to some entry other than the selected one: from 0 to 1, from anywhere else to 0.
        // Leaving "Custom Text" both disables the field and empties it, even when a shared text
        // was showing.
        model.SelectAttribute(model.GetAttributeSelection() == 0 ? 1 : 0);
        EXPECT_FALSE(model.IsCustomTextEnabled());
        EXPECT_EQ(model.GetCustomText(), "");
    }
}

TEST_F(LabelDialogFixture, SizeTextIsCutTowardsZero)
{
    AddCarbonChain(root, 2, 2);
    const struct {
        const char* text;
        long size;
    } cases[] = {{"12.9", 12}, {"", 10}, {"abc", 10}, {"1e300", 10}};
    // The order of the cases matters a little: after "12.9" the remembered size is 12, yet the
    // empty text that follows gives 10. So the fallback is a fixed 10 and not the last size used.
    // "1e300" is a valid number but far outside the range of long, and it takes the same fallback.
    for (const auto& c : cases) {
        LabelDialogModel model;
        model.Open(root, faces);
        model.TypeSize(c.text);
        ASSERT_TRUE(model.Apply(control));
        EXPECT_EQ(LabelDialogModel::Last().size, c.size) << c.text;
    }
}

TEST_F(LabelDialogFixture, ChoicesOfASuccessfulApplyPreselectTheNextOpening)
{
    AddCarbonChain(root, 3, 2);
    LabelDialogModel first;
    first.Open(root, faces);
    // The fixture has cleared the remembered choices, so these are the defaults of a first
    // opening: the first of the offered faces, size 10 and green.
    EXPECT_EQ(first.GetFaces()[static_cast<std::size_t>(first.GetFaceSelection())], "Arial");
    EXPECT_EQ(first.GetSizeText(), "10");
    EXPECT_EQ(first.GetColor().GetRGB(), Color(0, 255, 0).GetRGB());
    const auto& classes = first.GetClassEntries();
    const int bond = static_cast<int>(std::find(classes.begin(), classes.end(), Base::GetCommonName(Bond::className)) -
                                      classes.begin());
    ASSERT_LT(bond, static_cast<int>(classes.size()));
    first.SelectClass(bond);
    first.SelectFace(2);
    // Index 5 of the size list 8, 9, 10, 11, 12, 14 is "14", the text expected when the dialog is
    // opened again.
    first.SelectSize(5);
    first.SetColor(Color(255, 0, 0));
    ASSERT_TRUE(first.Apply(control));
    // Counted after the successful Apply, so that the comparison at the end covers just the second
    // model and its Cancel.
    const int entries = control.GetViewerDocument().GetUndoList().GetCount();
    EXPECT_TRUE(control.IsModified());

    LabelDialogModel next;
    next.Open(root, faces);
    EXPECT_EQ(next.GetClassName(), Bond::className);
    EXPECT_EQ(next.GetAttributes()[static_cast<std::size_t>(next.GetAttributeSelection())].rfind("Name", 0), 0u);
    EXPECT_EQ(next.GetFaceSelection(), 2);
    EXPECT_EQ(next.GetSizeText(), "14");
    EXPECT_EQ(next.GetColor().GetRGB(), Color(255, 0, 0).GetRGB());
    next.Cancel();
    EXPECT_TRUE(next.GetClassEntries().empty());
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), entries) << "Cancel runs nothing";
}

// The list is static, so no control or document is needed. Its order is part of the contract
// because SelectSize takes an index into it: an entry added in the middle would shift the later
// choices.
TEST(LabelDialogSizes, FifteenSizesWith28)
{
    const std::vector<std::string> expected = {"8", "9", "10", "11", "12", "14", "16", "18",
                                               "22", "24", "26", "28", "36", "48", "72"};
    EXPECT_EQ(LabelDialogModel::SizeEntries(), expected);
}

} // namespace
