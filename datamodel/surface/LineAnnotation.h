// Two-dimensional lines and polylines on the screen plane. Both are drawn from their own
// absolute points (moving the annotation moves only its position) as separate line segments.
#pragma once

#include "datamodel/object/Geometric2d.h"

namespace Halcyne {

template <class C>
class PropertyList;

class LineAnnotation : public Geometric2d {
    HALCYNE_DECLARE_CLASS(LineAnnotation)

public:
    // The parent itself when it is exactly a LineAnnotation, else a new line under it; null
    // for a null parent.
    static LineAnnotation* Create(Object* parent, Point2d start, Point2d end, Color color, float width);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "LineWidth": a leading number, any value.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    void GetPoints(Point2d::Array& points) const { points = m_points; }
    // Keeps the first two points; a shorter list leaves the line as it was.
    void SetPoints(const Point2d::Array& points);
    float GetLineWidth() const { return m_width; }
    void SetLineWidth(float width) { m_width = width; }

protected:
    LineAnnotation();
    explicit LineAnnotation(Object* parent);
    LineAnnotation(const LineAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<LineAnnotation> kProperties;

    Point2d::Array m_points;
    float m_width = 1.0f;
};

class PolylineAnnotation : public Geometric2d {
    HALCYNE_DECLARE_CLASS(PolylineAnnotation)

public:
    // As LineAnnotation::Create, for polylines.
    static PolylineAnnotation* Create(Object* parent, Point2d::Array points, Color color, float width);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    void GetPoints(Point2d::Array& points) const { points = m_points; }
    void SetPoints(const Point2d::Array& points);
    float GetLineWidth() const { return m_width; }
    void SetLineWidth(float width) { m_width = width; }

protected:
    PolylineAnnotation();
    explicit PolylineAnnotation(Object* parent);
    PolylineAnnotation(const PolylineAnnotation& other) = default;

    // Fewer than two points draw nothing.
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<PolylineAnnotation> kProperties;

    Point2d::Array m_points;
    float m_width = 1.0f;
};

} // namespace Halcyne
