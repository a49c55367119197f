// ShownPropertyList: the properties a class shows through the text protocol, declared once.
// Each entry says what GetPropertyAsString shows, what SetPropertyFromString takes, how an
// editor sees it (GetPropertyAsObjectProperty) and whether GetProperties lists it; the four
// protocol functions of the class run from the list and hand every other name to the base
// class. Names match ignoring case; an empty name matches nothing.
//
//   const ShownPropertyList<AminoAcid> kAminoAcidShown{
//       {"Secondary", SecondaryText, SetSecondary, 3, DescribeSecondary},
//   };
//   std::string AminoAcid::GetPropertyAsString(const std::string& name) const
//   {
//       return kAminoAcidShown.Text(*this, name, [&] { return Residue::GetPropertyAsString(name); });
//   }
//
// An entry without a text is set only: reading, describing and listing its name go to the base.
// An entry marked setInBase is shown by the class but set by the base (as a user property of
// that name, say); one marked describedInBase is read as text only, and describing it goes to
// the base (GetProperties leaves it out). What the list cannot say (names matched by prefix, values that depend on
// other names) stays in the class's own protocol functions, before or after the list.
#pragma once

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TextCompare.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Halcyne {

template <class C>
struct ShownProperty {
    const char* name;
    std::string (*text)(const C&);                  // null: set only, never shown
    bool (*set)(C&, const std::string&) = nullptr; // null: setting it answers false
    int access = 1;                                // as editors see it: 1 read, 3 read and write
    ObjectProperty (*describe)(const C&) = nullptr; // null: the text, as plain text
    bool (*listed)(const C&) = nullptr;             // null: GetProperties always lists it
    bool setInBase = false;                         // setting it goes to the base class
    bool describedInBase = false;                   // describing it goes to the base; never listed
};

template <class C>
class ShownPropertyList {
public:
    using Entry = ShownProperty<C>;

    ShownPropertyList(std::initializer_list<Entry> entries) : m_entries(entries) {}
    ShownPropertyList(const ShownPropertyList&) = delete;
    ShownPropertyList& operator=(const ShownPropertyList&) = delete;

    const Entry* Find(const std::string& name) const
    {
        return Find(name, [](const Entry&) { return true; });
    }

    // Each answers for a name of the list and asks base for any other.
    template <class BaseText>
    std::string Text(const C& self, const std::string& name, BaseText base) const
    {
        const Entry* entry = FindShown(name);
        return entry != nullptr ? entry->text(self) : base();
    }
    template <class BaseSet>
    bool Set(C& self, const std::string& name, const std::string& value, BaseSet base) const
    {
        const Entry* entry = Find(name, [](const Entry& e) { return !e.setInBase; });
        if (entry == nullptr)
            return base();
        return entry->set != nullptr && entry->set(self, value);
    }
    template <class BaseDescribe>
    ObjectProperty Describe(const C& self, const std::string& name, BaseDescribe base) const
    {
        const Entry* entry = Find(name, [](const Entry& e) { return e.text != nullptr && !e.describedInBase; });
        return entry != nullptr ? Describe(self, *entry) : base();
    }
    // Appends the listed entries in list order; answers the new size.
    int List(const C& self, ObjectPropertyArray& properties) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.text != nullptr && !entry.describedInBase && (entry.listed == nullptr || entry.listed(self)))
                properties.push_back(Describe(self, entry));
        }
        return static_cast<int>(properties.size());
    }

private:
    // The first entry of the name that answers true to wanted; null when there is none.
    template <class Wanted>
    const Entry* Find(const std::string& name, Wanted wanted) const
    {
        for (const Entry& entry : m_entries) {
            if (PropertyNameIs(name, entry.name) && wanted(entry))
                return &entry;
        }
        return nullptr;
    }
    const Entry* FindShown(const std::string& name) const
    {
        return Find(name, [](const Entry& e) { return e.text != nullptr; });
    }

    static ObjectProperty Describe(const C& self, const Entry& entry)
    {
        if (entry.describe != nullptr)
            return entry.describe(self);
        return ObjectProperty(entry.name, entry.text(self), entry.access, ObjectProperty::Text);
    }

    std::vector<Entry> m_entries;
};

} // namespace Halcyne
