// Display-style, colour, surface, monitor and label members.
#include "control/dispatch/StyleMembers.h"

#include "commands/AtomCellDisplayStyles.h"
#include "commands/ChainDisplayStyles.h"
#include "commands/ColorLabelCommands.h"
#include "commands/DeleteGroupCommands.h"
#include "commands/LabelSurfaceDisplayStyles.h"
#include "commands/MonitorCommands.h"
#include "commands/SurfaceCommands.h"
#include "control/core/VeskControl.h"
#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/surface/Surface.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// Turns the words a script passes into display-style, colour, surface, monitor and label commands
// and runs them through the control. The tables below hold the accepted words, some paired with
// the number a command expects; lookups ignore ASCII case, and a word that is not found gives 1
// before anything is executed. SetDisplayStyle and SetColorScheme choose by object type and then
// call the specific member, so both routes behave alike. Display-style commands first load
// starting values from the document's tree and then receive the requested change, while scheme
// commands skip that loading. A StyleWord is one table row.
struct StyleWord {
    std::string_view word;
    long style;
};

// The numbers are not positions: the last entry jumps from 5 to 9. A new word needs its own
// number, and its place in the list does not matter.
constexpr std::array<StyleWord, 7> kAtomStyles = {{
    {"Off", 0}, {"Line", 1}, {"Stick", 2}, {"Ball and Stick", 3}, {"CPK", 4}, {"Polyhedron", 5},
    {"Scaled Ball and Stick", 9},
}};
// Numbers and positions agree here, but lookups return the stored number, so rows can be reordered
// without changing a style.
constexpr std::array<StyleWord, 8> kProteinStyles = {{
    {"Off", 0}, {"Line Ribbon", 1}, {"Flat Ribbon", 2}, {"Solid Ribbon", 3}, {"CA Stick", 4}, {"Tube", 5},
    {"Schematic", 6}, {"CA Wire", 7},
}};
constexpr std::array<StyleWord, 4> kDnaStyles = {{{"Off", 0}, {"Ladder", 1}, {"Rings", 2}, {"Arrows", 3}}};
constexpr std::array<StyleWord, 4> kSurfaceStyles = {{{"Off", 0}, {"Solvent", 1}, {"Soft", 2}, {"VDW", 3}}};
constexpr std::array<StyleWord, 2> kLabelVisibility = {{{"Off", 0}, {"On", 1}}};
// Faces are looked up with WordOf, so the spelling given here is what reaches the command,
// whatever case the script used.
constexpr std::array<std::string_view, 3> kLabelFaces = {"Helvetica", "Times", "Courier"};
// Sizes are words because SetLabelDisplayStyle has a single text argument. Only these four match;
// "10" is turned down.
constexpr std::array<StyleWord, 4> kLabelSizes = {{{"8", 8}, {"12", 12}, {"16", 16}, {"24", 24}}};

// The scheme lists only decide what is accepted. "Residue", for example, is valid for proteins and
// DNA but not for atoms.
constexpr std::array<std::string_view, 3> kAtomSchemes = {"Element", "Parent Color", "Charge"};
constexpr std::array<std::string_view, 4> kProteinSchemes = {"Residue", "Hydrophobicity", "pKa", "Secondary Type"};
constexpr std::array<std::string_view, 2> kDnaSchemes = {"Residue", "Base Type"};
constexpr std::array<std::string_view, 4> kSurfaceSchemes = {"Parent Color", "Electrostatic Potential",
                                                             "Atom Charge", "Atom Color"};

// Folds A to Z only and leaves other bytes alone, independent of the locale: 'C' is 67, and 67 -
// 65 + 97 gives 99, 'c'.
char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes are compared first, which also keeps std::equal from reading past the end of b. Blanks
// count, so "CPK " does not match "CPK".
bool SameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Fold(x) == Fold(y);
           });
}

// Returns an optional because 0 is a real style ("Off") and could not also mean "not found".
// Callers must test has_value() and not the number.
template <std::size_t N>
std::optional<long> StyleOf(const std::array<StyleWord, N>& table, const std::string& word)
{
    for (const StyleWord& entry : table) {
        if (SameWord(entry.word, word))
            return entry.style;
    }
    return std::nullopt;
}

// Returns the table's own spelling. The view points at a string literal, so it stays valid after
// the caller's word is gone.
template <std::size_t N>
std::optional<std::string_view> WordOf(const std::array<std::string_view, N>& table, const std::string& word)
{
    for (std::string_view entry : table) {
        if (SameWord(entry, word))
            return entry;
    }
    return std::nullopt;
}

// Inverts Execute's answer: non-zero means it ran and becomes SCODE 0, zero becomes 1.
int32_t RunStyleCommand(CqvxVeskCtrl& control, Halcyne::Command& command)
{
    return control.Execute(command, 0, 1) != 0 ? 0 : 1;
}

