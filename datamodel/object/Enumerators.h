// The enumerator kinds: visitors that list class names, class types or elements, copy objects
// into a collection, draw them, bound them, find the first one, or select or show them.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Enumerator.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace Halcyne {

class BaseCollection;
class DisplayList3D;

using ClassNameArray = std::vector<std::string>;
using ClassTypeArray = std::vector<unsigned>;

// The listing kinds' common part: lists each distinct value once, in first-seen order, into the
// caller's array; without an array nothing is visited.
template <typename T>
class DistinctValueEnumerator : public Enumerator {
public:
    bool Initialize() override
    {
        if (m_out == nullptr)
            return false;
        m_listed.clear();
        m_out->clear();
        m_count = 0;
        return true;
    }

    void Finalize() override
    {
        if (m_out != nullptr)
            m_out->resize(static_cast<std::size_t>(m_count));
    }

protected:
    DistinctValueEnumerator(std::vector<T>* out, const Filter* f) : Enumerator(f), m_out(out) {}

    void List(const T& value)
    {
        if (m_out == nullptr || !m_listed.insert(value).second)
            return;
        m_out->push_back(value);
        ++m_count;
    }

private:
    std::unordered_set<T> m_listed;
    std::vector<T>* m_out;
    int m_count = 0;
};

// Lists each distinct registry class name once, in first-seen order.
class ClassNameEnumerator : public DistinctValueEnumerator<std::string> {
public:
    ClassNameEnumerator(ClassNameArray* out, const Filter* f);
    bool Enumerate(Object* o, int index) override;
    virtual void AddName(const std::string& name, Object* o);
};

// Lists common class names instead.
class CommonClassNameEnumerator : public ClassNameEnumerator {
public:
    CommonClassNameEnumerator(ClassNameArray* out, const Filter* f);
    bool Enumerate(Object* o, int index) override;
};

class ClassTypeEnumerator : public DistinctValueEnumerator<unsigned> {
public:
    ClassTypeEnumerator(ClassTypeArray* out, const Filter* f);
    bool Enumerate(Object* o, int index) override;
    virtual void AddType(unsigned type, Object* o);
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
