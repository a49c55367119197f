// What the point-group window shows and reads, without the window: its texts in English and
// Chinese, the preset items of its boxes, the reading of the tolerance and order boxes, and
// the result and failure messages.
#pragma once

#include "host/engine/PointGroupAnalysis.h"

#include <array>
#include <string>
#include <string_view>

namespace PointGroup {

enum class PointGroupDialogText {
    Caption,            // "Point Group"
    ToleranceLabel,     // "Tolerance: "
    MaxOrderLabel,      // "Maximum rotation order: "
    AnalyseButton,      // "Analyse"
    ListsButton,        // "Lists"
    ReturnButton,       // "Return"
    AdjustButton,       // "Adjust"
    AdjustGroup,        // "Adjust Molecule Orientation"
    PrincipalAxisMode,  // "Rotate principal axis to:"
    CustomMode,         // "Custom: (to move axis t1 to coincide with axis t2)"
    Axis1Label,         // "Orientation of the axis to be moved (axis 1):"
    Axis2Label,         // "Orientation of the target axis (axis 2):"
    XLabel,             // "x="
    YLabel,             // "y="
    ZLabel,             // "z="
    Analysing,          // "Analysing, please wait..."
    NoRotationAxis,     // "The molecule has no rotation axis."
};

std::string PointGroupDialogString(PointGroupDialogText text, bool chinese);

struct TolerancePreset {
    const char* english;
    const char* chinese;
    double value;
};
inline constexpr std::array<TolerancePreset, 5> kTolerancePresets = {{
    {"Very tight (0.0001)", "很严格 (0.0001)", 0.0001},
    {"Tight (0.001)", "严格 (0.001)", 0.001},
    {"Default (0.01)", "默认 (0.01)", 0.01},
    {"Loose (0.1)", "宽松 (0.1)", 0.1},
    {"Very loose (0.3)", "很宽松 (0.3)", 0.3},
}};
inline constexpr int kDefaultToleranceItem = 2;

struct OrderPreset {
    const char* text;  // the same in both languages
    int value;
};
inline constexpr std::array<OrderPreset, 4> kOrderPresets = {{{"20", 20}, {"12", 12}, {"8", 8}, {"6", 6}}};
inline constexpr int kDefaultOrderItem = 1;

struct AxisItem {
    const char* english;
    const char* chinese;
};
// The principal-axis targets, items 0 to 2.
inline constexpr std::array<AxisItem, 3> kAxisItems = {{{"x-axis", "x轴"}, {"y-axis", "y轴"}, {"z-axis", "z轴"}}};

// The tolerance box: a typed leading number as it is; text that reads as 0 (every preset item
// begins with a word) takes the selected preset, the default one when none is selected.
double ToleranceFromBox(std::string_view text, int selectedItem);

// The order box: a typed leading whole number; 0 takes the selected preset as above. The
// result may lie above kMaxRotationOrder: the analysis refuses it with a message.
int MaxOrderFromBox(std::string_view text, int selectedItem);

// "single atom", "linear", "planar", "polyhedral" (Chinese "单原子", "线型", "平面型", "多面体型").
std::string ShapeWord(MoleculeShape shape, bool chinese);

// "The molecule is " + shape + ".\n\nThe point group is   " + name; in Chinese
// shape + "分子\n\n所属点群是  " + name.
std::string AnalysisResultText(MoleculeShape shape, const std::string& groupName, bool chinese);

// "Failed to write %s!" (Chinese "输出文件%s失败！") with the path.
std::string WriteFailedMessage(const std::string& path, bool chinese);

}  // namespace PointGroup
