// The filter kinds.
#include "datamodel/object/Filters.h"

#include "core/Point3d.h"
#include "core/RegExpression.h"
#include "core/SpatialGrid.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Halcyne {

namespace {

// The C library's atol: leading blanks, a sign, digits; 0 when there are none.
int32_t TextToLong(const std::string& text)
{
    // Reading stops at the first character that is not a digit, so "12A" gives 12 and "A12" gives
    // 0.
    return static_cast<int32_t>(std::atol(text.c_str()));
}

} // namespace

// FilterChildren

FilterChildren::FilterChildren(FilterMode mode) : Filter(mode) {}

// The inner filter is copied into m_inner, so the caller's own may go away afterwards.
FilterChildren::FilterChildren(const Filter& inner, FilterMode mode) : Filter(mode), m_inner(inner) {}

std::unique_ptr<Filter> FilterChildren::Copy() const
{
    return std::make_unique<FilterChildren>(*this);
}

bool FilterChildren::IsValidObject(const Object* o) const
{
    return o != nullptr && o->GetNumChildren() > 0;
}

// Looks at direct children only. An object without children has the raw answer false, so Exclude
// mode accepts it.
bool FilterChildren::DoTest(const Object* o) const
{
    if (!IsValidObject(o))
        return false;
    // Without an inner filter, having a child at all is enough.
    if (!m_inner)
        return true;
    const int n = o->GetNumChildren();
    for (int i = 0; i < n; ++i) {
        // Asks through the call operator rather than DoTest, so the inner filter's own mode is
        // applied before this filter's mode.
        if ((*m_inner)(o->GetChild(i)))
            return true;
    }
    return false;
}

// FilterExpression

FilterExpression::FilterExpression(const Filter& left, Operator op, const Filter& right, FilterMode mode)
    : Filter(mode), m_left(left), m_operator(op), m_right(right)
{
}

std::unique_ptr<Filter> FilterExpression::Copy() const
{
    return std::make_unique<FilterExpression>(*this);
}

// Each operand answers in its own mode first, and this filter's mode then turns the combined
// answer. With And, a left true and a right false give raw false, which Exclude reports as true.
// The right operand is not asked when the left one settles the result.
bool FilterExpression::DoTest(const Object* o) const
{
    if (o == nullptr)
        return false;
    switch (m_operator) {
    case And:
        return (*m_left)(o) && (*m_right)(o);
    case Or:
        return (*m_left)(o) || (*m_right)(o);
    }
    // Reached only when m_operator holds a number that is neither And nor Or, which its fixed
    // underlying type permits.
    return false;
}

// FilterId

FilterId::FilterId(FilterMode mode) : Filter(mode) {}

FilterId::FilterId(int id, FilterMode mode) : Filter(mode), m_ids{id} {}

FilterId::FilterId(const Filter& pre, int id, FilterMode mode) : Filter(mode), m_pre(pre), m_ids{id} {}

FilterId::FilterId(const int* ids, int count, FilterMode mode) : Filter(mode)
{
    // A null pointer or a count of zero or less leaves the list empty, and DoTest reads an empty
    // list as no restriction on the identifier.
    if (ids != nullptr && count > 0)
        m_ids.assign(ids, ids + count);
}

FilterId::FilterId(const Filter& pre, const int* ids, int count, FilterMode mode) : Filter(mode), m_pre(pre)
{
    if (ids != nullptr && count > 0)
        m_ids.assign(ids, ids + count);
}

// Text without a leading number becomes the single identifier 0. It does not leave the list empty,
// so the filter still restricts.
FilterId::FilterId(const std::string& id, FilterMode mode) : Filter(mode), m_ids{TextToLong(id)} {}

FilterId::FilterId(const Filter& pre, const std::string& id, FilterMode mode)
    : Filter(mode), m_pre(pre), m_ids{TextToLong(id)}
{
}

FilterId::FilterId(const std::vector<std::string>& ids, FilterMode mode) : Filter(mode)
{
    for (const std::string& id : ids)
        m_ids.push_back(TextToLong(id));
}

