// Atoms and bonds through the property stream: the stored keys and kinds, round trips, the
// links between bonds and bond lists after loading, and damaged records.
#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace Halcyne {
namespace {

using namespace StructureTest;
using Bytes = std::vector<uint8_t>;

// Objects are written as a reference, as a document writes its root, so that references back
// to them resolve to the one record.
template <typename Archive>
Bytes Store(Base& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        Archive archive(ar);
        archive.WriteObjectReference(&object);
        ar.Flush();
    }
    return file.Detach();
}

// What a read made. Without a tree around them atoms and bonds are held here; an atom
// destroys its bonds, so each object is destroyed only while it is still alive.
struct Loaded {
    Base* top = nullptr;
    std::vector<std::unique_ptr<CObject>> owned;
    std::vector<std::pair<uint32_t, const Base*>> ids;

    Loaded() = default;
    Loaded(Loaded&&) = default;
    ~Loaded()
    {
        for (std::size_t i = owned.size(); i-- > 0;) {
            if (ids[i].second != nullptr && Base::GetObject(ids[i].first) == ids[i].second)
                owned[i].reset();
            else
                (void)owned[i].release();
        }
    }

    template <typename T>
    T* Find(const std::string& label) const
    {
        for (const auto& o : owned) {
            auto* object = dynamic_cast<Object*>(o.get());
            if (object == nullptr)
                continue;
            if (auto* t = dynamic_cast<T*>(object); t != nullptr && t->GetLabel() == label)
                return t;
            if (auto* below = dynamic_cast<T*>(object->FindDescendent(label, T::classType)))
                return below;
        }
        return nullptr;
    }
};

template <typename Archive>
Loaded Load(const Bytes& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(10);
    Archive archive(ar);
    Loaded loaded;
    loaded.top = archive.ReadObjectReference();
    loaded.owned = archive.TakeUnclaimedObjects();
    for (const auto& o : loaded.owned) {
        const auto* base = dynamic_cast<const Base*>(o.get());
        loaded.ids.emplace_back(base != nullptr ? base->GetOID() : 0, base);
    }
    return loaded;
}

// A property of the plain stream: the name, its array flag and kind as 32-bit words.
Bytes Field(const std::string& name, bool array, int kind)
{
    Bytes b{static_cast<uint8_t>(name.size())};
    for (char ch : name)
        b.push_back(static_cast<uint8_t>(ch));
    // The flag, then (for a scalar) the kind, as little-endian 32-bit words.
    b.insert(b.end(), {static_cast<uint8_t>(array ? 1 : 0), 0, 0, 0});
    if (!array)
        b.insert(b.end(), {static_cast<uint8_t>(kind), 0, 0, 0});
    return b;
}

bool Contains(const Bytes& stream, const Bytes& part)
{
    return std::search(stream.begin(), stream.end(), part.begin(), part.end()) != stream.end();
}

Bytes Join(Bytes a, std::initializer_list<uint8_t> b)
{
    for (uint8_t byte : b)
        a.push_back(byte);
    return a;
}

