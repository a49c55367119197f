// Commands that add 2-D annotations (ellipses, rectangles, lines, polylines and text strings,
// boxes and callouts) to the annotation layer, the Assembly labelled "2-D Annotations" below
// the root, and a screen label (CmdAnnotation) to the root. Shapes keep the selection; text
// commands end with the new annotation as the only selection. CmdEditTextBox and
// CmdEditTextString are placeholders that change nothing.
#pragma once

#include "commands/CommandRuntime.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/Point2d.h"
#include "core/Point3d.h"
#include "datamodel/object/OIV.h"

#include <memory>
#include <string>

namespace Halcyne {
class Assembly;
class Object;
class TreeRoot;
}

// The label of the annotation layer.
extern const std::string kAnnotationAssemblyLabel;

// The first Assembly below top (top excluded, tree order) whose label begins with "2-D
// Annotations", or a new one under top; null for a null top.
Halcyne::Assembly* GetAnnotationAssembly(Halcyne::Object* top);

// What an ellipse or rectangle is drawn with.
struct ShapeStyle2d {
    Halcyne::Color color;
    Halcyne::Color fillColor;
    double lineWidth = 1;
    bool outlined = true;
    bool filled = false;
};

class CmdSproutEllipse : public Halcyne::Command {
public:
    // The ellipse's centre and its two semi-axes.
    CmdSproutEllipse(const Halcyne::Point2d& position, const Halcyne::Point2d& size, const ShapeStyle2d& style)
        : m_position(position), m_size(size), m_style(style) {}
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Ellipse"; }

private:
    void CreateEllipse(Halcyne::Object* parent) const;

    Halcyne::Point2d m_position;
    Halcyne::Point2d m_size;
    ShapeStyle2d m_style;
};

class CmdSproutRectangle : public Halcyne::Command {
public:
    // The rectangle from position to position + size.
    CmdSproutRectangle(const Halcyne::Point2d& position, const Halcyne::Point2d& size, const ShapeStyle2d& style)
        : m_position(position), m_size(size), m_style(style) {}
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Rectangle"; }

private:
    void CreateRectangle(Halcyne::Object* parent) const;

    Halcyne::Point2d m_position;
    Halcyne::Point2d m_size;
    ShapeStyle2d m_style;
};

class CmdSproutLine : public Halcyne::Command {
public:
    CmdSproutLine(const Halcyne::Point2d& start, const Halcyne::Point2d& end, const Halcyne::Color& color,
                  double lineWidth)
        : m_start(start), m_end(end), m_color(color), m_lineWidth(lineWidth) {}
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Line"; }

private:
    void CreateLine(Halcyne::Object* parent) const;

    Halcyne::Point2d m_start;
    Halcyne::Point2d m_end;
    Halcyne::Color m_color;
    double m_lineWidth;
};

class CmdSproutPolyline : public Halcyne::Command {
public:
    CmdSproutPolyline(const Halcyne::Point2d::Array& points, const Halcyne::Color& color, double lineWidth)
        : m_points(points), m_color(color), m_lineWidth(lineWidth) {}
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Polyline"; }

    Halcyne::Point2d::Array& GetPoints() { return m_points; }

private:
    void CreatePolyline(Halcyne::Object* parent) const;

    Halcyne::Point2d::Array m_points;
    Halcyne::Color m_color;
    double m_lineWidth;
};

// What a 2-D text is drawn with.
struct TextStyle2d {
    Halcyne::Font font = Halcyne::Font::DefaultFont();
    Halcyne::Color color{255, 255, 255, 0};
    Halcyne::Color fillColor{0, 0, 255, 0};
    double lineWidth = 1;
    bool filled = false;
    bool outlined = false;
};

class CmdAnnotation : public Halcyne::Command {
public:
    CmdAnnotation(const std::string& label, const Halcyne::Point3d& position) : m_position(position), m_label(label) {}
    // Three reals for the position ((0, 0, 0) when they do not all read), then the label.
    static std::unique_ptr<CmdAnnotation> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Annotation"; }

    const Halcyne::Point3d& GetPosition() const { return m_position; }
    const std::string& GetLabel() const { return m_label; }

private:
    Halcyne::Point3d m_position;
    std::string m_label;
};

class CmdEditTextBox : public Halcyne::Command {
public:
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Edit Text Box"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdEditTextString : public Halcyne::Command {
public:
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Edit Text String"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdSproutTextString : public Halcyne::Command {
public:
    CmdSproutTextString(const std::string& text, const Halcyne::Point2d& position, const TextStyle2d& style)
        : m_text(text), m_position(position), m_style(style) {}
    // "x y text": two finite numbers, then a text that is not empty; null otherwise.
    static std::unique_ptr<CmdSproutTextString> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Text String"; }

    const std::string& GetText() const { return m_text; }
    const Halcyne::Point2d& GetPosition() const { return m_position; }
    const TextStyle2d& GetStyle() const { return m_style; }

private:
    void CreateTextString(Halcyne::Object* parent) const;

    std::string m_text;
    Halcyne::Point2d m_position;
    TextStyle2d m_style;
};

class CmdSproutTextBox : public Halcyne::Command {
public:
    CmdSproutTextBox(const std::string& text, const Halcyne::Point2d& position, const TextStyle2d& style,
                     double boxWidth)
        : m_text(text), m_position(position), m_style(style), m_boxWidth(boxWidth) {}
    // "x y width text": two finite numbers, a whole number above 0 that fits an int, then a
    // text that is not empty; null otherwise.
    static std::unique_ptr<CmdSproutTextBox> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Text Box"; }

    const std::string& GetText() const { return m_text; }
    const Halcyne::Point2d& GetPosition() const { return m_position; }
    const TextStyle2d& GetStyle() const { return m_style; }
    double GetBoxWidth() const { return m_boxWidth; }

private:
    void CreateTextBox(Halcyne::Object* parent) const;

    std::string m_text;
    Halcyne::Point2d m_position;
    TextStyle2d m_style;
    double m_boxWidth;
};

class CmdSproutTextCallout : public Halcyne::Command {
public:
    CmdSproutTextCallout(const Halcyne::OIV& target, const std::string& text, const Halcyne::Point2d& position,
                         const TextStyle2d& style, double boxWidth)
        : m_target(target), m_text(text), m_position(position), m_style(style), m_boxWidth(boxWidth) {}
    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, nothing changed, when the target no longer resolves to a Geometric.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Text Callout"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

private:
    void CreateTextCallout(Halcyne::Object* parent, Halcyne::TreeRoot& root) const;

    Halcyne::OIV m_target;
    std::string m_text;
    Halcyne::Point2d m_position;
    TextStyle2d m_style;
    double m_boxWidth;
};
