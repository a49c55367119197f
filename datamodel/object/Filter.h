// Filter: answers whether an object qualifies. The kind's raw test is turned round in Exclude
// mode. A filter owns the filters it holds, as copies made with Copy (HeldFilter).
#pragma once

#include <cstdint>
#include <memory>

namespace Halcyne {

class Object;

class Filter {
public:
    enum FilterMode : int32_t { Exclude = 0, Include = 1 };

    explicit Filter(FilterMode mode = Include) : m_mode(mode) {}
    Filter(const Filter&) = default;
    Filter& operator=(const Filter&) = default;
    virtual ~Filter() = default;

    // A new filter of the same kind and contents, owned by the caller.
    virtual std::unique_ptr<Filter> Copy() const = 0;

    // The only way callers ask a filter.
    bool operator()(const Object* object) const { return PostProcess(DoTest(object)); }

    FilterMode GetMode() const { return m_mode; }
    void SetMode(FilterMode mode) { m_mode = mode; }

protected:
    // The raw answer in Include mode, its negation in Exclude mode.
    virtual bool PostProcess(bool raw) const { return m_mode == Include ? raw : !raw; }
    virtual bool DoTest(const Object* object) const = 0;

private:
    FilterMode m_mode;
};

// A filter that another filter holds: owned, possibly empty, and copied with its holder (by
// Copy), so that holders need no copy operations of their own.
class HeldFilter {
public:
    HeldFilter() = default;
    explicit HeldFilter(const Filter& filter) : m_filter(filter.Copy()) {}
    HeldFilter(const HeldFilter& other) : m_filter(other.m_filter ? other.m_filter->Copy() : nullptr) {}
    HeldFilter& operator=(const HeldFilter& other)
    {
        if (this != &other)
            m_filter = other.m_filter ? other.m_filter->Copy() : nullptr;
        return *this;
    }

    explicit operator bool() const { return m_filter != nullptr; }
    const Filter& operator*() const { return *m_filter; }

private:
    std::unique_ptr<Filter> m_filter;
};

} // namespace Halcyne
