// SubUnit: the grouping level of the document tree between a chain (or a molecule) and its
// atoms. It has a free type text, and its position is the centre of what it holds.
#pragma once

#include <string>

#include "datamodel/object/CompactText.h"
#include "datamodel/object/Geometric.h"

namespace Halcyne {

class SubUnit : public Geometric3d {
    HALCYNE_DECLARE_CLASS(SubUnit)

public:
    explicit SubUnit(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Adds no scheme; the size the array already has.
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    // Any non-empty name makes the sub-unit white.
    void SetColorScheme(const std::string& name) override;

    // A sub-unit shows Object's properties only, no position.
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The centre of the placed objects below; the stored position when there are none.
    Point3d GetXYZ() const override;

    std::string GetSubUnitType() const { return m_type.Str(); }
    void SetSubUnitType(const std::string& type) { m_type.Assign(type); }

protected:
    SubUnit();
    SubUnit(const SubUnit& other);

private:
    static const PropertyList<SubUnit> kProperties;

    SubUnit& operator=(const SubUnit&) { return *this; }

    CompactText m_type; // one word: a protein has a residue for every eight atoms
};

}  // namespace Halcyne