TEST(StructureStore, KeysAndKindsOfAtomsAndBonds)
{
    auto holder = MakeHolder();
    Atom3d* c = AddAtom(holder.get(), "C");
    Atom3d* o = AddAtom(holder.get(), "O", Point3d(1.2, 0, 0));
    Bond* bond = c->MakeBond(o, Bond::Double);
    bond->SetIsInRing(true);
    bond->SetWedge(Bond::Hashed);
    c->SetCharge(0.25);
    // Everything bonded to the first atom is written with it.
    const Bytes bytes = Store<PropertyArchive>(*c);

    EXPECT_TRUE(Contains(bytes, Join(Field("BondType", false, 7), {4})));
    EXPECT_TRUE(Contains(bytes, Join(Field("WedgeType", false, 7), {2})));
    EXPECT_TRUE(Contains(bytes, Join(Field("BondInRing", false, 13), {1})));
    EXPECT_TRUE(Contains(bytes, Field("Atom1", false, 0)));
    EXPECT_TRUE(Contains(bytes, Field("Atom2", false, 0)));
    // One bond in each list: the array flag, then the count.
    EXPECT_TRUE(Contains(bytes, Join(Field("Bond Array", true, 0), {1})));
    EXPECT_TRUE(Contains(bytes, Join(Field("Element", false, 7), {6})));
    EXPECT_TRUE(Contains(bytes, Join(Field("Element", false, 7), {8})));
    // Making the double bond perceived the carbon anew: Sp2.
    EXPECT_TRUE(Contains(bytes, Join(Field("Hybridization", false, 4), {2})));
    EXPECT_TRUE(Contains(bytes, Join(Field("Charge", false, 11), {0x00, 0x00, 0x80, 0x3E})));
    EXPECT_TRUE(Contains(bytes, Join(Field("CPKScale", false, 4), {100})));
    EXPECT_TRUE(Contains(bytes, Join(Field("BallSize", false, 4), {40})));
    EXPECT_TRUE(Contains(bytes, Join(Field("StickRadius", false, 4), {20})));
    // The order is not stored.
    EXPECT_FALSE(Contains(bytes, Bytes{5, 'O', 'r', 'd', 'e', 'r'}));
}

template <typename Archive>
void CheckRoundTrip()
{
    auto holder = MakeHolder();
    auto atoms = AddChain(holder.get(), 4);
    atoms[3]->MakeBond(atoms[0], Bond::Aromatic)->SetIsInRing(true);
    atoms[1]->FindBond(atoms[2])->SetType(Bond::Triple);
    atoms[1]->FindBond(atoms[2])->SetWedge(Bond::Wedged);
    atoms[2]->SetCPKScale(0.5f);
    atoms[2]->SetCharge(-0.5);
    atoms[0]->SetFormalCharge(1, 1);

    // The records of the other atoms and the bonds are reached through the bond references.
    const Loaded loaded = Load<Archive>(Store<Archive>(*atoms[0]));
    auto* first = dynamic_cast<Atom3d*>(loaded.top);
    ASSERT_NE(first, nullptr);
    std::vector<Atom3d*> got(4, nullptr);
    got[0] = first;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(got[i], nullptr);
        ASSERT_EQ(got[i]->GetNumBonds(), atoms[i]->GetNumBonds());
        for (int k = 0; k < got[i]->GetNumBonds(); ++k) {
            const Bond* b = got[i]->GetBond(k);
            const Bond* original = atoms[i]->GetBond(k);
            EXPECT_EQ(b->GetType(), original->GetType());
            EXPECT_EQ(b->GetOrder(), original->GetOrder());
            EXPECT_EQ(b->GetWedge(), original->GetWedge());
            EXPECT_EQ(b->IsInRing(), original->IsInRing());
            EXPECT_EQ(b->GetAtom1() == got[i], original->GetAtom1() == atoms[i]);
            const auto at = std::find(atoms.begin(), atoms.end(), atoms[i]->GetAttached(k)) - atoms.begin();
            auto* other = dynamic_cast<Atom3d*>(got[i]->GetAttached(k));
            ASSERT_NE(other, nullptr);
            if (got[at] == nullptr)
                got[at] = other;
            EXPECT_EQ(got[at], other);
        }
        EXPECT_EQ(got[i]->GetElementType(), ElementCarbon);
        EXPECT_EQ(got[i]->GetXYZ().GetX(), atoms[i]->GetXYZ().GetX());
    }
    EXPECT_EQ(got[2]->GetCPKScale(), 0.5f);
    EXPECT_EQ(got[2]->GetCharge(), -0.5);
    EXPECT_EQ(got[0]->GetFormalCharge().GetNumerator(), 1);
    EXPECT_EQ(got[0]->GetColor(), atoms[0]->GetColor());
    // Loaded bonds follow the selection of their ends again.
    got[0]->Select(false);
    got[1]->Select(false);
    EXPECT_TRUE(got[0]->FindBond(got[1])->IsSelected());
    // Every bond hears each of its ends once, also an end whose record was still being read
    // when the bond's record ended, and the ring bond read last.
    for (Atom3d* atom : got)
        EXPECT_EQ(atom->GetNumRegistrations(), atom->GetNumBonds());
    EXPECT_FALSE(got[3]->FindBond(got[0])->IsSelected());
    got[3]->Select(false);
    EXPECT_TRUE(got[3]->FindBond(got[0])->IsSelected());
}

