// The 2-D shape and text annotation commands and the screen-label command.
#include "commands/AnnotationCommands.h"

#include "commands/TextFormWords.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Assembly.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/DecoratedAnnotation.h"
#include "datamodel/surface/LineAnnotation.h"
#include "datamodel/surface/TextAnnotation.h"

#include <cctype>
#include <climits>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::Point2d;
using Halcyne::TreeRoot;

const std::string kAnnotationAssemblyLabel = "2-D Annotations";

namespace {

TreeRoot* AnnotationCmdRoot(const ChemDoc* doc)
{
    // Turns a null document into a null root, so each command needs one test for both.
    return doc != nullptr ? doc->GetTreeRoot() : nullptr;
}

// The two leading words of a text form as finite numbers; false when either does not read.
bool AnnotationCmdReadXY(std::string& rest, Point2d& position)
{
    double x = 0, y = 0;
    // The || runs left to right, so x is taken from the text before y. Both words must read before
    // position is written; on failure the caller's value is unchanged, but rest may already have
    // lost words.
    if (!Halcyne::textform::ReadReal(Halcyne::textform::NextWord(rest), x) ||
        !Halcyne::textform::ReadReal(Halcyne::textform::NextWord(rest), y))
        return false;
    position = Point2d(x, y);
    return true;
}

// The leading integer of a word as atoi reads it (blanks, a sign, digits); false when there
// are no digits or the value does not fit an int.
bool AnnotationCmdLeadingInt(const std::string& word, int& value)
{
    std::size_t i = 0;
    // The cast matters for characters above 127: where char is signed they would be negative,
    // which isspace and isdigit do not accept.
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i])) != 0)
        ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    // Remembers where the digits begin, so that a bare sign or an empty word can be told from a
    // real 0.
    const std::size_t digits = i;
    long long magnitude = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])) != 0; ++i) {
        // The loop stops at the first character that is not a digit, so "150px" reads as 150.
        // Checking the bound after every digit keeps the product far inside long long, however
        // long the word is.
        magnitude = magnitude * 10 + (word[i] - '0');
        // One more than INT_MAX is let through because INT_MIN has that magnitude: "-2147483648"
        // is valid.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (i == digits)
        return false;
    const long long v = negative ? -magnitude : magnitude;
    // Catches the same magnitude without a minus sign: 2147483648 passes the loop but does not fit
    // an int.
    if (v > INT_MAX || v < INT_MIN)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// Finds the annotation layer below top or adds one, so a call can change the tree. The result is
// null only when top is null.
Halcyne::Assembly* GetAnnotationAssembly(Object* top)
{
    if (top == nullptr)
        return nullptr;
    Halcyne::DescendentIterator it(top, Halcyne::Assembly::classType, false);
    while (Object* o = it.GetNext()) {
        // Compares just the leading characters, so "2-D Annotations 2" counts as the layer too. A
        // shorter label simply compares unequal. The first match in the iterator's order wins.
        if (o->GetLabel().compare(0, kAnnotationAssemblyLabel.size(), kAnnotationAssemblyLabel) == 0)
            return static_cast<Halcyne::Assembly*>(o);
    }
    auto* layer = new Halcyne::Assembly(top); // top's tree owns it
    // This label is how the next call finds the layer again; without it every command would add
    // another one.
    layer->SetLabel(kAnnotationAssemblyLabel);
    return layer;
}

// Shapes

std::unique_ptr<Command> CmdSproutEllipse::Copy() const
{
    // Copying through the concrete type keeps all the command's settings behind the base pointer.
    return std::make_unique<CmdSproutEllipse>(*this);
}

void CmdSproutEllipse::CreateEllipse(Object* parent) const
{
    Halcyne::EllipseAnnotation::Create(parent, m_position, m_size, static_cast<float>(m_style.lineWidth),
                                       m_style.color, m_style.outlined, m_style.fillColor, m_style.filled);
}

bool CmdSproutEllipse::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    // The layer is looked up only when there is a root, and it is made here if the document has
    // none yet. The shape commands leave the selection alone, unlike the text commands below.
    Halcyne::Assembly* layer = root != nullptr ? GetAnnotationAssembly(root) : nullptr;
    if (layer == nullptr)
        return false;
    CreateEllipse(layer);
    return true;
}

std::unique_ptr<Command> CmdSproutRectangle::Copy() const
{
    return std::make_unique<CmdSproutRectangle>(*this);
}

