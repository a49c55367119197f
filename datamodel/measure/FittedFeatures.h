// LineFeature, PlaneFeature and NormalFeature: the query terms for a best-fit line, a best-fit
// plane and a plane normal. Each is its monitor with the query-term interface; it measures,
// draws, copies and stores exactly as the monitor does.
#pragma once

#include "datamodel/measure/LineMonitor.h"
#include "datamodel/measure/NormalMonitor.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/measure/QueryFeature.h"

namespace Halcyne {

class LineFeature : public LineMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(LineFeature)

public:
    LineFeature(Object* parent, const OrdCollection& items);
    LineFeature& operator=(const LineFeature&) = delete;

    // As the line monitor answers.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    LineFeature() = default;
    LineFeature(const LineFeature& other) = default;
};

class PlaneFeature : public PlaneMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(PlaneFeature)

public:
    PlaneFeature(Object* parent, const OrdCollection& selection);
    PlaneFeature(Object* parent, Object* first, Object* second);
    PlaneFeature& operator=(const PlaneFeature&) = delete;

    // As the plane monitor answers.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    PlaneFeature() = default;
    PlaneFeature(const PlaneFeature& other) = default;
};

class NormalFeature : public NormalMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(NormalFeature)

public:
    // Labelled "PointNormal".
    NormalFeature(Object* parent, const OrdCollection& selection);
    NormalFeature& operator=(const NormalFeature&) = delete;

    // Always true; the text stays.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    NormalFeature() = default;
    NormalFeature(const NormalFeature& other) = default;
};

} // namespace Halcyne