// A delegating constructor cannot initialize members as well, so the pre-filter is put in place in
// the body, once the list is filled.
FilterId::FilterId(const Filter& pre, const std::vector<std::string>& ids, FilterMode mode)
    : FilterId(ids, mode)
{
    m_pre = HeldFilter(pre);
}

std::unique_ptr<Filter> FilterId::Copy() const
{
    return std::make_unique<FilterId>(*this);
}

// The pre-filter is part of the raw answer, so Exclude negates both tests together. With the list
// {5}, an object numbered 5 that the pre-filter rejects has raw false and passes in Exclude mode.
bool FilterId::DoTest(const Object* o) const
{
    if (o == nullptr || (m_pre && !(*m_pre)(o)))
        return false;
    if (m_ids.empty())
        return true;
    return std::find(m_ids.begin(), m_ids.end(), o->GetID()) != m_ids.end();
}

// FilterLabel

FilterLabel::FilterLabel(FilterMode mode) : Filter(mode) {}

FilterLabel::FilterLabel(const std::string& pattern, FilterMode mode) : Filter(mode), m_patterns{pattern}
{
    // Has to follow the filling of m_patterns, because DoTest reads m_exact at the same index as
    // each pattern.
    BuildFlagArray();
}

FilterLabel::FilterLabel(const Filter& pre, const std::string& pattern, FilterMode mode)
    : Filter(mode), m_pre(pre), m_patterns{pattern}
{
    BuildFlagArray();
}

FilterLabel::FilterLabel(const std::vector<std::string>& patterns, FilterMode mode) : Filter(mode), m_patterns(patterns)
{
    BuildFlagArray();
}

FilterLabel::FilterLabel(const Filter& pre, const std::vector<std::string>& patterns, FilterMode mode)
    : Filter(mode), m_pre(pre), m_patterns(patterns)
{
    BuildFlagArray();
}

std::unique_ptr<Filter> FilterLabel::Copy() const
{
    return std::make_unique<FilterLabel>(*this);
}

// Run once for each pattern list, since it rewrites the patterns in place. A second run would
// reset the flags and find the quotes gone, turning exact patterns into prefixes. Copy avoids this
// by copying both arrays as they stand. For example, "CA" in quotes has 4 characters and becomes
// the 2 characters CA with flag 1, while CA without quotes keeps flag 0.
void FilterLabel::BuildFlagArray()
{
    m_exact.assign(m_patterns.size(), 0);
    for (std::size_t i = 0; i < m_patterns.size(); ++i) {
        std::string& p = m_patterns[i];
        if (!p.empty() && p.front() == '"' && p.back() == '"') {
            // A single quote character is both front and back, and size() - 2 would wrap round for
            // it. It becomes an empty exact pattern, as does a pair of quotes with nothing
            // between, and that matches only an empty label.
            p = p.size() >= 2 ? p.substr(1, p.size() - 2) : std::string();
            m_exact[i] = 1;
        }
    }
}

bool FilterLabel::CheckMatchingString(const std::string& pattern, const std::string& label) const
{
    // The compared part is cut to the label's length, so a label shorter than the pattern simply
    // differs: the pattern CA accepts CA and CAB but not C.
    return label.compare(0, pattern.size(), pattern) == 0;
}

bool FilterLabel::CheckExactMatchingString(const std::string& pattern, const std::string& label) const
{
    return pattern == label;
}

// The pre-filter and the null check come before the label is fetched. One matching pattern is
// enough, and an empty list accepts whatever the pre-filter lets through.
bool FilterLabel::DoTest(const Object* o) const
{
    if (o == nullptr || (m_pre && !(*m_pre)(o)))
        return false;
    if (m_patterns.empty())
        return true;
    const std::string label = o->GetLabel();
    for (std::size_t i = 0; i < m_patterns.size(); ++i) {
        const bool match = m_exact[i] != 0 ? CheckExactMatchingString(m_patterns[i], label)
                                           : CheckMatchingString(m_patterns[i], label);
        if (match)
            return true;
    }
    return false;
}

// FilterProperty

FilterProperty::FilterProperty(FilterMode mode) : Filter(mode) {}

