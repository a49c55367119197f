// Enumerator kinds.
#include "datamodel/object/Enumerators.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Object.h"

namespace Halcyne {

// ClassNameEnumerator

ClassNameEnumerator::ClassNameEnumerator(ClassNameArray* out, const Filter* f) : DistinctValueEnumerator(out, f) {}

// A rejected object is skipped and the walk goes on. AddName is virtual, so a derived kind can
// change what gets listed.
bool ClassNameEnumerator::Enumerate(Object* o, int)
{
    if (IsValidObject(o))
        AddName(o->GetClassName(), o);
    return true;
}

void ClassNameEnumerator::AddName(const std::string& name, Object*)
{
    // Objects without a name leave no entry.
    if (!name.empty())
        List(name);
}

CommonClassNameEnumerator::CommonClassNameEnumerator(ClassNameArray* out, const Filter* f)
    : ClassNameEnumerator(out, f)
{
}

// Repeats the validity test instead of calling the base version, which would list the registry
// name as well.
bool CommonClassNameEnumerator::Enumerate(Object* o, int)
{
    if (IsValidObject(o))
        AddName(o->GetCommonName(), o);
    return true;
}

// ClassTypeEnumerator

ClassTypeEnumerator::ClassTypeEnumerator(ClassTypeArray* out, const Filter* f) : DistinctValueEnumerator(out, f) {}

bool ClassTypeEnumerator::Enumerate(Object* o, int)
{
    if (IsValidObject(o))
        AddType(o->GetClassType(), o);
    return true;
}

void ClassTypeEnumerator::AddType(unsigned type, Object*)
{
    // Unlike an empty name, a type of 0 is listed.
    List(type);
}

// CopyEnumerator

CopyEnumerator::CopyEnumerator(BaseCollection& target, const Filter* f) : Enumerator(f), m_target(target) {}

bool CopyEnumerator::Enumerate(Object* o, int)
{
    if (o != nullptr && IsValidObject(o))
        AddObject(o);
    return true;
}

void CopyEnumerator::AddObject(Object* o)
{
    // Inserting into the set is also the duplicate test: an object met twice in a walk reaches the
    // target once.
    if (o == nullptr || !m_copied.insert(o).second)
        return;
    m_target.Add(o);
    // Counts the objects offered; the result of Add is not consulted.
    ++m_count;
}

// DisplayEnumerator

DisplayEnumerator::DisplayEnumerator(DisplayList3D& list_, bool flag_, const Filter* f)
    : Enumerator(f), list(list_), flag(flag_)
{
}

bool DisplayEnumerator::Enumerate(Object* o, int)
{
    if (o != nullptr && IsValidObject(o))
        DisplayObject(o);
    return true;
}

void DisplayEnumerator::DisplayObject(Object* o)
{
    if (o != nullptr)
        o->DisplayAll(list, flag != 0);
}

// ExtentsEnumerator

ExtentsEnumerator::ExtentsEnumerator(const Filter* f) : Enumerator(f), low(Point3d::maximum), high(Point3d::minimum) {}

bool ExtentsEnumerator::Initialize()
{
    // Starting from the inverted box, the first position sets both corners. Resetting here lets
    // one enumerator serve several walks.
    low = Point3d::maximum;
    high = Point3d::minimum;
    count = 0;
    return true;
}

bool ExtentsEnumerator::IsValidObject(Object* o) const
{
    // The class test guards the static_cast in Enumerate and runs before the filter, which
    // therefore sees geometric objects only.
    return o != nullptr && o->IsA(Geometric::classType) && Enumerator::IsValidObject(o);
}

bool ExtentsEnumerator::Enumerate(Object* o, int)
{
    if (IsValidObject(o)) {
        const Point3d p = static_cast<Geometric*>(o)->GetXYZ();
        // Positions (1,5,0) and (3,2,0) give low (1,2,0) and high (3,5,0).
        low.Minimum(p);
        high.Maximum(p);
        ++count;
    }
    return true;
}

// SearchEnumerator

SearchEnumerator::SearchEnumerator(const Filter* f) : Enumerator(f) {}

bool SearchEnumerator::Enumerate(Object* o, int)
{
    // Answering true for a rejected object keeps the search going; the first match ends it, and
    // found stays null if there is none.
    if (!IsValidObject(o))
        return true;
    found = o;
    return false;
}

// SelectEnumerator and VisibleEnumerator

SelectEnumerator::SelectEnumerator(bool select_) : select(select_), deep(1) {}

SelectEnumerator::SelectEnumerator(bool select_, bool deep_) : select(select_), deep(deep_) {}

// No filter is involved: the constructors take none and validity is not asked, so each non-null
// object is changed.
bool SelectEnumerator::Enumerate(Object* o, int)
{
    if (o == nullptr)
        return false;
    if (select)
        o->Select(deep != 0);
    else
        o->UnSelect(true);
    return true;
}

VisibleEnumerator::VisibleEnumerator(bool visible_) : visible(visible_) {}

// Works without a filter, like SelectEnumerator, and passes true in both directions so that hiding
// reaches as deep as showing.
bool VisibleEnumerator::Enumerate(Object* o, int)
{
    if (o == nullptr)
        return false;
    if (visible)
        o->SetVisible(true);
    else
        o->SetInvisible(true);
    return true;
}

} // namespace Halcyne