TEST(StructureStore, RoundTripThroughBothArchives)
{
    CheckRoundTrip<PropertyArchive>();
    CheckRoundTrip<SchemaDictionaryArchive>();
}

// A record written by hand under another class's hierarchy, as a damaged or foreign stream
// could hold it.
class ForgedRecord : public Object {
public:
    using Writer = std::function<void(PropertyArchive&, const std::string&)>;
    ForgedRecord(std::string cls, int count, Writer write)
        : Object(nullptr), m_cls(std::move(cls)), m_count(count), m_write(std::move(write))
    {
    }
    std::string GetClassHierarchyName() const override { return m_cls; }
    void BuildClassHierarchy(ClassHierarchy& hierarchy) const override { hierarchy.AddClass(m_cls); }
    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        if (archive.GetMethodType() == PropertyArchive::StoreProperties)
            m_write(archive, m_cls);
        else if (archive.GetMethodType() == PropertyArchive::CountProperties)
            for (int i = 0; i < m_count; ++i)
                archive.IncrementNumberOfProperties();
    }

private:
    std::string m_cls;
    int m_count;
    Writer m_write;
};

void WriteBondArray(PropertyArchive& archive, const std::string& cls, const std::vector<Base*>& bonds)
{
    archive.WritePropertyName(cls, "Bond Array", true);
    CompressionInteger::Write(static_cast<int32_t>(bonds.size()), archive.GetArchive());
    for (Base* b : bonds)
        StoreProperty(archive, cls, "Bond Array", PropertyStorageObject(b));
}

TEST(StructureStore, AnObjectThatIsNoEndDoesNotKeepTheBond)
{
    auto holder = MakeHolder();
    Atom3d* a = AddAtom(holder.get(), "C");
    Atom3d* c = AddAtom(holder.get(), "N");
    a->SetLabel("A");
    c->SetLabel("C");
    Bond* bond = a->MakeBond(c, Bond::Single);
    // An atom record that lists a bond of two other atoms.
    ForgedRecord stray("Atom3d", 1, [&](PropertyArchive& ar, const std::string& cls) {
        WriteBondArray(ar, cls, {bond, bond});
    });
    const Loaded loaded = Load<PropertyArchive>(Store<PropertyArchive>(stray));
    auto* x = dynamic_cast<Atom3d*>(loaded.top);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetNumBonds(), 0);
    Atom3d* la = loaded.Find<Atom3d>("A");
    Atom3d* lc = loaded.Find<Atom3d>("C");
    ASSERT_TRUE(la && lc);
    ASSERT_EQ(la->GetNumBonds(), 1);
    ASSERT_EQ(lc->GetNumBonds(), 1);
    EXPECT_EQ(la->GetBond(0), lc->GetBond(0));
    EXPECT_EQ(la->GetAttached(0), lc);
}