// Leaves m_pattern null, which is how DoTest knows to compare with m_value.
FilterProperty::FilterProperty(const std::string& name, const std::string& value, FilterMode mode)
    : Filter(mode), m_name(name), m_value(value)
{
}

// Keeps a copy of the pattern, so the caller's may be destroyed. m_value stays empty and is not
// consulted.
FilterProperty::FilterProperty(const std::string& name, const Pattern<std::string>& pattern, FilterMode mode)
    : Filter(mode), m_name(name), m_pattern(pattern.Copy())
{
}

// Written out because a unique_ptr member cannot be copied; the pattern is duplicated through its
// own Copy. A new member has to be added here and in the assignment, or copies made by Copy will
// lose it.
FilterProperty::FilterProperty(const FilterProperty& other)
    : Filter(other), m_name(other.m_name), m_value(other.m_value),
      m_pattern(other.m_pattern ? other.m_pattern->Copy() : nullptr)
{
}

FilterProperty& FilterProperty::operator=(const FilterProperty& other)
{
    if (this != &other) {
        Filter::operator=(other);
        m_name = other.m_name;
        m_value = other.m_value;
        m_pattern = other.m_pattern ? other.m_pattern->Copy() : nullptr;
    }
    return *this;
}

// Defined here because destroying m_pattern needs the full Pattern type, which the header only
// declares.
FilterProperty::~FilterProperty() = default;

std::unique_ptr<Filter> FilterProperty::Copy() const
{
    return std::make_unique<FilterProperty>(*this);
}

bool FilterProperty::DoTest(const Object* o) const
{
    if (o == nullptr)
        return false;
    // With no property name there is nothing to compare, so the value and the pattern are ignored.
    if (m_name.empty())
        return true;
    const std::string text = o->GetPropertyAsString(m_name);
    // A pattern takes precedence over the plain value and is matched with its own whole setting.
    if (m_pattern)
        return m_pattern->Match(text, m_pattern->whole);
    return EqualsNoCase(text, m_value);
}

// FilterRadius

// Centres bucketed by cubic cells at least as wide as the radius, so that every centre within
// the radius of a point lies in the point's cell or one of its 26 neighbours. Centres that are
// not finite, and every test when the radius or the point is not finite, go through the plain
// scan, which gives the same answers.
// The centres in the core's grid, and those the grid leaves out because they are not finite.
struct FilterRadius::Grid {
    explicit Grid(double cellSize) : grid(cellSize) {}
    SpatialGrid grid;
    std::vector<uint32_t> outside;
};

namespace {

// The distance as Point3d computes it, so that bounds agree to the last bit.
double CentreDistance(const float* c, const Point3d& p)
{
    return Point3d(c[0], c[1], c[2]).Distance(p);
}

} // namespace

