// Test classes of the object-model tests.
#include "datamodel/object/tests/TestClasses.h"

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/PropertyList.h"
#include "platform/Archive.h"

namespace Halcyne::Testing {

// Gives the object-model tests small classes that write themselves to a property archive and read
// themselves back. Some classes spell out each archive pass by hand in GetSetObjectProperties,
// while TestListed and TestLinked hand the pass to a static property list. The hand-written ones
// switch on the method type: storing and counting must agree on the properties, a resize pass
// prepares an array, and a load pass delivers one property, chosen by its name. Writing goes
// through StoreScalar, which puts the property name ahead of its payload.
HALCYNE_IMPLEMENT_CLASS(TestRecord, Base)
HALCYNE_IMPLEMENT_CLASS(TestTree, TreeNode)
HALCYNE_IMPLEMENT_CLASS(TestListed, Base)
HALCYNE_IMPLEMENT_CLASS(TestListedByHand, TestListed)
HALCYNE_IMPLEMENT_CLASS(TestLinked, Base)

const PropertyList<TestListed> TestListed::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&TestListed::count>("Count"),
    prop::Field<&TestListed::size, float, prop::IsFiniteValue>("Size"),
    prop::Field<&TestListed::label>("Name"),
    prop::Value("Next", [](const TestListed& r) { return r.next; }, [](TestListed& r, Base* b) { r.next = b; }),
    prop::Array(
        "Values", [](TestListed& r) -> const std::vector<int32_t>& { return r.values; },
        [](int32_t v) { return PropertyStorageSimple<int32_t>(v, Storage::LongKind); },
        [](TestListed& r, PropertyArchive& archive) {
            // The element goes only into a slot that exists, so the resize callback below must
            // have sized the vector first. With three values, index 3 or -1 is dropped, as is an
            // element whose value can't be read.
            int32_t v = 0;
            const int at = archive.GetArrayIndex();
            if (archive.GetValue(v) && at >= 0 && at < static_cast<int>(r.values.size()))
                r.values[static_cast<std::size_t>(at)] = v;
        },
        [](TestListed& r, PropertyArchive& archive) { archive.ChangeArraySize(r.values); }),
}};

void TestListed::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Base::GetSetObjectProperties(archive); });
}

// "Links" has no resize callback, unlike "Values" in TestListed: its loader appends each reference
// in arrival order and never looks at the array index. Loading into an object that already has
// links therefore extends them.
const PropertyList<TestLinked> TestLinked::kProperties{NameMatch::Exact, {
    prop::Field<&TestLinked::count>("Count"),
    prop::Block("Blob",
          [](const TestLinked& r, CArchive& ar) {
              // An empty vector may return a null data pointer, so nothing is written for it and
              // the block stays empty.
              if (!r.blob.empty())
                  ar.Write(r.blob.data(), static_cast<unsigned>(r.blob.size()));
          },
          [](TestLinked& r, CArchive& ar) {
              // No length is written with the bytes; the size is whatever remains in the block's
              // archive. Anything added to this block later must be read before this line, or it
              // ends up in blob.
              r.blob.resize(static_cast<std::size_t>(ar.BytesLeft()));
              ar.ReadExact(r.blob.data(), r.blob.size());
          }),
    prop::Reference("Owner", [](const TestLinked& r) { return r.owner; },
          [](TestLinked& r, PropertyArchive& archive) { r.owner = archive.GetObjectValue(); }),
    prop::Array("Links", [](const TestLinked& r) -> const std::vector<Base*>& { return r.links; },
          [](Base* link) { return PropertyStorageObject(link); },
          [](TestLinked& r, PropertyArchive& archive) { r.links.push_back(archive.GetObjectValue()); }),
    prop::Field<&TestLinked::tail>("Tail"),
}};

void TestLinked::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Base::GetSetObjectProperties(archive); });
}

void TestListedByHand::GetSetObjectProperties(PropertyArchive& archive)
{
    // A stored "Count" of 5 loads as 105. If the value can't be read, or the name differs even in
    // case, the property goes on to the TestListed list. Storing isn't intercepted, so 105 is
    // written back as it is and would load as 205.
    if (archive.GetMethodType() == PropertyArchive::LoadProperty) {
        ++loadPasses;
        int32_t v = 0;
        if (archive.GetPropertyName() == "Count" && archive.GetValue(v)) {
            count = 100 + v;
            return;
        }
    }
    TestListed::GetSetObjectProperties(archive);
}

// Taking the payload by reference lets callers pass a temporary of any Storage subclass without
// slicing it. Array elements go through here too, so each one repeats the property name.
void StoreScalar(PropertyArchive& archive, const std::string& cls, const std::string& name, Storage&& payload)
{
    archive.WritePropertyName(cls, name, false);
    payload.Serialize(cls, name, archive);
}

