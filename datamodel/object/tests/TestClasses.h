// Small registered classes for the object-model tests: a record with one property of each
// common kind and a link to another record, a tree node that stores its parent and children,
// and a class the reader does not know.
#pragma once

#include "datamodel/object/Base.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/TreeNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Halcyne::Testing {

// Properties in order: "Selected" (bool), "Count" (compressed int), "Name" (string), "Next"
// (object reference), "Values" (array of 4-byte ints), "Ends" (pair), "Blob" (bytes).
class TestRecord : public Base {
    HALCYNE_DECLARE_CLASS(TestRecord)

public:
    TestRecord() { ++live; }
    TestRecord(const TestRecord& other) : Base(other) { ++live; }
    ~TestRecord() override { --live; }
    static inline int live = 0; // records in existence

    bool selected = false;
    int32_t count = 0;
    std::string label;
    Base* next = nullptr;
    std::vector<int32_t> values;
    Base* first = nullptr;
    Base* second = nullptr;
    std::vector<uint8_t> blob;
    std::vector<int> passes; // the passes seen while loading, in order

    void GetSetObjectProperties(PropertyArchive& archive) override;
};

// A record that writes one more property under a class name no factory knows: readers load it
// as a TestRecord and drop the extra property.
class TestFutureRecord : public TestRecord {
public:
    TestFutureRecord() = default;
    std::string GetClassHierarchyName() const override { return "FutureRecord"; }
    void BuildClassHierarchy(ClassHierarchy& hierarchy) const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
};

// A tree node that stores "Parent" and "Children" through the loading primitives, and a
// "Tag" number.
class TestTree : public TreeNode {
    HALCYNE_DECLARE_CLASS(TestTree)

public:
    TestTree() { ++live; }
    explicit TestTree(TreeNode* parent) : TreeNode(parent) { ++live; }
    ~TestTree() override { --live; }
    static inline int live = 0;

    int32_t tag = 0;
    // When set, written in place of the real links (to make damaged streams).
    bool fakeLinks = false;
    TreeNode* fakeParent = nullptr;
    std::vector<TreeNode*> fakeChildren;
    std::vector<unsigned> finished; // schemas FinishLoading was called with

    void FinishLoading(unsigned schema) override { finished.push_back(schema); }

    void GetSetObjectProperties(PropertyArchive& archive) override;
};

// A record declared through a property list: "Count" (compressed int), "Size" (float, finite
// values only), "Name" (string), "Next" (object reference), "Values" (array of 4-byte ints).
class TestListed : public Base {
    HALCYNE_DECLARE_CLASS(TestListed)

public:
    TestListed() { ++live; }
    TestListed(const TestListed& other) : Base(other) { ++live; }
    ~TestListed() override { --live; }
    static inline int live = 0;

    int32_t count = 0;
    float size = 1.0f;
    std::string label;
    Base* next = nullptr;
    std::vector<int32_t> values;

    void GetSetObjectProperties(PropertyArchive& archive) override;

private:
    static const PropertyList<TestListed> kProperties;
};

// A listed class's subclass without a list of its own, which takes "Count" itself (as 100 plus
// the value) and counts the load passes it sees.
class TestListedByHand : public TestListed {
    HALCYNE_DECLARE_CLASS(TestListedByHand)

public:
    int loadPasses = 0;
    void GetSetObjectProperties(PropertyArchive& archive) override;
};

// A listed record of links: "Count" (compressed int), "Blob" (a byte block), "Owner" (an object
// reference loaded by hand), "Links" (an array of object references), "Tail" (compressed int).
class TestLinked : public Base {
    HALCYNE_DECLARE_CLASS(TestLinked)

public:
    int32_t count = 0;
    std::vector<uint8_t> blob;
    Base* owner = nullptr;
    std::vector<Base*> links;
    int32_t tail = 0;

    void GetSetObjectProperties(PropertyArchive& archive) override;

private:
    static const PropertyList<TestLinked> kProperties;
};

// Writing helpers for the store pass of the test classes.
void StoreScalar(PropertyArchive& archive, const std::string& cls, const std::string& name, Storage&& payload);

} // namespace Halcyne::Testing
