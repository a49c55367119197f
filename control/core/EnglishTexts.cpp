// The table behind EnglishText: one entry a line, grouped by the window that shows it.
#include "control/core/EnglishTexts.h"

#include <string_view>
#include <unordered_map>

namespace {

// Turns text keys into the English wording shown on screen. The entries sit in a constant array
// that is easy to edit; the first lookup builds a hash map from it, and later lookups share that
// map. Both hold views of string literals, so no text is copied, and a key that is not found comes
// back as its own text.
struct EnglishEntry {
    std::string_view key;
    std::string_view text;
};

// Keys must match the callers' spelling exactly, since the lookup compares them whole and
// case-sensitively. An & marks the letter after it as the menu mnemonic, so "Cu&t" is reached with
// T. The %s in files.replace is returned as it stands; the caller has to fill it in.
constexpr EnglishEntry kEnglishEntries[] = {
    {"control.caption", "Viewer"},
    {"menu.file", "&File"},
    {"menu.file.import", "&Import..."},
    {"menu.file.saveAs", "Save &As..."},
    {"menu.file.launch", "Open in the &Professional Viewer"},
    {"menu.edit", "&Edit"},
    {"menu.edit.cut", "Cu&t"},
    {"menu.edit.copy", "&Copy"},
    {"menu.edit.paste", "&Paste"},
    {"menu.edit.delete", "&Delete"},
    {"menu.edit.selectAll", "Select &All"},
    {"menu.edit.undo", "&Undo"},
    {"menu.edit.redo", "&Redo"},
    {"menu.mouse", "&Mouse"},
    {"menu.mouse.select", "&Select"},
    {"menu.mouse.rotate", "&Rotate"},
    {"menu.mouse.translate", "&Translate"},
    {"menu.mouse.zoom", "&Zoom"},
    {"menu.mouse.torsion", "T&orsion"},
    {"menu.displayMode", "Display &Mode"},
    {"menu.displayMode.atomsOff", "Atoms &Off"},
    {"menu.displayMode.line", "&Line"},
    {"menu.displayMode.stick", "&Stick"},
    {"menu.displayMode.ballAndStick", "&Ball and Stick"},
    {"menu.displayMode.scaledBallAndStick", "Scaled Ball and Stic&k"},
    {"menu.displayMode.cpk", "&CPK"},
    {"menu.displayMode.polyhedron", "&Polyhedron"},
    {"menu.displayMode.proteinsOff", "Proteins O&ff"},
    {"menu.displayMode.cAlphaWire", "C-alpha &Wire"},
    {"menu.displayMode.cAlphaStick", "C-alpha S&tick"},
    {"menu.displayMode.lineRibbon", "Line &Ribbon"},
    {"menu.displayMode.flatRibbon", "Fl&at Ribbon"},
    {"menu.displayMode.tubeRibbon", "T&ube Ribbon"},
    {"menu.displayMode.tube", "Tub&e"},
    {"menu.displayMode.schematic", "Sc&hematic"},
    {"menu.displayMode.nucleicOff", "DNA/RNA Off"},
    {"menu.displayMode.ladder", "La&dder"},
    {"menu.displayMode.rings", "R&ings"},
    {"menu.displayMode.arrows", "Arro&ws"},
    {"menu.displayStyle", "Display &Style..."},
    {"menu.stereo", "Split-Screen S&tereo"},
    {"menu.fitToView", "&Fit to View"},
    {"menu.spin", "S&pin"},
    {"menu.tools", "&Tools"},
    {"menu.tools.hydrogens", "&Hydrogens"},
    {"menu.tools.hydrogens.add", "&Add"},
    {"menu.tools.hydrogens.remove", "&Remove"},
    {"menu.tools.labels", "&Labels"},
    {"menu.tools.labels.add", "&Add..."},
    {"menu.tools.labels.remove", "&Remove"},
    {"menu.tools.monitors", "&Monitors"},
    {"menu.tools.monitors.distance", "&Distance"},
    {"menu.tools.monitors.angle", "&Angle"},
    {"menu.tools.monitors.dihedral", "D&ihedral"},
    {"menu.tools.monitors.chirality", "&Chirality"},
    {"menu.tools.monitors.hBond", "&H-Bond"},
    {"menu.tools.monitors.bump", "&Bump"},
    {"menu.tools.monitors.remove", "&Remove Monitors"},
    {"menu.tools.surface", "&Surface"},
    {"menu.tools.surface.create", "&Create"},
    {"menu.tools.surface.remove", "&Remove"},
    {"menu.options", "&Options"},
    {"menu.options.low", "&Low Quality"},
    {"menu.options.medium", "&Medium Quality"},
    {"menu.options.high", "&High Quality"},
    {"menu.options.ultra", "&Ultra Quality"},
    {"menu.options.depthCue", "&Depth Cue"},
    {"menu.options.fastRender", "&Fast Render"},
    {"menu.options.more", "M&ore Options..."},
    {"menu.properties", "P&roperties..."},
    {"menu.about", "&About..."},
    {"files.replace", "%s already exists.\nDo you want to replace it?"},
};

// The map is a function-local static: it is built once, on the first call, even when several
// threads arrive together, and is constant afterwards, so lookups need no lock.
const std::unordered_map<std::string_view, std::string_view>& EnglishTable() {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> byKey;
        // emplace leaves an existing key alone, so if a key were listed twice the earlier entry
        // would win without any message.
        for (const auto& entry : kEnglishEntries) byKey.emplace(entry.key, entry.text);
        return byKey;
    }();
    return table;
}

} // namespace

std::string_view EnglishText(std::string_view key) {
    const auto& table = EnglishTable();
    const auto found = table.find(key);
    // "menu.mouse.rotate" gives "&Rotate", while an unlisted "menu.mouse.other" gives
    // "menu.mouse.other". In that second case the view points into the caller's own characters, so
    // it must not outlive them; a found text lasts as long as the program.
    return found == table.end() ? key : found->second;
}
