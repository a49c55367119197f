// Chain: the common base of the biopolymer chains, and the container of residues that are
// neither amino acids nor nucleotides. Holds the process-wide display quality of chain drawing.
#pragma once

#include "datamodel/object/Geometric.h"

namespace Halcyne {

class Chain : public Geometric3d {
    HALCYNE_DECLARE_CLASS(Chain)

public:
    explicit Chain(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;

    virtual bool GetSecondaryStructureDefined() const { return m_secondaryStructureDefined; }

    // 0 to 3: low, medium, high and ultra; stored unchecked, read at the next drawing.
    static void SetDisplayQuality(int quality) { m_displayQuality = quality; }
    static int GetDisplayQuality() { return m_displayQuality; }

protected:
    Chain();
    // A copy starts with its secondary structure undefined.
    Chain(const Chain& other);

    virtual void SetSecondaryStructureDefined(bool defined) { m_secondaryStructureDefined = defined; }

private:
    Chain& operator=(const Chain&) { return *this; }

    bool m_secondaryStructureDefined = false;

    static inline int m_displayQuality = 1;
};

}  // namespace Halcyne