TEST(StructureStore, BondsWithoutListingsOrWithForeignEndsAreMended)
{
    Object top(nullptr);
    Atom3d* a = AddAtom(&top, "C");
    Atom3d* c = AddAtom(&top, "O");
    Object* notAnAtom = MakeHolder("plain").release();
    top.GetNumChildren(); // a and c have no bonds of their own
    const auto forgedBond = [](Base* end1, Base* end2) {
        return ForgedRecord("Bond", 3, [=](PropertyArchive& ar, const std::string& cls) {
            StoreProperty(ar, cls, "Atom1", PropertyStorageObject(end1));
            StoreProperty(ar, cls, "Atom2", PropertyStorageObject(end2));
            StoreProperty(ar, cls, "BondType", PropertyStorageSimple<int32_t>(Bond::Double));
        });
    };
    {
        // Ends that do not list the bond get it.
        ForgedRecord record = forgedBond(a, c);
        Loaded loaded = Load<PropertyArchive>(Store<PropertyArchive>(record));
        auto* bond = dynamic_cast<Bond*>(loaded.top);
        ASSERT_NE(bond, nullptr);
        ASSERT_TRUE(bond->GetAtom1() && bond->GetAtom2());
        EXPECT_EQ(bond->GetOrder(), 2.0);
        EXPECT_EQ(bond->GetAtom1()->GetNumBonds(), 1);
        EXPECT_EQ(bond->GetAtom2()->FindBond(bond->GetAtom1()), bond);
        Bondable* end = bond->GetAtom1();
        for (auto& o : loaded.owned)
            if (o.get() == bond)
                o.reset();
        EXPECT_EQ(end->GetNumBonds(), 0);
    }
    {
        // An end that is no bondable object leaves a bond that joins nothing.
        ForgedRecord record = forgedBond(notAnAtom, a);
        Loaded loaded = Load<PropertyArchive>(Store<PropertyArchive>(record));
        auto* bond = dynamic_cast<Bond*>(loaded.top);
        ASSERT_NE(bond, nullptr);
        EXPECT_EQ(bond->GetAtom1(), nullptr);
        EXPECT_EQ(bond->GetAtom2(), nullptr);
        EXPECT_FALSE(bond->IsVisible());
        EXPECT_EQ(bond->GetLabel(), "");
        for (const auto& o : loaded.owned) {
            if (auto* atom = dynamic_cast<Atom3d*>(o.get())) {
                EXPECT_EQ(atom->GetNumBonds(), 0);
            }
        }
    }
    delete notAnAtom;
}

// Records of a class after its first take their values by position: each atom still gets its
// own user properties (none, small, and larger than a block buffer), colour, label, position
// and bonds, and every cut of the stream is refused.
TEST(StructureStore, LaterAtomsOfTheStreamLoadTheirOwnBlocksAndReferences)
{
    struct Case {
        const char* label;
        int32_t number; // 0: no number property
        std::size_t textLength; // 0: no text property
        int r, g, b;
    };
    const Case cases[] = {
        {"a0", 0, 0, 16, 32, 48}, {"a1", 7, 0, 64, 80, 96}, {"a2", 0, 400, 112, 128, 144},
        {"a3", 0, 0, 160, 176, 192}, {"a4", -3, 300, 17, 34, 51}, {"a5", 0, 5, 68, 85, 102},
    };
    auto holder = MakeHolder();
    const auto atoms = AddChain(holder.get(), static_cast<int>(std::size(cases)));
    atoms[4]->MakeBond(atoms[1], Bond::Double);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        atoms[i]->SetLabel(c.label);
        atoms[i]->SetColor(Color(c.r, c.g, c.b));
        if (c.number != 0)
            atoms[i]->SetProperty("number", c.number, DataStorage::Readable);
        if (c.textLength != 0)
            atoms[i]->SetProperty("text", std::string(c.textLength, static_cast<char>('a' + i)).c_str(),
                                  DataStorage::Readable);
    }
    const Bytes bytes = Store<SchemaDictionaryArchive>(*holder);
    {
        const Loaded loaded = Load<SchemaDictionaryArchive>(bytes);
        auto* top = dynamic_cast<Object*>(loaded.top);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->GetNumChildren(), holder->GetNumChildren());
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            const Case& c = cases[i];
            auto* atom = loaded.Find<Atom3d>(c.label);
            ASSERT_NE(atom, nullptr);
            EXPECT_EQ(atom->GetLabel(), c.label);
            EXPECT_EQ(atom->GetColor(), atoms[i]->GetColor());
            EXPECT_EQ(atom->GetXYZ().GetX(), atoms[i]->GetXYZ().GetX());
            EXPECT_EQ(atom->GetNumBonds(), atoms[i]->GetNumBonds());
            int32_t number = 0;
            EXPECT_EQ(atom->GetProperty("number", number), c.number != 0);
            EXPECT_EQ(number, c.number);
            const char* text = nullptr;
            ASSERT_EQ(atom->GetProperty("text", text), c.textLength != 0);
            if (text != nullptr) {
                EXPECT_EQ(std::string(text), std::string(c.textLength, static_cast<char>('a' + i)));
            }
        }
        auto* a4 = loaded.Find<Atom3d>("a4");
        auto* a1 = loaded.Find<Atom3d>("a1");
        ASSERT_NE(a4->FindBond(a1), nullptr);
        EXPECT_EQ(a4->FindBond(a1)->GetType(), Bond::Double);
    }
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(Load<SchemaDictionaryArchive>(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n))),
                     CArchiveException)
            << n;
}