// Takes a snapshot of the positions: objects moved or destroyed later do not change the filter.
// Null members and those that are not Geometric are skipped, so a centre's index is not its index
// in the collection.
FilterRadius::FilterRadius(const OrdCollection& objects, double radius, FilterMode mode)
    : Filter(mode), m_radius(radius)
{
    for (int i = 0; i < objects.GetSize(); ++i) {
        const Object* o = objects[i];
        if (o == nullptr || !o->IsA(Geometric::classType))
            continue;
        float c[3];
        static_cast<const Geometric*>(o)->GetXYZ().GetXYZ(c[0], c[1], c[2]);
        m_centres.insert(m_centres.end(), c, c + 3);
    }
    // Leaves m_grid null, which sends DoTest to the plain scan. There a negative or NaN radius
    // matches nothing, since no distance compares as less or equal.
    if (!std::isfinite(radius) || radius < 0)
        return;
    // The box starts inside out so that the first finite centre sets both bounds. If there is
    // none, low stays above high and the extent remains 0.
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const std::size_t n = m_centres.size() / 3;
    Point3d::Array centres(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float* c = &m_centres[3 * i];
        centres[i] = Point3d(c[0], c[1], c[2]);
        // An infinite or NaN coordinate would spoil the extent and with it the cell size, so the
        // centre stays out of the box. It keeps its place in the array, so grid indices still
        // match m_centres.
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
            continue;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], double(c[k]));
            high[k] = std::max(high[k], double(c[k]));
        }
    }
    double extent = 0;
    for (int k = 0; k < 3; ++k) {
        if (low[k] <= high[k])
            extent = std::max(extent, high[k] - low[k]);
    }
    // Cells a little wider than the radius, so that rounding in the cell index never puts a
    // centre at exactly the radius two cells away; wider still to keep a million cells or
    // fewer on an axis.
    constexpr double kMaxCellsPerAxis = double(1 << 20);
    // The largest of three lower bounds wins. Radius 5 and extent 100 give 5.000005, from the
    // radius; radius 1 and extent 10,000,000 give about 9.54, from the cell limit. The 1e-30 keeps
    // the size above zero when the radius and the extent are both 0.
    auto grid = std::make_unique<Grid>(std::max({radius * (1 + 1e-6), extent / (kMaxCellsPerAxis - 1), 1e-30}));
    grid->grid.Build(centres.data(), n, SpatialGrid::Searches::AroundPositions);
    for (std::size_t i = 0; i < n; ++i) {
        const float* c = &m_centres[3 * i];
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
            grid->outside.push_back(static_cast<uint32_t>(i));
    }
    // Set last, so that m_grid is non-null only when the grid and its outside list are both
    // complete.
    m_grid = std::move(grid);
}

// Copies the grid by value, so each filter owns its own and no copy depends on the original's
// lifetime.
FilterRadius::FilterRadius(const FilterRadius& other)
    : Filter(other), m_centres(other.m_centres), m_radius(other.m_radius),
      m_grid(other.m_grid ? std::make_unique<Grid>(*other.m_grid) : nullptr)
{
}

FilterRadius& FilterRadius::operator=(const FilterRadius& other)
{
    if (this != &other) {
        Filter::operator=(other);
        m_centres = other.m_centres;
        m_radius = other.m_radius;
        m_grid = other.m_grid ? std::make_unique<Grid>(*other.m_grid) : nullptr;
    }
    return *this;
}

// Defined here because Grid is complete only in this source, and destroying m_grid needs the full
// type.
FilterRadius::~FilterRadius() = default;

std::unique_ptr<Filter> FilterRadius::Copy() const
{
    return std::make_unique<FilterRadius>(*this);
}

// DoTest casts to Geometric on the strength of this answer, so an override has to keep the class
// check.
bool FilterRadius::IsValidObject(const Object* o) const
{
    return o != nullptr && o->IsA(Geometric::classType);
}

// Uses the grid when it exists and the tested position is finite, and otherwise scans the centres
// one by one. Both ways end in the same distance test, so the grid only narrows the candidates.
bool FilterRadius::DoTest(const Object* o) const
{
    if (!IsValidObject(o))
        return false;
    const Point3d p = static_cast<const Geometric*>(o)->GetXYZ();
    const std::size_t n = m_centres.size() / 3;
    // The comparison includes the radius itself, and a NaN distance compares false.
    const auto within = [&](std::size_t i) { return CentreDistance(&m_centres[3 * i], p) <= m_radius; };
    if (!m_grid || !std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ())) {
        for (std::size_t i = 0; i < n; ++i) {
            if (within(i))
                return true;
        }
        return false;
    }
    const SpatialGrid& grid = m_grid->grid;
    // The cells only supply candidates, so each still needs the distance test: with radius 5, a
    // neighbouring cell can hold a centre 9 away. Returning true from the visitor reports a hit.
    const bool near = grid.VisitCellsAround(p, [&](std::size_t cell) {
        for (const int* i = grid.CellBegin(cell); i != grid.CellEnd(cell); ++i) {
            if (within(static_cast<std::size_t>(*i)))
                return true;
        }
        return false;
    });
    if (near)
        return true;
    // These centres are in no cell, so they are tested separately to keep the answer equal to the
    // plain scan's.
    for (uint32_t i : m_grid->outside) {
        if (within(i))
            return true;
    }
    return false;
}

// FilterNodeFlag

