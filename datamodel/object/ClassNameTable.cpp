// The class registry's tables.
#include "datamodel/object/ClassNameTable.h"

#include "core/StringUtils.h"
#include "datamodel/object/Base.h"

#include <unordered_map>

namespace Halcyne {

namespace {

struct CommonName {
    std::string registryName; // lower case
    bool alias = false;       // set by AddCommonClassName rather than by a class's registration
};

struct ClassTables {
    std::unordered_map<std::string, ClassNameTable::ClassData> classes; // lower-case registry name
    std::unordered_map<std::string, CommonName> common;                 // lower-case common name
    unsigned lastType = 0;
};

// Built on first use, whatever order the libraries' static objects are built in.
ClassTables& Tables()
{
    static ClassTables tables;
    return tables;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = StringUtils::FoldAscii(c);
    return out;
}

} // namespace

std::string ClassNameTable::FindClassName(std::string_view name)
{
    std::string lower = LowerAscii(name);
    const auto& common = Tables().common;
    const auto it = common.find(lower);
    return it != common.end() ? it->second.registryName : lower;
}

const ClassNameTable::ClassData* ClassNameTable::Find(std::string_view name)
{
    if (name.empty())
        return nullptr;
    const auto& classes = Tables().classes;
    const auto it = classes.find(FindClassName(name));
    return it != classes.end() ? &it->second : nullptr;
}

unsigned ClassNameTable::AddClass(const char* registryName, const Base* prototype)
{
    if (registryName == nullptr || *registryName == '\0')
        return 0;
    if (const unsigned known = FindType(registryName); known != 0)
        return known;
    ClassTables& tables = Tables();
    // The root class takes the first type whichever library file's statics are built first.
    if (tables.lastType == 0 && std::string_view(registryName) != Base::className)
        AddClass(Base::className, Base::MakeClassInstance());
    std::string lower = LowerAscii(registryName);
    std::string common = lower.compare(0, 2, "xx") == 0 ? lower.substr(2) : lower;
    const unsigned type = ++tables.lastType;
    tables.classes[lower] = ClassData{prototype, type};
    // A class's default common name never displaces an alias: "Atom" stays with the class that
    // claimed it, whichever of the two registered first.
    auto& entry = tables.common[common];
    if (!entry.alias)
        entry = CommonName{lower, false};
    return type;
}

int ClassNameTable::AddCommonClassName(std::string_view registryName, std::string_view commonName)
{
    if (registryName.empty() || commonName.empty())
        return 0;
    Tables().common[LowerAscii(commonName)] = CommonName{LowerAscii(registryName), true};
    return 0;
}

unsigned ClassNameTable::FindType(std::string_view name)
{
    const ClassData* data = Find(name);
    return data != nullptr ? data->type : 0;
}

const Base* ClassNameTable::FindInstance(std::string_view name)
{
    const ClassData* data = Find(name);
    return data != nullptr ? data->prototype : nullptr;
}

} // namespace Halcyne
