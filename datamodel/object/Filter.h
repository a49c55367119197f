// Filter: answers whether an object qualifies. The kind's raw test is turned round in Exclude
// mode. A filter owns the filters it holds, as copies made with Copy.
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

} // namespace Halcyne
