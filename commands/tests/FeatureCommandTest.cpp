// The pharmacophore feature command as far as the data model has what it needs: the parameter
// text, the text form, suitability, the ancestor below the root, and a Do that fails cleanly
// while no feature kind exists.
#include "commands/FeatureCommand.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

TEST(FeatureCommand, ReadsUpToTwoNumbersAndAPercentFlag)
{
    struct Case {
        const char* text;
        float value1;
        float value2;
        bool percent;
    };
    const Case cases[] = {
        {"", 0, 0, false},
        {"   ", 0, 0, false},
        {"2.5", 2.5f, 0, false},
        {" 1.5   3 ", 1.5f, 3, false},
        {"1 2 3", 1, 2, false},
        {"40%", 40, 0, true},
        {"%40", 0, 0, false},
        {"-2.5", -2.5f, 0, false},
        {"3abc", 3, 0, false},
        {"abc 7", 0, 7, false},
        {"1e3x", 1000, 0, false},
        {"nan inf", 0, 0, false},
        {"1e400", 1e38f, 0, false},
        {"4\t5", 4, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CmdCreateFeature::Parameters p = CmdCreateFeature::ReadParameters(c.text);
        if (c.value1 == 1e38f) {
            EXPECT_GT(p.value1, 1e38f) << "beyond a float: the largest float";
        } else {
            EXPECT_FLOAT_EQ(p.value1, c.value1);
        }
        EXPECT_FLOAT_EQ(p.value2, c.value2);
        EXPECT_EQ(p.percent, c.percent);
    }
}

TEST(FeatureCommand, TextFormSplitsTheKindAtTheFirstBlank)
{
    const std::unique_ptr<CmdCreateFeature> distance = CmdCreateFeature::Create("Distance 2.5 3.5");
    EXPECT_EQ(distance->GetKind(), "Distance");
    EXPECT_EQ(distance->GetParameters(), " 2.5 3.5");
    EXPECT_EQ(std::string(distance->GetName()), "Distance");
    EXPECT_EQ(distance->GetLabel(), "");
    const std::unique_ptr<CmdCreateFeature> plain = CmdCreateFeature::Create("QueryAtom");
    EXPECT_EQ(plain->GetKind(), "QueryAtom");
    EXPECT_EQ(plain->GetParameters(), "");
    EXPECT_EQ(CmdCreateFeature::Create(nullptr)->GetKind(), "");
}

class FeatureProbe : public CmdCreateFeature {
public:
    using CmdCreateFeature::FindParentUnderRoot;
};

TEST(FeatureCommand, FindsTheAncestorBelowTheRootAndFailsCleanly)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Annotations);
    Object* hydroxyl = Find(doc, "hydroxyl");
    EXPECT_EQ(FeatureProbe::FindParentUnderRoot(hydroxyl), Find(doc, "EtOH"));
    EXPECT_EQ(FeatureProbe::FindParentUnderRoot(Find(doc, "EtOH")), Find(doc, "EtOH"));
    EXPECT_EQ(FeatureProbe::FindParentUnderRoot(nullptr), nullptr);

    CmdCreateFeature feature("Distance", "1 2", "d");
    EXPECT_FALSE(feature.IsSuitable(&doc));
    Find(doc, "C1")->Select(false);
    EXPECT_TRUE(feature.IsSuitable(&doc));
    CommandHistory history(doc);
    const std::string before = DumpDocument(doc);
    EXPECT_FALSE(history.Run(feature));
    EXPECT_EQ(DumpDocument(doc), before);
}

} // namespace
} // namespace commandtest
