// Monitors in the object graph of old documents: items as an object array after the object's
// fields, callbacks hung at once, the tether's lines byte, empty slots and items outside the
// tree.
#include "core/DisplayList3D.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {
namespace {

using StructureTest::AddAtom;

using Bytes = std::vector<uint8_t>;

OrdCollection GraphItems(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

Bytes WriteGraph(const CObject* top)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(top);
    }
    return file.Detach();
}

// The tree and the monitors of the tests: two molecules, then a holder of the monitors, as
// commands place them (below the common ancestor, after the molecules).
struct GraphDocument {
    std::unique_ptr<TreeRoot> root = std::make_unique<TreeRoot>();
    Atom3d *a, *b, *c;
    Object* monitors;
    DistanceMonitor* distance;
    TupleMonitor* tether;
    CentroidMonitor* centroid;
    GraphDocument()
    {
        auto* first = new Molecule(root.get());
        auto* second = new Molecule(root.get());
        a = AddAtom(first, "C", Point3d(0, 0, 0));
        b = AddAtom(first, "O", Point3d(1.5, 0, 0));
        c = AddAtom(second, "N", Point3d(0, 4, 0));
        monitors = new Object(root.get());
        distance = new DistanceMonitor(monitors, a, b);
        tether = new TupleMonitor(monitors, GraphItems({a, c}));
        tether->SetDisplayLines(true);
        centroid = new CentroidMonitor(monitors, GraphItems({a, b, c}));
    }
};

struct GraphReadBack {
    std::unique_ptr<TreeRoot> root;
    Object* monitors = nullptr;
    Atom3d *a = nullptr, *b = nullptr, *c = nullptr;
    template <typename T>
    T* Monitor(int i) const { return dynamic_cast<T*>(monitors->GetChild(i)); }
};

GraphReadBack ReadGraph(const Bytes& bytes)
{
    GraphReadBack r;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> read = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(TreeRoot)));
    r.root.reset(dynamic_cast<TreeRoot*>(read.release()));
    if (r.root == nullptr || r.root->GetNumChildren() != 3)
        return r;
    r.a = dynamic_cast<Atom3d*>(r.root->GetChild(0)->GetChild(0));
    r.b = dynamic_cast<Atom3d*>(r.root->GetChild(0)->GetChild(1));
    r.c = dynamic_cast<Atom3d*>(r.root->GetChild(1)->GetChild(0));
    r.monitors = r.root->GetChild(2);
    return r;
}

TEST(MonitorObjectGraphTest, ItemsComeBackInOrderAndTheSecondWriteIsIdentical)
{
    GraphDocument doc;
    const Bytes bytes = WriteGraph(doc.root.get());
    GraphReadBack r = ReadGraph(bytes);
    ASSERT_NE(r.root, nullptr);
    ASSERT_NE(r.c, nullptr);
    ASSERT_EQ(r.monitors->GetNumChildren(), 3);
    auto* distance = r.Monitor<DistanceMonitor>(0);
    auto* tether = r.Monitor<TupleMonitor>(1);
    auto* centroid = r.Monitor<CentroidMonitor>(2);
    ASSERT_TRUE(distance && tether && centroid);
    struct Case {
        const Halcyne::Monitor* monitor;
        std::vector<Object*> items;
    };
    for (const Case& k : {Case{distance, {r.a, r.b}}, Case{tether, {r.a, r.c}}, Case{centroid, {r.a, r.b, r.c}}}) {
        ASSERT_EQ(k.monitor->GetNumItemsMonitoring(), static_cast<int>(k.items.size())) << k.monitor->GetClassName();
        for (std::size_t i = 0; i < k.items.size(); ++i)
            EXPECT_EQ(k.monitor->GetItem(static_cast<int>(i)), k.items[i]) << k.monitor->GetClassName();
    }
    EXPECT_TRUE(tether->GetDisplayLines());
    EXPECT_FLOAT_EQ(distance->GetDistance(), 1.5f);
    EXPECT_EQ(WriteGraph(r.root.get()), bytes);

    // The change callbacks are in place: a move is measured, and so is a centroid's.
    r.b->SetXYZ(Point3d(2.5, 0, 0));
    EXPECT_FLOAT_EQ(distance->GetDistance(), 2.5f);
    EXPECT_NEAR(centroid->GetXYZ().GetX(), 2.5 / 3, 1e-6);
    // And the deletion callbacks: the distance monitor and the centroid go with an atom.
    RemoveNode(r.b);
    ASSERT_EQ(r.monitors->GetNumChildren(), 1);
    EXPECT_EQ(r.monitors->GetChild(0), tether);
}