FilterNodeFlag::FilterNodeFlag(const Filter* pre, bool topOnly, FilterMode mode)
    : Filter(mode), m_pre(pre != nullptr ? HeldFilter(*pre) : HeldFilter()), m_topOnly(topOnly)
{
}

// The flag test runs first and also handles null, so the pre-filter sees only objects that passed
// it.
bool FilterNodeFlag::DoTest(const Object* o) const
{
    return IsValidObject(o) && (!m_pre || (*m_pre)(o));
}

// FilterSelection

FilterSelection::FilterSelection(bool topOnly, FilterMode mode) : FilterNodeFlag(nullptr, topOnly, mode) {}

FilterSelection::FilterSelection(const Filter& pre, bool topOnly, FilterMode mode) : FilterNodeFlag(&pre, topOnly, mode)
{
}

std::unique_ptr<Filter> FilterSelection::Copy() const
{
    return std::make_unique<FilterSelection>(*this);
}

// The qualified GetParent call names TreeNode's own version, whatever a derived class declares
// under that name.
bool FilterSelection::IsValidObject(const Object* o) const
{
    if (o == nullptr || !o->IsSelected())
        return false;
    if (IsTopOnly()) {
        const TreeNode* parent = o->TreeNode::GetParent();
        // Only the direct parent counts. In a chain selected, unselected, selected, the last
        // object still passes although a selected one stands higher up. An object without a parent
        // fails, even when selected.
        return parent != nullptr && !parent->IsSelected();
    }
    return true;
}

// FilterType

FilterType::FilterType(FilterMode mode) : Filter(mode) {}

FilterType::FilterType(unsigned type, FilterMode mode) : Filter(mode), m_types{type} {}

FilterType::FilterType(const unsigned* types, int count, FilterMode mode) : Filter(mode)
{
    // A null pointer or a count of zero or less gives an empty list, which accepts each non-null
    // object.
    if (types != nullptr && count > 0)
        m_types.assign(types, types + count);
}

FilterType::FilterType(const ClassTypeArray& types, FilterMode mode) : Filter(mode), m_types(types) {}

// Replaces the class list only; the mode stays as it was.
FilterType& FilterType::operator=(const ClassTypeArray& types)
{
    m_types = types;
    return *this;
}

std::unique_ptr<Filter> FilterType::Copy() const
{
    return std::make_unique<FilterType>(*this);
}

bool FilterType::DoTest(const Object* o) const
{
    if (o == nullptr)
        return false;
    if (m_types.empty())
        return true;
    for (unsigned type : m_types) {
        // One matching class is enough. IsA is asked here, while FilterExactType compares the
        // object's own class type and nothing else.
        if (o->IsA(type))
            return true;
    }
    return false;
}

// FilterExactType

FilterExactType::FilterExactType(unsigned type, FilterMode mode) : Filter(mode), m_type(type) {}

std::unique_ptr<Filter> FilterExactType::Copy() const
{
    return std::make_unique<FilterExactType>(*this);
}

bool FilterExactType::DoTest(const Object* o) const
{
    return o != nullptr && o->GetClassType() == m_type;
}

// FilterVisible

FilterVisible::FilterVisible(bool topOnly, FilterMode mode) : FilterNodeFlag(nullptr, topOnly, mode) {}

FilterVisible::FilterVisible(const Filter& pre, bool topOnly, FilterMode mode) : FilterNodeFlag(&pre, topOnly, mode) {}

std::unique_ptr<Filter> FilterVisible::Copy() const
{
    return std::make_unique<FilterVisible>(*this);
}

// Follows the same rule as FilterSelection with visibility as the flag: in top-only use, a visible
// object under a visible parent fails, and so does one without a parent. The qualified IsVisible
// call bypasses any override.
bool FilterVisible::IsValidObject(const Object* o) const
{
    if (o == nullptr || !o->TreeNode::IsVisible())
        return false;
    if (IsTopOnly()) {
        const TreeNode* parent = o->TreeNode::GetParent();
        return parent != nullptr && !parent->IsVisible();
    }
    return true;
}

} // namespace Halcyne