// The archive form of an object's whole dictionary.
Bytes TableBytes(const Object& o)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const_cast<Property&>(o.GetUserPropertyTable()).Serialize(ar);
    }
    return file.Detach();
}

// An atom whose only user property is one number keeps it in a word of its own; every
// operation, copy and stored byte is what the whole dictionary gives. Each case runs on an atom
// that starts without properties and on one whose dictionary was made and emptied first.
TEST(StructureStore, AtomsWithOneNumberBehaveAsTheirWholeDictionary)
{
    using Step = std::function<void(Atom3d&)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const auto setFloat = [](const char* name, float v, unsigned flags) {
        return Step([=](Atom3d& a) { a.SetProperty(name, v, flags); });
    };
    const auto setLong = [](const char* name, int32_t v, unsigned flags) {
        return Step([=](Atom3d& a) { a.SetProperty(name, v, flags); });
    };
    const auto remove = [](const char* name) { return Step([=](Atom3d& a) { a.RemoveProperty(name); }); };
    const Case cases[] = {
        {"a B-factor", {[](Atom3d& a) { a.SetIsotropicDisplacement(20.5f); }}},
        {"a readable long", {setLong("n", -7, DataStorage::Readable)}},
        {"a float and then text", {setFloat("_IDP", 3.25f, 0), Step([](Atom3d& a) { a.SetProperty("t", "x", 6); })}},
        {"text and then a float", {Step([](Atom3d& a) { a.SetProperty("t", "x", 6); }), setFloat("_IDP", 1.5f, 0)}},
        {"a temporary float", {setFloat("tmp", 2.0f, DataStorage::Temporary | DataStorage::Readable)}},
        {"flags beyond a byte", {setFloat("wide", 4.0f, 0x1FE)}},
        {"set and removed", {setFloat("_IDP", 9.0f, 0), remove("_IDP")}},
        {"another name removed", {setFloat("_IDP", 9.0f, 0), remove("other")}},
        {"a long replaced by a float", {setLong("v", 3, 6), setFloat("v", 0.5f, 2)}},
        {"two numbers", {setFloat("_IDP", 8.0f, 0), setFloat("_OCC", 0.5f, 0)}},
        {"set from text", {setFloat("f", 1.0f, 6), Step([](Atom3d& a) { a.SetPropertyFromString("f", "12.5abc"); })}},
        {"occupancy and displacement",
         {[](Atom3d& a) { a.SetOccupancy(0.25f); }, [](Atom3d& a) { a.SetIsotropicDisplacement(11.0f); }}},
    };
    const auto describe = [](const Atom3d& a) {
        std::string text;
        for (const char* name : {"_IDP", "_OCC", "n", "t", "tmp", "wide", "v", "f", "other"}) {
            float f = -1;
            int32_t l = -1;
            const char* t = nullptr;
            text += std::string(name) + ":" + std::to_string(a.HasProperty(name)) + std::to_string(a.GetProperty(name, f)) +
                    std::to_string(f) + std::to_string(a.GetProperty(name, l)) + std::to_string(l) +
                    std::to_string(a.GetProperty(name, t)) + a.GetPropertyAsString(name) + ";";
        }
        ObjectPropertyArray listed;
        a.GetUserProperties(listed);
        for (const ObjectProperty& p : listed)
            text += p.GetName() + "=" + p.GetStringValue() + "/" + std::to_string(p.GetAccess()) + ",";
        text += "B=" + std::to_string(a.GetIsotropicDisplacement()) + " occ=" + std::to_string(a.GetOccupancy());
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto compact = MakeHolder();
        auto whole = MakeHolder();
        Atom3d* a = AddChain(compact.get(), 1)[0];
        Atom3d* b = AddChain(whole.get(), 1)[0];
        b->SetProperty("scratch", "made", 2);
        b->RemoveProperty("scratch");
        for (const Step& step : c.steps) {
            step(*a);
            step(*b);
        }
        EXPECT_EQ(describe(*a), describe(*b));
        // Streams name objects by identifier, which differ: the stored dictionary is compared.
        const Bytes table = TableBytes(*b);
        EXPECT_TRUE(Contains(Store<PropertyArchive>(*compact), table));
        EXPECT_TRUE(Contains(Store<SchemaDictionaryArchive>(*compact), table));
        const std::unique_ptr<Object> copy(compact->TreeCopy());
        EXPECT_EQ(describe(*static_cast<Atom3d*>(copy->GetChild(0))), describe(*b));
        // What loads back (temporaries are not stored) is what the whole dictionary's stream gives.
        const Loaded reference = Load<PropertyArchive>(Store<PropertyArchive>(*whole));
        ASSERT_NE(dynamic_cast<Object*>(reference.top), nullptr);
        const std::string expected = describe(*static_cast<Atom3d*>(static_cast<Object*>(reference.top)->GetChild(0)));
        const Bytes storedTable = TableBytes(*static_cast<Object*>(reference.top)->GetChild(0));
        for (const Bytes& bytes : {Store<PropertyArchive>(*compact), Store<PropertyArchive>(*copy)}) {
            const Loaded loaded = Load<PropertyArchive>(bytes);
            auto* top = dynamic_cast<Object*>(loaded.top);
            ASSERT_NE(top, nullptr);
            ASSERT_EQ(top->GetNumChildren(), 1);
            EXPECT_EQ(describe(*static_cast<Atom3d*>(top->GetChild(0))), expected);
            EXPECT_TRUE(Contains(Store<PropertyArchive>(*top), storedTable));
        }
        EXPECT_EQ(describe(*a), describe(*b));
    }
}