// The object's fields, then the item count, the two references and the lines byte.
TEST(MonitorObjectGraphTest, TetherEndsWithItsArrayAndTheLinesByte)
{
    GraphDocument doc;
    for (const bool lines : {true, false}) {
        doc.tether->SetDisplayLines(lines);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.WriteObject(doc.root.get());
            doc.tether->Serialize(ar);
        }
        const Bytes bytes = file.Detach();
        ASSERT_GT(bytes.size(), 7u);
        const uint8_t* tail = bytes.data() + bytes.size() - 7;
        EXPECT_EQ(tail[0], 2);
        EXPECT_EQ(tail[1], 0);
        const uint16_t first = static_cast<uint16_t>(tail[2] | tail[3] << 8);
        const uint16_t second = static_cast<uint16_t>(tail[4] | tail[5] << 8);
        EXPECT_NE(first, 0);
        EXPECT_NE(second, 0);
        EXPECT_NE(first, second);
        EXPECT_LT(first, 0x7FFF);
        EXPECT_EQ(tail[6], lines ? 1 : 0);
    }
}

// A monitor named among its own items reads it back as an empty slot.
TEST(MonitorObjectGraphTest, SelfReferenceIsAnEmptySlot)
{
    GraphDocument doc;
    doc.tether->AddMonitoredItem(doc.tether);
    ASSERT_EQ(doc.tether->GetNumItemsMonitoring(), 3);
    GraphReadBack r = ReadGraph(WriteGraph(doc.root.get()));
    ASSERT_NE(r.root, nullptr);
    auto* tether = r.Monitor<TupleMonitor>(1);
    ASSERT_NE(tether, nullptr);
    ASSERT_EQ(tether->GetNumItemsMonitoring(), 3);
    EXPECT_EQ(tether->GetItem(0), r.a);
    EXPECT_EQ(tether->GetItem(1), r.c);
    EXPECT_EQ(tether->GetItem(2), nullptr);
    DisplayList3D list;
    tether->Display(list);
}

// An item outside the written tree is made by the graph and destroyed with the archive; the
// monitors that watched it follow it out, and nothing points at it.
TEST(MonitorObjectGraphTest, ItemOutsideTheTreeLeavesNoDanglingItem)
{
    GraphDocument doc;
    auto outside = std::make_unique<Atom3d>(nullptr, "S");
    doc.centroid->AddMonitoredItem(outside.get());
    new TupleMonitor(doc.monitors, GraphItems({doc.b, outside.get()}));
    const Bytes bytes = WriteGraph(doc.root.get());

    std::unique_ptr<TreeRoot> root;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CObject> read = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(TreeRoot)));
        root.reset(dynamic_cast<TreeRoot*>(read.release()));
        ASSERT_NE(root, nullptr);
    }
    Object* monitors = root->GetChild(2);
    ASSERT_NE(monitors, nullptr);
    int items = 0;
    for (int i = 0; i < monitors->GetNumChildren(); ++i) {
        const auto* monitor = dynamic_cast<const Halcyne::Monitor*>(monitors->GetChild(i));
        ASSERT_NE(monitor, nullptr);
        for (int j = 0; j < monitor->GetNumItemsMonitoring(); ++j) {
            const Object* item = monitor->GetItem(j);
            EXPECT_TRUE(item == nullptr || item->GetRoot() == root.get()) << monitor->GetClassName();
            items += item != nullptr;
        }
        DisplayList3D list;
        monitors->GetChild(i)->Display(list);
    }
    // The centroid and the second tether went with the atom; the distance and the first tether
    // are left.
    EXPECT_EQ(monitors->GetNumChildren(), 2);
    EXPECT_EQ(items, 4);
}

} // namespace
} // namespace Halcyne
