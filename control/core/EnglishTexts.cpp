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
    {"options.caption", "Options"},
    {"options.restoreDefaults", "Restore defaults"},
    {"options.range.integer", "Please enter an integer between %1 and %2."},
    {"options.range.number", "Please enter a number between %1 and %2."},
    {"options.parse.integer", "Please enter an integer."},
    {"options.parse.number", "Please enter a number."},
    {"options.allStylesOff", "All display modes cannot be turned off."},
    {"options.page.graphics", "Graphics"},
    {"options.page.stereo", "Stereo"},
    {"options.page.general", "General"},
    {"options.page.lighting", "Lighting"},
    {"options.page.import", "Import"},
    {"options.page.styles", "Display styles"},
    {"options.group.projection", "Projection"},
    {"options.projection.orthographic", "Orthographic"},
    {"options.projection.perspective", "Perspective"},
    {"options.perspectiveAngle", "Perspective angle (degrees):"},
    {"options.group.quality", "Quality"},
    {"options.quality.low", "Low"},
    {"options.quality.medium", "Medium"},
    {"options.quality.high", "High"},
    {"options.quality.ultra", "Ultra high"},
    {"options.depthCue", "Depth cue"},
    {"options.fastRender", "Fast rendering while moving"},
    {"options.lineWidth", "Line width:"},
    {"options.group.background", "Background colour"},
    {"options.group.splitStereo", "Split-screen stereo"},
    {"options.stereo.relaxed", "Relaxed viewing"},
    {"options.stereo.crossed", "Crossed viewing"},
    {"options.stereo.angle", "Angle (degrees):"},
    {"options.group.hardwareStereo", "Hardware stereo"},
    {"options.stereo.separation", "Separation:"},
    {"options.stereo.skew", "Skew:"},
    {"options.group.selectTool", "Selection tool"},
    {"options.select.lasso", "Lasso"},
    {"options.select.box", "Box"},
    {"options.group.rotateTool", "Rotation tool"},
    {"options.rotate.trackBall", "Track ball"},
    {"options.rotate.trackSurface", "Track surface"},
    {"options.tolerance", "Picking tolerance (pixels):"},
    {"options.synchronize", "Synchronise all views"},
    {"options.disableAcceleration", "Disable graphics hardware acceleration"},
    {"options.light1", "Light 1"},
    {"options.light2", "Light 2"},
    {"options.light3", "Light 3"},
    {"options.light4", "Light 4"},
    {"options.lightHint", "Drag a light's arrow to turn it."},
    {"options.group.onImport", "On import"},
    {"options.import.convert2D", "Convert 2-D molecules to 3-D"},
    {"options.import.addHydrogens", "Add hydrogens"},
    {"options.import.unitCell", "Display unit cell"},
    {"options.import.charges", "Use atom charges from the file"},
    {"options.import.animation", "Create an animation from several molecules"},
    {"options.import.secondary", "Use the PDB secondary structure"},
    {"options.import.aromaticity", "Perceive aromaticity"},
    {"options.group.styles", "Display styles used on import"},
    {"options.styles.atom", "Atoms:"},
    {"options.styles.protein", "Proteins:"},
    {"options.styles.dnaRna", "DNA/RNA:"},
    {"options.styles.note", "These defaults do not apply to documents of the viewer's own format."},
    {"light.sphere", "Light directions"},
    {"ultra.caption", "Quality Warning"},
    {"ultra.template", "The existing surfaces will be rendered at ultra quality. This may take some time. Continue?"},
    {"ultra.options", "The surfaces will be drawn at ultra high quality. This may take a long time. Do you want to continue?"},
    {"ultra.dontShow", "Do not show this message again"},
    {"ultra.yes", "Yes"},
    {"ultra.no", "No"},
    {"properties.property", "Property"},
    {"properties.value", "Value"},
    {"properties.apply", "Apply"},
    {"properties.close", "Close"},
    {"properties.point.caption", "3-D Point"},
    {"about.caption", "About Viewer"},
    {"about.version", "Zandoria Viewer Vesk Control 5.0"},
    {"about.notice", "Copyright (C) Quorvane. All rights reserved."},
    {"about.notice2", "This program is protected by copyright law and international treaties."},
    {"about.credits.caption", "Credits"},
    {"about.credits.text", "Made by the Halcyne developers:\nthe control, the renderer, the formats and the chemistry."},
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