TEST(StructureStore, OldFormOfAnAtom)
{
    Object top(nullptr);
    Atom3d* n = AddAtom(&top, "N", Point3d(1, 2, 3));
    n->SetCharge(-0.25);
    n->SetStickRadius(0.3f);
    n->SetColor(Color(1, 2, 3));
    const auto store = [&](uint32_t schema) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.SetObjectSchema(schema);
            n->Serialize(ar);
        }
        return file.Detach();
    };
    const auto load = [](const Bytes& bytes, uint32_t schema, Atom3d& into) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        ar.SetObjectSchema(schema);
        into.Serialize(ar);
    };
    const Bytes bytes = store(10);
    // After the bondable part: element, hybridization, charge, then the three size bytes.
    const Bytes tail = {7, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0x80, 0xBE, 100, 40, 30};
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())));

    Atom3d* back = AddAtom(&top, "C");
    load(bytes, 10, *back);
    EXPECT_EQ(back->GetElementType(), ElementNitrogen);
    EXPECT_EQ(back->GetCharge(), -0.25);
    EXPECT_FLOAT_EQ(back->GetStickRadius(), 0.3f);
    EXPECT_EQ(back->GetColor(), Color(1, 2, 3)); // the stored colour, not nitrogen's
    EXPECT_EQ(back->GetXYZ().GetZ(), 3.0);

    // Schema 1 has no stick radius byte: the atom keeps its own.
    Atom3d* old = AddAtom(&top, "C");
    old->SetStickRadius(0.11f);
    const Bytes schema1 = store(1); // positions as doubles below schema 7
    load(Bytes(schema1.begin(), schema1.end() - 1), 1, *old);
    EXPECT_FLOAT_EQ(old->GetStickRadius(), 0.11f);
    EXPECT_EQ(old->GetElementType(), ElementNitrogen);

    // A cut record raises the archive exception.
    Atom3d* cut = AddAtom(&top, "C");
    EXPECT_THROW(load(Bytes(bytes.begin(), bytes.end() - 4), 10, *cut), CArchiveException);
}

} // namespace
} // namespace Halcyne
