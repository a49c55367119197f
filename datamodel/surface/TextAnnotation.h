// Two-dimensional text: TextStringAnnotation (a text at a position), TextBoxAnnotation (laid
// out in a box of given width) and TextCalloutAnnotation (a text box pointing at a model
// object, its target). A callout watches its target's deletion and is deleted with it; the
// watch is installed by Create, after loading and after a deep copy.
#pragma once

#include "core/Font.h"
#include "datamodel/surface/DecoratedAnnotation.h"

#include <cstdint>
#include <string>

namespace Halcyne {

class Event;
class Geometric;

class TextStringAnnotation : public DecoratedAnnotation {
    HALCYNE_DECLARE_CLASS(TextStringAnnotation)

public:
    // The parent itself when it is exactly a TextStringAnnotation, else a new text under it;
    // null for a null parent.
    static TextStringAnnotation* Create(Object* parent, const std::string& text, const Point2d& position,
                                        const Color& color, float width, bool outlined, const Color& fill, bool filled,
                                        const Font& font);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Font Face": any text; "Font Size": a leading integer above 0 that fits an int.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    Font GetFont() const { return m_font; }
    void SetFont(const Font& font) { m_font = font; }

protected:
    TextStringAnnotation();
    explicit TextStringAnnotation(Object* parent);
    TextStringAnnotation(const TextStringAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;
    // After loading a document of object schema 9 or lower, the font comes from the legacy
    // code and size.
    virtual void PostProcess(bool storing, uint32_t schema);

    // The frame shows while selected or outlined.
    bool ShowsFrame() const { return IsSelected() || GetIsOutlined(); }

private:
    static const PropertyList<TextStringAnnotation> kProperties;

    int32_t m_legacyFontCode = 1;
    int32_t m_legacyFontSize = 12;
    Font m_font = Font::DefaultFont();
};

class TextBoxAnnotation : public TextStringAnnotation {
    HALCYNE_DECLARE_CLASS(TextBoxAnnotation)

public:
    // As TextStringAnnotation::Create, then the box width.
    static TextBoxAnnotation* Create(Object* parent, const std::string& text, const Point2d& position,
                                     const Color& color, float width, bool outlined, const Color& fill, bool filled,
                                     const Font& font, float boxWidth);

    std::string GetCommonName() const override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    float GetBoxWidth() const { return m_boxWidth; }
    // Negative widths and values that are no number become 0.0.
    void SetBoxWidth(float width);

protected:
    TextBoxAnnotation();
    explicit TextBoxAnnotation(Object* parent);
    TextBoxAnnotation(const TextBoxAnnotation& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<TextBoxAnnotation> kProperties;

    float m_boxWidth = 0.0f;
};

class TextCalloutAnnotation : public TextBoxAnnotation {
    HALCYNE_DECLARE_CLASS(TextCalloutAnnotation)

public:
    // The parent itself when it is exactly a TextCalloutAnnotation (its watch moves from the
    // old target to the new one), else a new callout under it. Null, and nothing made or
    // changed, for a null parent or a null target.
    static TextCalloutAnnotation* Create(Object* parent, const std::string& text, const Point2d& position,
                                         const Color& color, float width, bool outlined, const Color& fill,
                                         bool filled, const Font& font, float boxWidth, Geometric* target);

    ~TextCalloutAnnotation() override;

    std::string GetCommonName() const override;
    // Refused (null) unless a running tree copy holds the target too: the copy then points at
    // the target's copy, never at an object of another tree.
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    Geometric* GetTarget() const { return m_target; }

protected:
    TextCalloutAnnotation();
    explicit TextCalloutAnnotation(Object* parent);
    TextCalloutAnnotation(const TextCalloutAnnotation& other);

    void SetTarget(Geometric* target);

    static void AddTargetDeletedEvent(TextCalloutAnnotation* callout, Geometric* target);
    static void RemoveTargetDeletedEvent(TextCalloutAnnotation* callout, Geometric* target);
    // The target's deletion: the callout loses its target and is deleted.
    static void TargetDeleted(Event& event);

    void NormalDisplay(DisplayList3D& list) override;
    // After loading, the loaded target (when it is a Geometric) is watched.
    void PostProcess(bool storing, uint32_t schema) override;

private:
    static const PropertyList<TextCalloutAnnotation> kProperties;

    // The watched target while it still exists, as the node holding the registration.
    TreeNode* WatchedTarget() const;
    void DeleteSelf();

    Geometric* m_target = nullptr;
    uint32_t m_targetOid = 0;
    // The target named by the stream, taken once the whole document is in place.
    uint32_t m_loadedTargetOid = 0;
    bool m_targetPending = false;
};

} // namespace Halcyne
