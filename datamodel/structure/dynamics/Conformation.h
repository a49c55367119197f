// Conformation: an alternative set of coordinates for the atoms under one reference object
// (usually a molecule): per atom a position, an occupancy and an isotropic displacement. Index i
// of the arrays belongs to atom i of the reference's shared ReferenceRecord. Drawing a
// conformation draws the reference's objects at the conformation's positions and puts every
// atom, selection and visibility back; its values reach the reference for good only through
// ApplyConformationToReference. Destroying the reference, a covered atom or a covered bond
// destroys every conformation over the reference.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Object.h"

#include <vector>

namespace Halcyne {

class Atom;
class Bond;
class ReferenceRecord;

class Conformation : public Object {
    HALCYNE_DECLARE_CLASS(Conformation)

public:
    // A child of the reference holding the reference's current values.
    Conformation(Object* reference, bool is2D);
    ~Conformation() override;
    // Only between two conformations over the same reference: the arrays and the flags.
    Conformation& operator=(const Conformation& other);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void Display(DisplayList3D& list) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    Object* GetReference() const;

    // The covered atoms and bonds; 0, null or -1 without a reference.
    int GetAtomCount() const;
    Atom* GetAtom(int index) const;
    int GetAtomIndex(const Atom* atom) const;
    int GetBondCount() const;
    Bond* GetBond(int index) const;
    int GetBondIndex(const Bond* bond) const;

    // Stored values; an index outside the stored values gives (0, 0, 0), 1.0 and 0.0, and
    // setting it changes nothing.
    Point3d GetPosition(int index) const;
    Point3d GetPosition(const Atom* atom) const;
    virtual void SetPosition(const Atom* atom, const Point3d& position);
    virtual void SetPosition(int index, const Point3d& position);
    void GetPositions(Point3d::Array& positions) const;
    double GetOccupancy(int index) const;
    double GetOccupancy(const Atom* atom) const;
    void SetOccupancy(int index, double value);
    void SetOccupancy(const Atom* atom, double value);
    double GetIsotropicDisplacement(int index) const;
    double GetIsotropicDisplacement(const Atom* atom) const;
    void SetIsotropicDisplacement(int index, double value);
    void SetIsotropicDisplacement(const Atom* atom, double value);

    // The reference's atoms' values into this conformation (all three arrays sized to the atom
    // count), and this conformation's values into the atoms (only those it has values for).
    void ApplyReferenceToConformation();
    virtual void ApplyConformationToReference() const;

    // Whether the bond has atoms that turn with it (not a bond to a terminal atom, not in a ring).
    bool IsBondRotatable(int bondIndex) const;
    // Turns the moving side of a rotatable bond by the angle, in this conformation's positions.
    virtual void IncrementBondTorsion(int bondIndex, double degrees);

    virtual void ApplyColor(bool use);
    virtual void ApplyColorScheme(bool use);
    virtual void ApplyDisplayStyle(bool use);
    virtual bool Is2D() const { return m_is2D; }

    // Appends the points that a drawing of this conformation gives as pick dots: every drawn
    // placed object under the reference, atoms at this conformation's positions.
    void AddDrawnPositions(Point3d::Array& points) const;

    // Destroys a conformation whose covered atoms became invalid: through its parent, which
    // owns it; one without a parent belongs to its caller and only loses its reference.
    static void DestroyInvalidated(Conformation* conformation);

protected:
    Conformation();
    Conformation(const Conformation& other);

    void NormalDisplay(DisplayList3D& list) override;
    virtual void DisplayReference(Object* reference, DisplayList3D& list);
    virtual bool ShallowCopyOK() const;
    virtual bool ValidateReference(Object* candidate) const;

private:
    static const PropertyList<Conformation> kProperties;

    Object* GetConformationReference() const { return GetReference(); }
    void SetConformationReference(Object* reference);
    void PostProcess(bool storing, unsigned schema);
    void Detach();

    ReferenceRecord* m_record = nullptr;
    std::vector<float> m_displacements;
    std::vector<float> m_occupancies;
    Point3d::Array m_positions;
    bool m_useColor = false;
    bool m_useColorScheme = false;
    bool m_useDisplayStyle = false;
    bool m_is2D = false;
    Object* m_loadedReference = nullptr; // named by the stream, attached when the record is read
};

} // namespace Halcyne
