// DistanceFeature, AngleFeature and DihedralFeature: query terms that ask a distance, an angle
// or a dihedral to lie in a range. Each measures and draws as its monitor; it adds a lower and
// an upper bound, shown and edited together as "Range" and suggested from a selection.
#pragma once

#include "datamodel/measure/AngleMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/QueryFeature.h"

namespace Halcyne {

template <class C>
class PropertyList;

// Bounds further from zero than this (or not finite) are refused by "Range".
inline constexpr float kMaxRangeBound = 1e6f;

class DistanceFeature : public DistanceMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(DistanceFeature)

public:
    // The bounds are stored as given, not ordered.
    DistanceFeature(Object* parent, Geometric* first, Geometric* second, float lower, float upper);
    DistanceFeature(Object* parent, const OrdCollection& selection, float lower, float upper);

    // "d-0.5 - d+0.5" of exactly two points.
    static bool SuggestedValue(const OrdCollection& selection, std::string& text);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The geometry monitor's data, then both bounds as 4-byte floats.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    std::string GetAnnotation() const override { return {}; }

    // Moves the items as the monitor does, then centres the range on the new distance.
    void SetDistance(double distance) override;

    virtual float GetLower() const { return m_lower; }
    virtual void SetLower(float lower) { m_lower = lower; }
    virtual float GetUpper() const { return m_upper; }
    virtual void SetUpper(float upper) { m_upper = upper; }

protected:
    DistanceFeature() = default;
    DistanceFeature(const DistanceFeature& other) = default;

private:
    static const PropertyList<DistanceFeature> kProperties;

    float m_lower = 0;
    float m_upper = 0;
};

class AngleFeature : public AngleMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(AngleFeature)

public:
    AngleFeature(Object* parent, Geometric* first, Geometric* vertex, Geometric* third, float lower, float upper);
    AngleFeature(Object* parent, const OrdCollection& selection, float lower, float upper);
    AngleFeature& operator=(const AngleFeature&) = delete;

    // "a-10 - a+10" of exactly three points.
    static bool SuggestedValue(const OrdCollection& selection, std::string& text);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    std::string GetAnnotation() const override { return {}; }

    virtual float GetLower() const { return m_lower; }
    virtual void SetLower(float lower) { m_lower = lower; }
    virtual float GetUpper() const { return m_upper; }
    virtual void SetUpper(float upper) { m_upper = upper; }

protected:
    AngleFeature() = default;
    AngleFeature(const AngleFeature& other) = default;

private:
    static const PropertyList<AngleFeature> kProperties;

    float m_lower = 0;
    float m_upper = 0;
};

class DihedralFeature : public DihedralMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(DihedralFeature)

public:
    DihedralFeature(Object* parent, const OrdCollection& selection, float lower, float upper);
    DihedralFeature& operator=(const DihedralFeature&) = delete;

    // "t-10 - t+10" of exactly four points.
    static bool SuggestedValue(const OrdCollection& selection, std::string& text);

    std::unique_ptr<Base> ShallowCopy() const override;
    // Stored as "DihedralMonitor Lower" and "DihedralMonitor Upper", as documents carry them.
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    std::string GetAnnotation() const override { return {}; }

    virtual float GetLower() const { return m_lower; }
    virtual void SetLower(float lower) { m_lower = lower; }
    virtual float GetUpper() const { return m_upper; }
    virtual void SetUpper(float upper) { m_upper = upper; }

protected:
    DihedralFeature() = default;
    DihedralFeature(const DihedralFeature& other) = default;

private:
    static const PropertyList<DihedralFeature> kProperties;

    float m_lower = 0;
    float m_upper = 0;
};

} // namespace Halcyne
