// Decorated 2-D shapes: DecoratedAnnotation holds the outline width, the outline flag, the fill
// colour and the fill flag (the outline colour is the object's colour) and draws nothing;
// RectangleAnnotation is drawn from its two corners, EllipseAnnotation at its position.
#pragma once

#include "datamodel/object/Geometric2d.h"

namespace Halcyne {

template <class C>
class PropertyList;

class DecoratedAnnotation : public Geometric2d {
    HALCYNE_DECLARE_CLASS(DecoratedAnnotation)

public:
    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Line Width": a leading number of 1.0 or more; "Outlined", "Filled": "True" in any case
    // or "1" set, any other text clears; "Fill Color": a colour text, transparency 0.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    float GetLineWidth() const { return m_width; }
    void SetLineWidth(float width) { m_width = width; }
    bool GetIsOutlined() const { return m_outlined; }
    void SetIsOutlined(bool outlined) { m_outlined = outlined; }
    Color GetFillColor() const { return m_fill; }
    void SetFillColor(const Color& fill) { m_fill = fill; }
    bool GetIsFilled() const { return m_filled; }
    void SetIsFilled(bool filled) { m_filled = filled; }

protected:
    // Black fill; width 1.0 and both flags off until loaded.
    DecoratedAnnotation();
    // Width 1.0, not outlined, white fill, not filled.
    explicit DecoratedAnnotation(Object* parent);
    DecoratedAnnotation(const DecoratedAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<DecoratedAnnotation> kProperties;

    float m_width = 1.0f;
    bool m_outlined = false;
    Color m_fill;
    bool m_filled = false;
};

class RectangleAnnotation : public DecoratedAnnotation {
    HALCYNE_DECLARE_CLASS(RectangleAnnotation)

public:
    // The parent itself when it is exactly a RectangleAnnotation, else a new rectangle under
    // it, between two opposite corners; null for a null parent.
    static RectangleAnnotation* Create(Object* parent, const Point2d& first, const Point2d& second, float width,
                                       const Color& outline, bool outlined, const Color& fill, bool filled);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    void GetCorners(Point2d::Array& corners) const { corners = m_corners; }
    // Keeps the first two points, ordered; a shorter list leaves the corners as they were.
    void SetCorners(const Point2d::Array& corners);
    // The first corner becomes the lower-left one, the second the upper-right one.
    void Normalize();

protected:
    RectangleAnnotation();
    explicit RectangleAnnotation(Object* parent);
    RectangleAnnotation(const RectangleAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<RectangleAnnotation> kProperties;

    Point2d::Array m_corners;
};

class EllipseAnnotation : public DecoratedAnnotation {
    HALCYNE_DECLARE_CLASS(EllipseAnnotation)

public:
    // As RectangleAnnotation::Create, with the centre and the two semi-axes.
    static EllipseAnnotation* Create(Object* parent, const Point2d& centre, const Point2d& size, float width,
                                     const Color& outline, bool outlined, const Color& fill, bool filled);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // The semi-axes; never tested, negative ones are drawn as they are.
    Point2d GetSize() const { return m_size; }
    void SetSize(const Point2d& size) { m_size = size; }

protected:
    EllipseAnnotation();
    explicit EllipseAnnotation(Object* parent);
    EllipseAnnotation(const EllipseAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<EllipseAnnotation> kProperties;

    Point2d m_size;
};

} // namespace Halcyne
