// ClassNameTable: the process-wide registry of data-model classes. Each class registers its
// registry name ("XXTreeNode") and prototype and receives a class type, numbered 1, 2, 3, ... in
// registration order. Classes are found by registry name, by common name ("TreeNode") or by an
// alias that a class registers ("Atom", "Group"), ignoring ASCII case.
#pragma once

#include <string>
#include <string_view>

namespace Halcyne {

class Base;

class ClassNameTable {
public:
    struct ClassData {
        const Base* prototype = nullptr;
        unsigned type = 0;
    };

    ClassNameTable() = delete;

    // Registers a class and answers its type; a name registered before keeps its type; a null
    // or empty name answers 0 and registers nothing.
    static unsigned AddClass(const char* registryName, const Base* prototype);
    // Adds or replaces a common name (an alias) of the class with that registry name; always 0.
    static int AddCommonClassName(std::string_view registryName, std::string_view commonName);

    // The class's type or prototype by registry name, common name or alias; 0 or null when none.
    static unsigned FindType(std::string_view name);
    static const Base* FindInstance(std::string_view name);

private:
    static const ClassData* Find(std::string_view name);
    // The lower-case registry name that a name designates.
    static std::string FindClassName(std::string_view name);
};

} // namespace Halcyne