// A display-style command primed from the document's selection, with the style set.
template <typename Style>
int32_t RunStyle(CqvxVeskCtrl& control, long style)
{
    Style command;
    // The starting values are loaded before SetStyle so that the requested style is set last and
    // stands.
    command.SetInitialValues(control.GetDoc().GetTreeRoot());
    command.SetStyle(style);
    return RunStyleCommand(control, command);
}

// A scheme command without starting values, carrying the caller's spelling.
template <typename Style, std::size_t N>
int32_t RunScheme(CqvxVeskCtrl& control, const std::array<std::string_view, N>& accepted, const std::string& scheme)
{
    // Only membership is tested and the table's spelling is dropped: "residue" passes for a
    // protein and goes on as "residue". A miss returns before a command exists.
    if (!WordOf(accepted, scheme).has_value())
        return 1;
    Style command;
    command.SetScheme(scheme);
    return RunStyleCommand(control, command);
}

} // namespace

int32_t SetDisplayStyle(CqvxVeskCtrl& control, const std::string& objectType, const std::string& style)
{
    // The type is matched like a style word. ("dna", "LADDER") goes to SetDNADisplayStyle, which
    // finds 1 in its table and runs the nucleic acid chain command with it.
    if (SameWord(objectType, "Atom"))
        return SetAtomDisplayStyle(control, style);
    if (SameWord(objectType, "Protein"))
        return SetProteinDisplayStyle(control, style);
    if (SameWord(objectType, "DNA"))
        return SetDNADisplayStyle(control, style);
    if (SameWord(objectType, "Label"))
        return SetLabelDisplayStyle(control, style);
    if (SameWord(objectType, "Surface"))
        return SetSurfaceDisplayStyle(control, style);
    return 1;
}

int32_t SetAtomDisplayStyle(CqvxVeskCtrl& control, const std::string& atomStyle)
{
    const std::optional<long> style = StyleOf(kAtomStyles, atomStyle);
    // "Off" gives an optional holding 0, which still has a value, so the command runs and sets
    // style 0. Only an unknown word ends in 1.
    return style.has_value() ? RunStyle<CmdDisplayStyleAtom>(control, *style) : 1;
}

int32_t SetProteinDisplayStyle(CqvxVeskCtrl& control, const std::string& proteinStyle)
{
    const std::optional<long> style = StyleOf(kProteinStyles, proteinStyle);
    return style.has_value() ? RunStyle<CmdDisplayStyleAminoAcidChain>(control, *style) : 1;
}

int32_t SetDNADisplayStyle(CqvxVeskCtrl& control, const std::string& naStyle)
{
    const std::optional<long> style = StyleOf(kDnaStyles, naStyle);
    return style.has_value() ? RunStyle<CmdDisplayStyleNucleicAcidChain>(control, *style) : 1;
}

int32_t SetLabelDisplayStyle(CqvxVeskCtrl& control, const std::string& labelStyle)
{
    CmdDisplayStyleLabel command;
    // One word changes one label setting: visibility, font face or font size. The three tables
    // share no word, so the order of the tests does not affect the outcome. "times" sets the face
    // "Times", "12" sets the size 12.
    command.SetInitialValues(control.GetDoc().GetTreeRoot());
    if (const std::optional<long> visible = StyleOf(kLabelVisibility, labelStyle))
        command.SetStyle(*visible);
    else if (const std::optional<std::string_view> face = WordOf(kLabelFaces, labelStyle))
        command.SetFontFace(std::string(*face));
    else if (const std::optional<long> size = StyleOf(kLabelSizes, labelStyle))
        command.SetFontSize(*size);
    else
        return 1;
    return RunStyleCommand(control, command);
}

int32_t SetSurfaceDisplayStyle(CqvxVeskCtrl& control, const std::string& surfaceStyle)
{
    CmdDisplayStyleSurface command;
    command.SetInitialValues(control.GetDoc().GetTreeRoot());
    // A surface word is either a style from the table or one of the rendering words below, which
    // leave the style number as loaded and set the two drawing flags.
    if (const std::optional<long> style = StyleOf(kSurfaceStyles, surfaceStyle)) {
        command.SetStyle(*style);
    } else if (SameWord(surfaceStyle, "Transparent")) {
        // Both flags are set in each rendering branch, so a value loaded from the document cannot
        // linger: going from mesh to "Transparent" also turns the mesh off.
        command.SetTransparent(true);
        command.SetWireMesh(false);
    } else if (SameWord(surfaceStyle, "Solid")) {
        command.SetTransparent(false);
        command.SetWireMesh(false);
    } else if (SameWord(surfaceStyle, "Dots") || SameWord(surfaceStyle, "WireMesh")) {
        // "Dots" and "WireMesh" are two words for the same flags.
        command.SetTransparent(false);
        command.SetWireMesh(true);
    } else {
        return 1;
    }
    return RunStyleCommand(control, command);
}

