// The type library of the viewer control as constant data that containers and tests can list:
// its name, version and locale, the nine enumerations with their exact names and values (the
// light directions keep their historic spelling "Ligth"), and the names of the interface, the
// event interface and the coclass, in the library's order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

struct TypeLibEnumValue {
    std::string_view name;
    int32_t value;
};

struct TypeLibEnum {
    std::string_view name;
    std::span<const TypeLibEnumValue> values;
};

namespace TypeLibrary {

inline constexpr std::string_view kName = "TessaronViewerControl40";
inline constexpr int kMajorVersion = 5;
inline constexpr int kMinorVersion = 0;
inline constexpr uint32_t kLcid = 0x0409;
inline constexpr std::string_view kInterface = "IViewerControl40";
inline constexpr std::string_view kEventInterface = "IViewerEvents";
inline constexpr std::string_view kCoclass = "ViewerControl40";

inline constexpr TypeLibEnumValue kMouseTool[] = {
    {"SelectMouse", 1}, {"RotateMouse", 2}, {"TranslateMouse", 3}, {"ZoomMouse", 4}, {"TorsionMouse", 5}};
inline constexpr TypeLibEnumValue kSelectionMode[] = {{"RubberbandSelection", 0}, {"LassoSelection", 1}};
inline constexpr TypeLibEnumValue kProjection[] = {{"OrthographicProjection", 0}, {"PerspectiveProjection", 1}};
inline constexpr TypeLibEnumValue kGraphicsQuality[] = {
    {"LowGraphicsQuality", 0}, {"MediumGraphicsQuality", 1}, {"HighGraphicsQuality", 2}, {"UltraGraphicsQuality", 3}};
inline constexpr TypeLibEnumValue kStereoMode[] = {{"OffStereo", 0}, {"RelaxedStereo", 1}, {"CrossedStereo", 2}};
inline constexpr TypeLibEnumValue kLightDirection[] = {
    {"TopLigth", 0},        {"TopRightLigth", 1}, {"RightLigth", 2},    {"BottomRightLigth", 3}, {"BottomLigth", 4},
    {"BottomLeftLigth", 5}, {"LeftLigth", 6},     {"TopLeftLigth", 7}, {"CenterLigth", 8}};
inline constexpr TypeLibEnumValue kAtomDefaultStyle[] = {
    {"NoDefaultAtom", 71},          {"OffAtom", 0},
    {"LineAtom", 1},                {"StickAtom", 2},
    {"BallandStickAtom", 3},        {"CPKAtom", 4},
    {"PolyhedronAtom", 5},          {"LineSingleAtom", 6},
    {"StickSingleAtom", 7},         {"BallAndStickSingleAtom", 8},
    {"ScaledBallAndStickAtom", 9},  {"ScaledBallAndStickSingleAtom", 10}};
inline constexpr TypeLibEnumValue kProteinDefaultStyle[] = {
    {"NoDefaultProtein", 71}, {"OffProtein", 0},        {"CAlphaWireProtein", 1}, {"CAlphaStickProtein", 2},
    {"RibbonLineProtein", 3}, {"RibbonFlatProtein", 4}, {"RibbonTubeProtein", 5}, {"TubeProtein", 6},
    {"SchematicProtein", 7}};
inline constexpr TypeLibEnumValue kDNADefaultStyle[] = {
    {"NoDefaultDNA", 71}, {"OffDNA", 0}, {"LadderTubeDNA", 1}, {"NARingsDNA", 2}, {"DNAArrowsDNA", 3}};

// The enumerations in the library's order.
inline constexpr std::array<TypeLibEnum, 9> kEnums = {{
    {"tagMouseTool", kMouseTool},
    {"tagSelectionMode", kSelectionMode},
    {"tagProjection", kProjection},
    {"tagGraphicsQuality", kGraphicsQuality},
    {"tagStereoMode", kStereoMode},
    {"tagLightDirection", kLightDirection},
    {"tagAtomDefaultStyle", kAtomDefaultStyle},
    {"tagProteinDefaultStyle", kProteinDefaultStyle},
    {"tagDNADefaultStyle", kDNADefaultStyle},
}};

} // namespace TypeLibrary
