// links: brisane
// Writing and reading many small objects through the schema dictionary archive: flat (a holder
// with an array of references) and as one chain in which each record nests the next.
#include "datamodel/object/Base.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace Halcyne {

// A small object: a flag, a number, a name and a link.
class BenchItem : public Base {
    HALCYNE_DECLARE_CLASS(BenchItem)
public:
    bool flag = true;
    int32_t number = 0;
    std::string name = "C12";
    // A plain pointer that this class does not free; in Model the items vector owns the target.
    Base* link = nullptr;

    // One method serves loading, storing and counting, chosen by the archive's method type.
    // Loading handles a single property per call, found by name, while storing writes all of them
    // in one call. A new property therefore needs a key in the load branch, a name and value in
    // the store branch and a higher count, all in agreement.
    void GetSetObjectProperties(PropertyArchive& ar) override
    {
        const std::string cls = GetClassHierarchyName();
        switch (ar.GetMethodType()) {
        case PropertyArchive::LoadProperty: {
            const std::string& key = ar.GetPropertyName();
            if (key == "Flag")
                ar.GetValue(flag);
            else if (key == "Number")
                ar.GetValue(number);
            else if (key == "Name")
                ar.GetValue(name);
            else if (key == "Link")
                link = ar.GetObjectValue();
            else
                Base::GetSetObjectProperties(ar);
            return;
        }
        case PropertyArchive::StoreProperties: {
            Base::GetSetObjectProperties(ar);
            ar.WritePropertyName(cls, "Flag", false);
            PropertyStorageSimple<bool>(flag).Serialize(cls, "Flag", ar);
            ar.WritePropertyName(cls, "Number", false);
            PropertyStorageSimple<int32_t>(number).Serialize(cls, "Number", ar);
            ar.WritePropertyName(cls, "Name", false);
            PropertyStorageString(name).Serialize(cls, "Name", ar);
            ar.WritePropertyName(cls, "Link", false);
            PropertyStorageObject(link).Serialize(cls, "Link", ar);
            return;
        }
        case PropertyArchive::CountProperties:
            Base::GetSetObjectProperties(ar);
            // One each for Flag, Number, Name and Link, to match what the store branch writes.
            for (int i = 0; i < 4; ++i)
                ar.IncrementNumberOfProperties();
            return;
        default:
            Base::GetSetObjectProperties(ar);
        }
    }
};

// Holds the items through one array of references.
class BenchHolder : public Base {
    HALCYNE_DECLARE_CLASS(BenchHolder)
public:
    std::vector<Base*> items;

    // No branch calls Base, so storing and counting agree that Items is the holder's one property.
    void GetSetObjectProperties(PropertyArchive& ar) override
    {
        const std::string cls = GetClassHierarchyName();
        switch (ar.GetMethodType()) {
        case PropertyArchive::LoadProperty:
            // The slot must already exist through ResizeArray: while items is empty, even index 0
            // fails this test and the reference is dropped.
            if (ar.GetPropertyName() == "Items" && ar.GetArrayIndex() < static_cast<int>(items.size()))
                items[static_cast<std::size_t>(ar.GetArrayIndex())] = ar.GetObjectValue();
            return;
        case PropertyArchive::ResizeArray:
            if (ar.GetPropertyName() == "Items")
                ar.ChangeArraySize(items);
            return;
        case PropertyArchive::StoreProperties:
            // The array goes out as its name with true, then the element count, then the name with
            // false and a reference for each element.
            ar.WritePropertyName(cls, "Items", true);
            CompressionInteger::Write(static_cast<int32_t>(items.size()), ar.GetArchive());
            for (Base* item : items) {
                ar.WritePropertyName(cls, "Items", false);
                PropertyStorageObject(item).Serialize(cls, "Items", ar);
            }
            return;
        case PropertyArchive::CountProperties:
            // The whole array counts as one property, however many elements it has.
            ar.IncrementNumberOfProperties();
            return;
        default:
            return;
        }
    }
};

HALCYNE_IMPLEMENT_CLASS(BenchItem, Base)
HALCYNE_IMPLEMENT_CLASS(BenchHolder, Base)

namespace {

// The items vector owns the objects; holder and the links have plain pointers. With n = 3 a chain
// links 0 to 1 to 2 and the holder gets item 0 alone, while the flat form gives it all three. A
// chain needs n of at least 1, since front() on an empty vector is undefined.
struct Model {
    std::vector<std::unique_ptr<BenchItem>> items;
    BenchHolder holder;
    Model(int n, bool chain)
    {
        for (int i = 0; i < n; ++i) {
            items.push_back(std::make_unique<BenchItem>());
            items.back()->number = i;
            if (chain && i > 0)
                items[static_cast<std::size_t>(i - 1)]->link = items.back().get();
        }
        if (chain)
            holder.items.push_back(items.front().get());
        else
            for (auto& item : items)
                holder.items.push_back(item.get());
    }
};

std::vector<uint8_t> Store(BenchHolder& holder)
{
    CMemFile file;
    {
        // Both archives end with this inner block, so neither can write to the file, even from a
        // destructor, once Detach has taken its bytes.
        CArchive ar(&file, CArchive::store);
        SchemaDictionaryArchive archive(ar);
        // Only the holder is entered here; the items are reached through its properties as it is
        // written.
        archive.AddOIDMapEntry(holder.GetOID(), holder.GetOID());
        holder.WriteProperties(archive, holder.GetOID());
    }
    return file.Detach();
}

void Load(const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    SchemaDictionaryArchive archive(ar);
    auto top = Catalog::ReadProperties(archive);
    // Held in a variable so that these objects last until the function returns. They and top are
    // then destroyed inside the timed call, so reading times include the clean-up.
    auto rest = archive.TakeUnclaimedObjects();
    benchmark::DoNotOptimize(top.get());
}

void BM_Write(benchmark::State& state, bool chain)
{
    Model model(static_cast<int>(state.range(0)), chain);
    for (auto _ : state)
        benchmark::DoNotOptimize(Store(model.holder));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Read(benchmark::State& state, bool chain)
{
    std::vector<uint8_t> bytes;
    {
        // The model is destroyed before the timed loop starts, leaving only the bytes to read
        // from.
        Model model(static_cast<int>(state.range(0)), chain);
        bytes = Store(model.holder);
    }
    for (auto _ : state)
        Load(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The sizes are 10,000, 100,000 and 1,000,000 items; the last argument is passed on as chain.
BENCHMARK_CAPTURE(BM_Write, flat, false)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, flat, false)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, chain, true)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, chain, true)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Halcyne
