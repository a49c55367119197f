// The table behind EnglishText: one entry a line, grouped by the window that shows it.
#include "control/core/EnglishTexts.h"

#include <string_view>
#include <unordered_map>

namespace {

struct EnglishEntry {
    std::string_view key;
    std::string_view text;
};

constexpr EnglishEntry kEnglishEntries[] = {
    {"control.caption", "Viewer"},
    {"style.sheet.caption", "Display Style"},
    {"style.page.atom", "Atoms"},
    {"style.page.label", "Labels"},
    {"style.page.protein", "Protein"},
    {"style.page.nucleic", "DNA/RNA"},
    {"style.page.cell", "Cell"},
    {"style.page.surface", "Surface"},
    {"style.group.color", "Colour"},
    {"style.group.atomStyle", "Atom style"},
    {"style.group.lattice", "Lattice"},
    {"style.group.proteinStyle", "Protein style"},
    {"style.group.backbone", "Backbone"},
    {"style.group.basePairs", "Base pairs"},
    {"style.group.labels", "Labels"},
    {"style.group.font", "Font"},
    {"style.group.surface", "Surface"},
    {"style.color.scheme", "By scheme"},
    {"style.color.custom", "Custom colour"},
    {"style.color.button", "Colour..."},
    {"style.atom.off", "Off"},
    {"style.atom.line", "Line"},
    {"style.atom.stick", "Stick"},
    {"style.atom.ballStick", "Ball and stick"},
    {"style.atom.scaledBallStick", "Scaled ball and stick"},
    {"style.atom.spaceFilling", "Space filling"},
    {"style.atom.polyhedron", "Polyhedron"},
    {"style.atom.bondOrders", "Show bond orders"},
    {"style.atom.stickSize", "Stick size"},
    {"style.atom.ballSize", "Ball size"},
    {"style.atom.cpkScale", "Space-filling scale"},
    {"style.cell.off", "Off"},
    {"style.cell.line", "Line"},
    {"style.cell.stick", "Stick"},
    {"style.cell.radius", "Stick radius"},
    {"style.cell.color", "Colour"},
    {"style.cell.labelAxes", "Label axes"},
    {"style.protein.off", "Off"},
    {"style.protein.caWire", "C-alpha wire"},
    {"style.protein.caStick", "C-alpha stick"},
    {"style.protein.lineRibbon", "Line ribbon"},
    {"style.protein.flatRibbon", "Flat ribbon"},
    {"style.protein.solidRibbon", "Solid ribbon"},
    {"style.protein.tube", "Tube"},
    {"style.protein.schematic", "Schematic"},
    {"style.protein.size", "Display size"},
    {"style.nucleic.off", "Off"},
    {"style.nucleic.arrows", "Arrows"},
    {"style.nucleic.tube", "Tube"},
    {"style.nucleic.ladder", "Ladder"},
    {"style.nucleic.rings", "Rings"},
    {"style.label.off", "Hide"},
    {"style.label.on", "Show"},
    {"style.label.face", "Face"},
    {"style.label.size", "Size"},
    {"style.label.defaultColor", "Default colour"},
    {"style.surface.off", "Off"},
    {"style.surface.solvent", "Solvent accessible"},
    {"style.surface.soft", "Soft"},
    {"style.surface.vdw", "Van der Waals"},
    {"style.surface.probe", "Probe radius"},
    {"style.surface.transparent", "Transparent"},
    {"style.surface.wireMesh", "Wire mesh"},
    {"label.caption", "Add Labels"},
    {"label.class", "Objects"},
    {"label.attribute", "Label with"},
    {"label.customText", "Custom text"},
    {"label.face", "Font"},
    {"label.size", "Size"},
    {"label.color", "Colour..."},
    {"label.ok", "OK"},
    {"label.apply", "Apply"},
    {"label.cancel", "Cancel"},
    {"periodic.caption", "Periodic Table"},
    {"periodic.close", "Close"},
    {"periodic.defaults", "Restore Defaults"},
};

const std::unordered_map<std::string_view, std::string_view>& EnglishTable() {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> byKey;
        for (const auto& entry : kEnglishEntries) byKey.emplace(entry.key, entry.text);
        return byKey;
    }();
    return table;
}

} // namespace

std::string_view EnglishText(std::string_view key) {
    const auto& table = EnglishTable();
    const auto found = table.find(key);
    return found == table.end() ? key : found->second;
}