void CmdSproutRectangle::CreateRectangle(Object* parent) const
{
    // Create takes two opposite corners here, whereas the ellipse passes its size as it is.
    // Position (1, 2) with size (3, 4) gives the far corner (4, 6).
    const Point2d far(m_position.GetX() + m_size.GetX(), m_position.GetY() + m_size.GetY());
    Halcyne::RectangleAnnotation::Create(parent, m_position, far, static_cast<float>(m_style.lineWidth),
                                         m_style.color, m_style.outlined, m_style.fillColor, m_style.filled);
}

bool CmdSproutRectangle::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    Halcyne::Assembly* layer = root != nullptr ? GetAnnotationAssembly(root) : nullptr;
    if (layer == nullptr)
        return false;
    CreateRectangle(layer);
    return true;
}

std::unique_ptr<Command> CmdSproutLine::Copy() const
{
    return std::make_unique<CmdSproutLine>(*this);
}

void CmdSproutLine::CreateLine(Object* parent) const
{
    // The color comes before the width in this call; the ellipse and rectangle take the width
    // first.
    Halcyne::LineAnnotation::Create(parent, m_start, m_end, m_color, static_cast<float>(m_lineWidth));
}

bool CmdSproutLine::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    Halcyne::Assembly* layer = root != nullptr ? GetAnnotationAssembly(root) : nullptr;
    if (layer == nullptr)
        return false;
    CreateLine(layer);
    return true;
}

std::unique_ptr<Command> CmdSproutPolyline::Copy() const
{
    return std::make_unique<CmdSproutPolyline>(*this);
}

void CmdSproutPolyline::CreatePolyline(Object* parent) const
{
    Halcyne::PolylineAnnotation::Create(parent, m_points, m_color, static_cast<float>(m_lineWidth));
}

bool CmdSproutPolyline::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    Halcyne::Assembly* layer = root != nullptr ? GetAnnotationAssembly(root) : nullptr;
    if (layer == nullptr)
        return false;
    CreatePolyline(layer);
    return true;
}

// CmdAnnotation

std::unique_ptr<CmdAnnotation> CmdAnnotation::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    double xyz[3] = {0, 0, 0};
    bool all = true;
    // Each word is read before all is tested, so three words always leave the text even when an
    // early one fails. With the operands swapped, the && would skip the later reads and leave
    // those words in the label.
    for (double& v : xyz)
        all = Halcyne::textform::ReadReal(Halcyne::textform::NextWord(rest), v) && all;
    // One unreadable number discards the other two: "1 x 3 Note" puts the label at the origin, not
    // at (1, 0, 3). Unlike the text forms further down, this one never refuses its input.
    const Halcyne::Point3d position = all ? Halcyne::Point3d(xyz[0], xyz[1], xyz[2]) : Halcyne::Point3d(0, 0, 0);
    return std::make_unique<CmdAnnotation>(rest, position);
}

std::unique_ptr<Command> CmdAnnotation::Copy() const
{
    return std::make_unique<CmdAnnotation>(*this);
}

bool CmdAnnotation::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    if (root == nullptr)
        return false;
    // The label goes directly under the root and not into the 2-D annotation layer.
    Halcyne::ScreenAnnotation* label = Halcyne::ScreenAnnotation::Create(root, m_label, m_position);
    if (label == nullptr)
        return false;
    // The old selection is dropped only once the label exists, so a failure leaves it intact. The
    // clearing must come before the select, because the new label already hangs under this root.
    root->UnSelect(true);
    label->Select(false);
    return true;
}

// Placeholders

std::unique_ptr<Command> CmdEditTextBox::Copy() const
{
    return std::make_unique<CmdEditTextBox>(*this);
}

bool CmdEditTextBox::Do(ChemDoc* doc)
{
    return AnnotationCmdRoot(doc) != nullptr;
}

bool CmdEditTextBox::IsSuitable(const ChemDoc* doc) const
{
    return AnnotationCmdRoot(doc) != nullptr;
}

std::unique_ptr<Command> CmdEditTextString::Copy() const
{
    return std::make_unique<CmdEditTextString>(*this);
}

bool CmdEditTextString::Do(ChemDoc* doc)
{
    return AnnotationCmdRoot(doc) != nullptr;
}

bool CmdEditTextString::IsSuitable(const ChemDoc* doc) const
{
    return AnnotationCmdRoot(doc) != nullptr;
}

// Texts

std::unique_ptr<CmdSproutTextString> CmdSproutTextString::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    Point2d position;
    // The form is "x y text", as in "10 20 Note". The emptiness test must come second, since only
    // then are the coordinates gone from rest and what remains is the text itself.
    if (!AnnotationCmdReadXY(rest, position) || rest.empty())
        return nullptr;
    return std::make_unique<CmdSproutTextString>(rest, position, TextStyle2d{});
}

