// Three-dimensional labels: Annotation (a text at a model position, child of the object it
// labels), AnnotationProperty (shows one named property of its target and refreshes it at each
// draw, optionally following the target) and ScreenAnnotation (a text placed on the screen).
// Labels register no callbacks: being children, they move and go with their target.
#pragma once

#include "core/Font.h"
#include "datamodel/object/Geometric.h"

#include <cstdint>
#include <string>

namespace Halcyne {

template <class C>
class PropertyList;

class Annotation : public Geometric3d {
    HALCYNE_DECLARE_CLASS(Annotation)

public:
    // The target's label (made under it in the default font when it has none) with the text,
    // colour and position; the target itself when it is exactly an Annotation. Null for null.
    static Annotation* Create(Geometric* target, const std::string& text);
    static Annotation* Create(Geometric* target, const std::string& text, const Color& color);
    static Annotation* Create(Geometric* target, const std::string& text, const Color& color, const Point3d& position);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // The parent's colour; a label without parent keeps its own.
    void SetDefaultColor() override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Font Face": any text; "Font Size": a leading integer above 0 that fits an int.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    Font GetFont() const { return m_font; }
    void SetFont(const Font& font) { m_font = font; }

protected:
    Annotation();
    explicit Annotation(Object* parent);
    Annotation(const Annotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;
    // Documents of object schema 9 and lower keep the font as a legacy code and size.
    virtual void PostProcess(bool storing, uint32_t schema);
    // The label's text primitive at its position.
    void AddText(DisplayList3D& list, double zOffset, bool isAnnotation) const;

private:
    static const PropertyList<Annotation> kProperties;

    // The face of a legacy font code, or null for an unknown code (the default font then).
    static const char* LegacyFace(int32_t code);

    int32_t m_legacyFontCode = 1;
    int32_t m_legacyFontSize = 12;
    Font m_font = Font::DefaultFont();
};

class AnnotationProperty : public Annotation {
    HALCYNE_DECLARE_CLASS(AnnotationProperty)

public:
    // The target's property label (the target itself when it is exactly one), made when the
    // property has a value or force is set; with no value and no force the label found is
    // deleted and null returned. Null for a null target.
    static AnnotationProperty* Create(Geometric* target, const std::string& property, bool force);
    static AnnotationProperty* Create(Geometric* target, const std::string& property, const Color& color, bool force);
    static AnnotationProperty* Create(Geometric* target, const std::string& property, const Color& color,
                                      const Point3d& position, bool force);

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Movable": "true"/"1" stops following the target, "false"/"0" follows it.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    virtual void SetUpdatePosition(bool update) { m_updatePosition = update; }
    virtual bool GetUpdatePosition() const { return m_updatePosition; }
    const std::string& GetPropertyName() const { return m_propertyName; }

protected:
    AnnotationProperty() = default;
    explicit AnnotationProperty(Object* parent) : Annotation(parent) {}
    AnnotationProperty(const AnnotationProperty& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<AnnotationProperty> kProperties;

    std::string m_propertyName;
    bool m_updatePosition = true;
};

class ScreenAnnotation : public Annotation {
    HALCYNE_DECLARE_CLASS(ScreenAnnotation)

public:
    // A new screen label under the parent in its colour and the default font; null for null.
    static ScreenAnnotation* Create(Object* parent, const std::string& text, const Point3d& position);

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Old labels (object graphs below schema 5) keep a model position.
    bool GetIsOldAnnotation() const { return m_oldAnnotation; }

protected:
    ScreenAnnotation() = default;
    explicit ScreenAnnotation(Object* parent) : Annotation(parent) {}
    ScreenAnnotation(const ScreenAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<ScreenAnnotation> kProperties;

    bool m_oldAnnotation = false;
};

} // namespace Halcyne