void TestRecord::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    // One call handles one property, so this branch returns before the code for the other passes.
    // Base sees only names that aren't matched here.
    if (method == PropertyArchive::LoadProperty) {
        const std::string& name = archive.GetPropertyName();
        passes.push_back(method);
        if (name == "Selected") {
            archive.GetValue(selected);
        } else if (name == "Count") {
            archive.GetValue(count);
        } else if (name == "Name") {
            archive.GetValue(label);
        } else if (name == "Next") {
            next = archive.GetObjectValue();
        } else if (name == "Values") {
            int32_t v = 0;
            const int at = archive.GetArrayIndex();
            if (archive.GetValue(v) && at >= 0 && at < static_cast<int>(values.size()))
                values[static_cast<std::size_t>(at)] = v;
        } else if (name == "Ends") {
            // Indexes 0 and 1 follow the order in which the store pass builds the pair: first,
            // then second.
            first = archive.GetObjectValue(0);
            second = archive.GetObjectValue(1);
        } else if (name == "Blob") {
            // If the property isn't held as a byte block, the pointer is null and blob keeps its
            // old contents.
            if (const auto* block = archive.GetPropertyAs<PropertyStorageArchive>())
                blob = block->GetBytes();
        } else {
            Base::GetSetObjectProperties(archive);
        }
        return;
    }
    // Base goes first, so whatever it writes or counts comes ahead of this class's own properties.
    Base::GetSetObjectProperties(archive);
    if (archive.IsLoading())
        passes.push_back(method);
    // The call is virtual: for a TestFutureRecord, the seven properties below are written under
    // "FutureRecord".
    const std::string cls = GetClassHierarchyName();
    switch (method) {
    case PropertyArchive::StoreProperties: {
        StoreScalar(archive, cls, "Selected", PropertyStorageSimple<bool>(selected));
        StoreScalar(archive, cls, "Count", PropertyStorageSimple<int32_t>(count));
        StoreScalar(archive, cls, "Name", PropertyStorageString(label));
        StoreScalar(archive, cls, "Next", PropertyStorageObject(next));
        // An array is its name with the flag set to true, then the element count, then the
        // elements. The count must equal the number of elements that follow.
        archive.WritePropertyName(cls, "Values", true);
        CompressionInteger::Write(static_cast<int32_t>(values.size()), archive.GetArchive());
        for (const int32_t v : values)
            StoreScalar(archive, cls, "Values", PropertyStorageSimple<int32_t>(v, Storage::LongKind));
        StoreScalar(archive, cls, "Ends", PropertyStoragePair(first, second));
        StoreScalar(archive, cls, "Blob", PropertyStorageArchive(blob));
        break;
    }
    case PropertyArchive::CountProperties:
        // Must match the store pass: seven names, with "Values" counting once however many
        // elements it has.
        for (int i = 0; i < 7; ++i)
            archive.IncrementNumberOfProperties();
        break;
    case PropertyArchive::ResizeArray:
        if (archive.GetPropertyName() == "Values")
            archive.ChangeArraySize(values);
        break;
    default:
        break;
    }
}

void TestFutureRecord::BuildClassHierarchy(ClassHierarchy& hierarchy) const
{
    // The inherited chain is added first, which puts "FutureRecord" after the classes it builds
    // on.
    TestRecord::BuildClassHierarchy(hierarchy);
    hierarchy.AddClass("FutureRecord");
}

void TestFutureRecord::GetSetObjectProperties(PropertyArchive& archive)
{
    // TestRecord handles the pass first, so "Extra" follows its seven properties and raises the
    // count by one. Loading adds nothing here.
    TestRecord::GetSetObjectProperties(archive);
    const std::string cls = GetClassHierarchyName();
    if (archive.GetMethodType() == PropertyArchive::StoreProperties)
        StoreScalar(archive, cls, "Extra", PropertyStorageString("dropped by older readers"));
    else if (archive.GetMethodType() == PropertyArchive::CountProperties)
        archive.IncrementNumberOfProperties();
}

void TestTree::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    if (method == PropertyArchive::LoadProperty) {
        // For both link properties, a null reference or an object that isn't a TreeNode reaches
        // the loading primitives as null.
        const std::string& name = archive.GetPropertyName();
        if (name == "Parent")
            LoadParentLink(archive, dynamic_cast<TreeNode*>(archive.GetObjectValue()));
        else if (name == "Children")
            LoadChild(archive, archive.GetArrayIndex(), dynamic_cast<TreeNode*>(archive.GetObjectValue()));
        else if (name == "Tag")
            archive.GetValue(tag);
        else
            Base::GetSetObjectProperties(archive);
        return;
    }
    // Calls Base directly, past TreeNode, so "Parent" and "Children" are handled in this class
    // alone.
    Base::GetSetObjectProperties(archive);
    const std::string cls = GetClassHierarchyName();
    switch (method) {
    case PropertyArchive::StoreProperties: {
        // Real children are appended only when fakeLinks is off, so fakeChildren should stay empty
        // unless that flag is set.
        std::vector<TreeNode*> children = fakeChildren;
        if (!fakeLinks) {
            for (int i = 0; i < GetNumChildren(); ++i)
                children.push_back(GetChild(i));
        }
        StoreScalar(archive, cls, "Parent", PropertyStorageObject(fakeLinks ? fakeParent : GetParent()));
        archive.WritePropertyName(cls, "Children", true);
        CompressionInteger::Write(static_cast<int32_t>(children.size()), archive.GetArchive());
        for (TreeNode* child : children)
            StoreScalar(archive, cls, "Children", PropertyStorageObject(child));
        StoreScalar(archive, cls, "Tag", PropertyStorageSimple<int32_t>(tag));
        break;
    }
    case PropertyArchive::EndObject:
        if (archive.IsLoading())
            archive.FinishObject(this);
        break;
    case PropertyArchive::CountProperties:
        // One each for "Parent", "Children" and "Tag"; change it together with the store pass.
        for (int i = 0; i < 3; ++i)
            archive.IncrementNumberOfProperties();
        break;
    case PropertyArchive::ResizeArray:
        // Passes on the announced size before LoadChild is given children by index.
        if (archive.GetPropertyName() == "Children")
            LoadChildrenSize(archive, archive.GetArraySize());
        break;
    default:
        break;
    }
}

} // namespace Halcyne::Testing
