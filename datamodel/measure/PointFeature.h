// PointFeature: the typed point of a pharmacophore, a centroid monitor whose type (one of a fixed
// vocabulary, though any text is kept) decides its colour, its annotation and the tolerance
// radius drawn around it. CentroidFeature: the centroid of a group of atoms as a query term.
// Both outlive the objects they watch.
#pragma once

#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/QueryFeature.h"

#include <string>

namespace Halcyne {

template <class C>
class PropertyList;

class PointFeature : public CentroidMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(PointFeature)

public:
    static const Color HydrophobeColor;
    static const Color HydrophobeAromaticColor;
    static const Color HydrophobeAliphaticColor;
    static const Color RingAromaticColor;
    static const Color NegativeColor;
    static const Color PositiveColor;
    static const Color CentroidColor;

    // A free green "Point" at the origin.
    explicit PointFeature(Object* parent);
    // Watches what the centroid monitor keeps of the items; typed by GetBestType.
    PointFeature(Object* parent, const OrdCollection& items);
    PointFeature& operator=(const PointFeature&) = delete;

    // Some atom or point feature, and not one point feature alone.
    static bool CanCreate(const OrdCollection& selection);
    // GetBestType of the selection.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The geometry monitor's data, the type and the position.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    std::string GetAnnotation() const override { return m_type; }

    // A new type also sets its colour; the current type again changes nothing.
    virtual void SetType(const std::string& type);
    virtual std::string GetType() const { return m_type; }
    // 2.2 for the heads of acceptors and donors, else 1.6.
    virtual float GetBlobRadius() const;

    // The type a selection suggests (charges, nitrogen and oxygen kinds, aromatic rings).
    static std::string GetBestType(const OrdCollection& selection);
    // The type a user's text names ("positive ion", "aromatic hydrophobe"), or empty.
    static std::string TypeFromText(const std::string& text);

protected:
    PointFeature() = default;
    PointFeature(const PointFeature& other) = default;

    bool ShouldDeleteMonitor() const override { return false; }
    // The small sphere; nothing where the centre is not finite.
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override { NormalDisplay(list); }

private:
    static const PropertyList<PointFeature> kProperties;

    std::string m_type;
};

class CentroidFeature : public CentroidMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(CentroidFeature)

public:
    CentroidFeature(Object* parent, const OrdCollection& items);
    CentroidFeature& operator=(const CentroidFeature&) = delete;

    // No suggestion: false, and the text stays.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    CentroidFeature() = default;
    CentroidFeature(const CentroidFeature& other) = default;

    bool ShouldDeleteMonitor() const override { return false; }
};

} // namespace Halcyne
