// Documents with every 2-D annotation class, as property-stream fuzz seeds: each loads, and a
// callout whose target link is damaged loads without a target or with a live, watched one.
// With HALCYNE_WRITE_FUZZ_SEEDS set to the corpus folder the documents are written there
// (reader byte 4, then the document).
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/surface/LineAnnotation.h"
#include "datamodel/surface/TextAnnotation.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Halcyne {
namespace {

// A small molecule, then one annotation of every class; the callout points at an atom written
// before it, so that its link is a back reference.
std::vector<uint8_t> EveryAnnotationDocument()
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    auto atoms = StructureTest::AddChain(molecule, 3);
    TreeRoot* root = doc.GetTreeRoot();
    LineAnnotation::Create(root, Point2d(1, 2), Point2d(30, 40), Color(255, 0, 0), 2.0f);
    Point2d::Array zigzag;
    for (int i = 0; i < 6; ++i)
        zigzag.emplace_back(10.0 * i, i % 2 == 0 ? 0.0 : 15.0);
    PolylineAnnotation::Create(root, zigzag, Color(0, 255, 0), 1.5f);
    RectangleAnnotation::Create(root, Point2d(50, 60), Point2d(5, 6), 2.0f, Color(0, 0, 255), true,
                                Color(200, 200, 200, 128), true);
    EllipseAnnotation::Create(root, Point2d(100, 100), Point2d(25, 10), 1.0f, Color(9, 9, 9), true, Color(), false)
        ->Select(false);
    const Font font("Times New Roman", 14);
    TextStringAnnotation::Create(root, "caption", Point2d(10, 200), Color(0, 0, 0), 1.0f, false, Color(), false,
                                 font);
    TextBoxAnnotation::Create(root, "a longer note laid out in a box", Point2d(10, 250), Color(0, 0, 0), 1.0f, true,
                              Color(255, 255, 200), true, font, 120.0f);
    TextCalloutAnnotation::Create(root, "this atom", Point2d(200, 50), Color(0, 0, 0), 1.0f, true, Color(), false,
                                  font, 80.0f, atoms[1]);
    return structuretest::SaveDocument(doc);
}

// Every callout of a loaded document either has no target or watches a live Geometric.
void ExpectSoundCallouts(ChemDoc& doc)
{
    OrdCollection callouts;
    doc.GetTreeRoot()->GetApplicableObjects(callouts, TextCalloutAnnotation::classType);
    for (int i = 0; i < callouts.GetSize(); ++i) {
        auto* callout = static_cast<TextCalloutAnnotation*>(callouts[i]);
        Geometric* target = callout->GetTarget();
        if (target == nullptr)
            continue;
        EXPECT_EQ(Base::GetObject(target->GetOID()), static_cast<Base*>(target));
        EXPECT_GE(target->GetNumRegistrations(), 1);
    }
}

TEST(AnnotationSeedsTest, DocumentWithEveryClassLoads)
{
    const std::vector<uint8_t> bytes = EveryAnnotationDocument();
    structuretest::WritePropertyStreamSeed("document_annotations_2d", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    const unsigned kinds[] = {LineAnnotation::classType,      PolylineAnnotation::classType,
                              RectangleAnnotation::classType, EllipseAnnotation::classType,
                              TextBoxAnnotation::classType,   TextCalloutAnnotation::classType};
    for (const unsigned kind : kinds)
        EXPECT_GE(loaded->GetTreeRoot()->GetNumDescendents(kind), 1) << kind;
    EXPECT_EQ(loaded->GetTreeRoot()->GetNumDescendents(TextStringAnnotation::classType), 3);
    ExpectSoundCallouts(*loaded);
    auto* callout = structuretest::FindLabelledAs<TextCalloutAnnotation>(loaded->GetTreeRoot(), "this atom");
    ASSERT_NE(callout, nullptr);
    ASSERT_NE(callout->GetTarget(), nullptr);
    EXPECT_TRUE(callout->GetTarget()->IsA(Atom3d::classType));
}

TEST(AnnotationSeedsTest, DamagedCalloutLinksLoadSoundly)
{
    const std::vector<uint8_t> bytes = EveryAnnotationDocument();
    const std::string key = "Target Object";
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    // After the key: the array flag, the kind, the reference's tag and its compressed identifier.
    const std::size_t tag = static_cast<std::size_t>(at - bytes.begin()) + key.size() + 2;
    // Identifiers are process-wide: past 254 the identifier is 0xFF and a little-endian word.
    const bool wide = bytes[tag + 1] == 0xFF;
    const std::size_t low = wide ? tag + 2 : tag + 1;
    const std::size_t high = wide ? tag + 5 : tag + 1;
    struct Damage {
        const char* name;
        std::size_t offset;
        uint8_t value;
        bool targetKept;
    };
    const Damage damages[] = {
        {"document_callout_null_target", tag, 1, false},
        {"document_callout_other_target", low, static_cast<uint8_t>(bytes[low] + 1), true},
        {"document_callout_unknown_target", high, 0x7F, false},
        {"document_callout_target_kind", tag - 1, 7, false},
    };
    int kept = 0;
    for (const Damage& d : damages) {
        std::vector<uint8_t> damaged = bytes;
        damaged[d.offset] = d.value;
        structuretest::WritePropertyStreamSeed(d.name, damaged);
        std::unique_ptr<ChemDoc> loaded;
        try {
            loaded = structuretest::LoadDocument(damaged);
        } catch (const CException&) {
            continue; // refused as damaged: nothing to check
        }
        ++kept;
        ExpectSoundCallouts(*loaded);
        auto* callout = structuretest::FindLabelledAs<TextCalloutAnnotation>(loaded->GetTreeRoot(), "this atom");
        if (callout != nullptr && !d.targetKept) {
            EXPECT_EQ(callout->GetTarget(), nullptr) << d.name;
        }
        // Drawing and deleting the document must hold up whatever was kept.
        DisplayList3D list;
        loaded->GetTreeRoot()->DisplayAll(list, false);
    }
    EXPECT_GE(kept, 2) << "the damages that leave a readable document";
}

} // namespace
} // namespace Halcyne
