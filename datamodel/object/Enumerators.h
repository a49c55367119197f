// The enumerator kinds: visitors that list class names, class types or elements, copy objects
// into a collection, draw them, bound them, find the first one, or select or show them.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/structure/ElementType.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace Halcyne {

class BaseCollection;
class DisplayList3D;

using ClassNameArray = std::vector<std::string>;
using ClassTypeArray = std::vector<unsigned>;

// Lists each distinct registry class name once, in first-seen order.
class ClassNameEnumerator : public Enumerator {
public:
    ClassNameEnumerator(ClassNameArray* out, const Filter* f);
    bool Initialize() override;
    bool Enumerate(Object* o, int index) override;
    void Finalize() override;
    virtual void AddName(const std::string& name, Object* o);

private:
    std::unordered_set<std::string> m_listed;
    ClassNameArray* m_out;
    int m_count = 0;
};

// Lists common class names instead.
class CommonClassNameEnumerator : public ClassNameEnumerator {
public:
    CommonClassNameEnumerator(ClassNameArray* out, const Filter* f);
    bool Enumerate(Object* o, int index) override;
};

class ClassTypeEnumerator : public Enumerator {
public:
    ClassTypeEnumerator(ClassTypeArray* out, const Filter* f);
    bool Initialize() override;
    bool Enumerate(Object* o, int index) override;
    void Finalize() override;
    virtual void AddType(unsigned type, Object* o);

private:
    std::unordered_set<unsigned> m_listed;
    ClassTypeArray* m_out;
    int m_count = 0;
};

// Offers each distinct accepted object once to the target collection.
class CopyEnumerator : public Enumerator {
public:
    CopyEnumerator(BaseCollection& target, const Filter* f);
    bool Enumerate(Object* o, int index) override;
    virtual void AddObject(Object* o);
    int GetCount() const { return m_count; }

private:
    BaseCollection& m_target;
    int m_count = 0;
    std::unordered_set<const Object*> m_copied;
};

struct DisplayEnumerator : public Enumerator {
    DisplayEnumerator(DisplayList3D& list, bool flag, const Filter* f);
    bool Enumerate(Object* o, int index) override;
    virtual void DisplayObject(Object* o);

    DisplayList3D& list;
    uint8_t flag;
};

// Lists the distinct elements of the atoms visited.
class ElementEnumerator : public Enumerator {
public:
    ElementEnumerator(ElementArray* out, const Filter* f);
    bool Initialize() override;
    bool Enumerate(Object* o, int index) override;
    void Finalize() override;
    bool IsValidObject(Object* o) const override;
    virtual void AddElement(const Element* element, Object* o);

private:
    ElementArray* m_out;
    std::unordered_set<const Element*> m_listed;
    int m_count = 0;
};

// The box of the positions of the geometric objects visited; inverted when there were none.
struct ExtentsEnumerator : public Enumerator {
    explicit ExtentsEnumerator(const Filter* f = nullptr);
    bool Initialize() override;
    bool Enumerate(Object* o, int index) override;
    bool IsValidObject(Object* o) const override;

    Point3d low;
    Point3d high;
    int count = 0;
};

// Stops at the first accepted object.
struct SearchEnumerator : public Enumerator {
    explicit SearchEnumerator(const Filter* f = nullptr);
    bool Enumerate(Object* o, int index) override;
    Object* GetObject() const { return found; }

    Object* found = nullptr;
};

// Selects (deep or not) or unselects (always deep) each object; a null entry stops the walk.
struct SelectEnumerator : public Enumerator {
    explicit SelectEnumerator(bool select = true);
    SelectEnumerator(bool select, bool deep);
    bool Enumerate(Object* o, int index) override;

    uint8_t select;
    uint8_t deep;
};

// Shows or hides each object with its subtree; a null entry stops the walk.
struct VisibleEnumerator : public Enumerator {
    explicit VisibleEnumerator(bool visible = true);
    bool Enumerate(Object* o, int index) override;

    uint8_t visible;
};

} // namespace Halcyne
