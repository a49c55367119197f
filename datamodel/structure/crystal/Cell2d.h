// Cell2d: the periodic cell of a surface or slab: two cell vectors of lengths u and v at an
// angle theta in the xy plane, periodic in two dimensions, with the surface normal as its third
// axis. Symmetry, clipping, the tests and the image atoms are the cell base's.
#pragma once

#include "datamodel/structure/crystal/Cell.h"

namespace Halcyne {

class Cell2d : public Cell {
    HALCYNE_DECLARE_CLASS(Cell2d)

public:
    Cell2d();
    explicit Cell2d(Object* parent);
    ~Cell2d() override;
    Cell2d& operator=(const Cell2d&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    int GetDimensionality() const override { return 2; }
    // Cell2d copies through its own overload.
    void CopyStaticData(const Cell&) override {}

    // False for 14 and above; 0 means the default (3).
    virtual bool SetOrientation(int orientation);
    virtual int GetOrientation(bool resolve) const;
    virtual bool SetGeometry(const float lengths[2], float theta);
    virtual bool SetGeometry(const double lengths[2], double theta);
    virtual bool SetGeometry(double u, double v, double theta);
    virtual void GetGeometry(double lengths[2], double* theta) const;
    // Both lengths at least the float epsilon, else nothing changes.
    virtual bool SetLengths(double u, double v);
    virtual void GetLengths(double* u, double* v) const;
    virtual bool SetU(double u);
    virtual double GetU() const { return m_u; }
    virtual bool SetV(double v);
    virtual double GetV() const { return m_v; }
    // Strictly between the float epsilon and 180 minus it; the matrices are not recomputed.
    virtual bool SetTheta(double theta);
    virtual double GetTheta() const { return m_theta; }
    virtual void CopyStaticData(const Cell2d& other);

protected:
    Cell2d(const Cell2d& other);

private:
    static const PropertyList<Cell2d> kProperties;

    void MakeTransforms();
    // One length of SetU or SetV.
    bool SetOneLength(double& slot, double value);
    // A loaded geometry that the setters would refuse gives way to the defaults.
    void ValidateLoadedGeometry();

    double m_u = 10.0;
    double m_v = 10.0;
    double m_theta = 90.0;
};

} // namespace Halcyne
