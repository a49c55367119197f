// Chain: the secondary-structure flag, the process-wide display quality and the stored form.
#include <gtest/gtest.h>

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/tests/StructureStore.h"

using namespace Halcyne;

namespace {

// Exposes the protected setter of the flag.
class FlaggedChain : public Chain {
public:
    using Chain::Chain;
    using Chain::SetSecondaryStructureDefined;
};

TEST(Chain, CopiesStartWithoutSecondaryStructure)
{
    FlaggedChain chain(nullptr);
    EXPECT_FALSE(chain.GetSecondaryStructureDefined());
    chain.SetSecondaryStructureDefined(true);
    EXPECT_TRUE(chain.GetSecondaryStructureDefined());
    // The qualified call runs the copy of Chain itself; the flag is true in the source and must
    // come back false in the copy.
    std::unique_ptr<Base> copy = chain.Chain::ShallowCopy();
    EXPECT_FALSE(static_cast<Chain*>(copy.get())->GetSecondaryStructureDefined());
}

TEST(Chain, DisplayQualityIsStoredUnchecked)
{
    // The quality is static and outlives the test, so the old value is kept and put back at the
    // end.
    const int before = Chain::GetDisplayQuality();
    Chain::SetDisplayQuality(7);
    EXPECT_EQ(Chain::GetDisplayQuality(), 7);
    Chain::SetDisplayQuality(before);
}

TEST(Chain, FactoryMakesAParentlessChainThatStoresOnlyItsBases)
{
    // Creation by class name gives a chain without a parent, which also makes its property count
    // comparable with that of the parentless plain object below.
    std::unique_ptr<CObject> made(RuntimeMap::CreateObject("Chain"));
    auto* chain = dynamic_cast<Chain*>(made.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetParent(), nullptr);

    chain->SetLabel("A");
    chain->SetXYZ(Point3d(1, 2, 3));
    const auto loaded = structtest::RoundTrip(*chain);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLabel(), "A");
    EXPECT_EQ(loaded->GetXYZ(), Point3d(1, 2, 3));

    Object plain(nullptr);
    ObjectPropertyArray mine, objects;
    // Equal counts show that Chain lists no property of its own, so the flag and the quality do
    // not appear in the list.
    EXPECT_EQ(chain->GetProperties(mine), plain.GetProperties(objects));
}

}  // namespace