std::unique_ptr<Command> CmdSproutTextString::Copy() const
{
    return std::make_unique<CmdSproutTextString>(*this);
}

void CmdSproutTextString::CreateTextString(Object* parent) const
{
    Halcyne::TextStringAnnotation* text = Halcyne::TextStringAnnotation::Create(
        parent, m_text, m_position, m_style.color, static_cast<float>(m_style.lineWidth), m_style.outlined,
        m_style.fillColor, m_style.filled, m_style.font);
    if (text != nullptr)
        text->Select(false);
}

bool CmdSproutTextString::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    Halcyne::Assembly* layer = root != nullptr ? GetAnnotationAssembly(root) : nullptr;
    if (layer == nullptr)
        return false;
    // Done before the text is made, because CreateTextString selects the new text and a later
    // clearing would undo that.
    root->UnSelect(true);
    CreateTextString(layer);
    return true;
}

std::unique_ptr<CmdSproutTextBox> CmdSproutTextBox::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    Point2d position;
    int width = 0;
    // The form is "x y width text", as in "10 20 150 Note". Words are taken in that order, and
    // rest is tested last, when only the text is left. A width of zero or less is refused.
    if (!AnnotationCmdReadXY(rest, position) || !AnnotationCmdLeadingInt(Halcyne::textform::NextWord(rest), width) ||
        width <= 0 || rest.empty())
        return nullptr;
    TextStyle2d style;
    // Only the outline is set here; the other settings keep their TextStyle2d defaults.
    style.outlined = true;
    return std::make_unique<CmdSproutTextBox>(rest, position, style, width);
}

std::unique_ptr<Command> CmdSproutTextBox::Copy() const
{
    return std::make_unique<CmdSproutTextBox>(*this);
}

void CmdSproutTextBox::CreateTextBox(Object* parent) const
{
    Halcyne::TextBoxAnnotation* box = Halcyne::TextBoxAnnotation::Create(
        parent, m_text, m_position, m_style.color, static_cast<float>(m_style.lineWidth), m_style.outlined,
        m_style.fillColor, m_style.filled, m_style.font, static_cast<float>(m_boxWidth));
    if (box != nullptr)
        box->Select(false);
}

bool CmdSproutTextBox::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    Halcyne::Assembly* layer = root != nullptr ? GetAnnotationAssembly(root) : nullptr;
    if (layer == nullptr)
        return false;
    // As with the text string, the clearing precedes the creation, which selects the new box
    // itself.
    root->UnSelect(true);
    CreateTextBox(layer);
    return true;
}

std::unique_ptr<Command> CmdSproutTextCallout::Copy() const
{
    return std::make_unique<CmdSproutTextCallout>(*this);
}

bool CmdSproutTextCallout::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = AnnotationCmdRoot(doc);
    // Asks only whether the tree holds some Geometric, not whether this command's own target is
    // still there; Do checks that and can still return false.
    return root != nullptr && root->HasDescendent(Halcyne::Geometric::classType);
}

void CmdSproutTextCallout::CreateTextCallout(Object* parent, TreeRoot& root) const
{
    // The target is looked up anew in the given tree instead of being kept as a pointer. Asking
    // for the Geometric class type is what justifies the static_cast. If the lookup finds nothing,
    // null is handed on to Create; Do rules that out beforehand.
    auto* target = static_cast<Halcyne::Geometric*>(m_target.GetObject(root, Halcyne::Geometric::classType));
    Halcyne::TextCalloutAnnotation* callout = Halcyne::TextCalloutAnnotation::Create(
        parent, m_text, m_position, m_style.color, static_cast<float>(m_style.lineWidth), m_style.outlined,
        m_style.fillColor, m_style.filled, m_style.font, static_cast<float>(m_boxWidth), target);
    if (callout != nullptr)
        callout->Select(false);
}

bool CmdSproutTextCallout::Do(ChemDoc* doc)
{
    TreeRoot* root = AnnotationCmdRoot(doc);
    // The target first: a target gone changes nothing, not even the selection or the layer.
    if (root == nullptr || m_target.GetObject(*root, Halcyne::Geometric::classType) == nullptr)
        return false;
    Halcyne::Assembly* layer = GetAnnotationAssembly(root);
    if (layer == nullptr)
        return false;
    root->UnSelect(true);
    CreateTextCallout(layer, *root);
    return true;
}