int32_t SetColor(CqvxVeskCtrl& control, uint32_t olecolor)
{
    // No word is looked up here, so 1 can come only from the command failing to run.
    CmdSetColor command{Halcyne::Color(olecolor)};
    return RunStyleCommand(control, command);
}

int32_t SetColorScheme(CqvxVeskCtrl& control, const std::string& objectType, const std::string& scheme)
{
    // There is no branch for labels, so "Label" falls through to 1 as an unknown type does.
    if (SameWord(objectType, "Atom"))
        return SetAtomColorScheme(control, scheme);
    if (SameWord(objectType, "Protein"))
        return SetProteinColorScheme(control, scheme);
    if (SameWord(objectType, "DNA"))
        return SetDNAColorScheme(control, scheme);
    if (SameWord(objectType, "Surface"))
        return SetSurfaceColorScheme(control, scheme);
    return 1;
}

int32_t SetAtomColorScheme(CqvxVeskCtrl& control, const std::string& scheme)
{
    // The command type and the accepted list must belong together; the compiler does not check
    // that pairing, here or in the next three members.
    return RunScheme<CmdDisplayStyleAtom>(control, kAtomSchemes, scheme);
}

int32_t SetProteinColorScheme(CqvxVeskCtrl& control, const std::string& scheme)
{
    return RunScheme<CmdDisplayStyleAminoAcidChain>(control, kProteinSchemes, scheme);
}

int32_t SetDNAColorScheme(CqvxVeskCtrl& control, const std::string& scheme)
{
    return RunScheme<CmdDisplayStyleNucleicAcidChain>(control, kDnaSchemes, scheme);
}

int32_t SetSurfaceColorScheme(CqvxVeskCtrl& control, const std::string& scheme)
{
    return RunScheme<CmdDisplayStyleSurface>(control, kSurfaceSchemes, scheme);
}

int32_t SurfaceCreate(CqvxVeskCtrl& control)
{
    // The style is fixed to Soft; another one is chosen afterwards through SetSurfaceDisplayStyle.
    CmdSurface command(CmdSurface::SurfaceStyle::Soft);
    return RunStyleCommand(control, command);
}

int32_t SurfacesRemove(CqvxVeskCtrl& control)
{
    // The class type tells the delete command what to remove. MonitorsRemove uses the same command
    // with the monitor class.
    CmdDelete command(Halcyne::Surface::classType);
    return RunStyleCommand(control, command);
}

int32_t MonitorCreate(CqvxVeskCtrl& control, const std::string& monitorType)
{
    const Halcyne::ChemDoc* doc = &control.GetDoc();
    // The concrete type depends on the word, so the command is held through its base class and
    // freed on return, after Execute is done with it. The distance, angle and torsion monitors are
    // also given the document, which they do not own.
    std::unique_ptr<Halcyne::Command> command;
    if (SameWord(monitorType, "Distance"))
        command = std::make_unique<CmdDistanceMonitor>(doc);
    else if (SameWord(monitorType, "Angle"))
        command = std::make_unique<CmdAngleMonitor>(doc);
    else if (SameWord(monitorType, "Torsion"))
        command = std::make_unique<CmdTorsionMonitor>(doc);
    else if (SameWord(monitorType, "Chirality"))
        command = std::make_unique<CmdChiralityMonitor>();
    else if (SameWord(monitorType, "HBond"))
        command = std::make_unique<CmdHBondMonitor>(false);
    else if (SameWord(monitorType, "Bump"))
        command = std::make_unique<CmdBumpMonitor>();
    else
        return 1;
    return RunStyleCommand(control, *command);
}

int32_t MonitorsRemove(CqvxVeskCtrl& control)
{
    CmdDelete command(Halcyne::GeometryMonitor::classType);
    return RunStyleCommand(control, command);
}

// Unlike SetLabelDisplayStyle, this takes the face and size as given, without a table: size 10
// goes through here. Both are set on one command, so they take effect in a single run.
int32_t SetLabelSystemFontDisplayStyle(CqvxVeskCtrl& control, const std::string& fontFace, int32_t fontSize)
{
    CmdDisplayStyleLabel command;
    // Loaded first, so that the face and size set below are not overwritten.
    command.SetInitialValues(control.GetDoc().GetTreeRoot());
    command.SetFontFace(fontFace);
    command.SetFontSize(fontSize);
    return RunStyleCommand(control, command);
}
