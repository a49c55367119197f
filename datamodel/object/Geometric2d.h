// Geometric2d: an Object with one 2-D position in screen space (the 2-D annotations).
#pragma once

#include "core/Point2d.h"
#include "datamodel/object/Object.h"

namespace Halcyne {

class Geometric2d : public EventMaskLevel<Geometric2d, Object> {
    HALCYNE_DECLARE_CLASS(Geometric2d)

public:
    // Code of Geometric2d's class type: the object moved.
    static constexpr unsigned short Moved = 1;

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    virtual Point2d GetXY() const { return m_position; }
    // Stores the position and raises Moved.
    virtual void SetXY(const Point2d& position);
    // Translates by the first point; the second is not used.
    virtual void Translate(const Point2d& offset, const Point2d& unused);
    // Moves without raising an event.
    virtual void Translate(const Point2d& offset);
    virtual Point2d CalculateCenter() const;
    virtual void CalculateExtents(Point2d& upper, Point2d& lower) const;

protected:
    Geometric2d();
    explicit Geometric2d(Object* parent);
    Geometric2d(const Geometric2d& other);

private:
    static const PropertyList<Geometric2d> kProperties;

    Point2d m_position;
};

} // namespace Halcyne
