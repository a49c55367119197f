// Texts and box readings of the point-group window.
#include "host/engine/PointGroupDialogTexts.h"

#include "host/engine/PointGroupFormat.h"

namespace PointGroup {

// Supplies the wording of the point-group window in Chinese or English and turns the contents of
// its tolerance and order boxes into numbers. The text functions choose by the flag passed on each
// call and keep no state, so one caller can mix languages. The two box readers hand the typed text
// to the parsers of PointGroupFormat and treat a result of 0 as "nothing typed", falling back to
// the preset tables. The result message is built on the shape word, so a change to that word shows
// in the message too.
std::string PointGroupDialogString(PointGroupDialogText text, bool chinese)
{
    switch (text) {
    case PointGroupDialogText::Caption: return chinese ? "点群分析" : "Point Group";
    case PointGroupDialogText::ToleranceLabel: return chinese ? "容差值：" : "Tolerance: ";
    case PointGroupDialogText::MaxOrderLabel: return chinese ? "最高旋转对称轴次：" : "Maximum rotation order: ";
    case PointGroupDialogText::AnalyseButton: return chinese ? "识别" : "Analyse";
    case PointGroupDialogText::ListsButton: return chinese ? "对称元素" : "Lists";
    case PointGroupDialogText::ReturnButton: return chinese ? "返回" : "Return";
    case PointGroupDialogText::AdjustButton: return chinese ? "调整取向" : "Adjust";
    case PointGroupDialogText::AdjustGroup: return chinese ? "自动调整取向" : "Adjust Molecule Orientation";
    case PointGroupDialogText::PrincipalAxisMode: return chinese ? "将分子主轴转到：" : "Rotate principal axis to:";
    case PointGroupDialogText::CustomMode:
        return chinese ? "自定义：（将轴1转动到与轴2相重合）" : "Custom: (to move axis t1 to coincide with axis t2)";
    case PointGroupDialogText::Axis1Label:
        return chinese ? "被转动轴（轴1）的方向矢量：" : "Orientation of the axis to be moved (axis 1):";
    case PointGroupDialogText::Axis2Label:
        return chinese ? "目标轴（轴2）的方向矢量：" : "Orientation of the target axis (axis 2):";
    case PointGroupDialogText::XLabel: return "x=";
    case PointGroupDialogText::YLabel: return "y=";
    case PointGroupDialogText::ZLabel: return "z=";
    case PointGroupDialogText::Analysing: return chinese ? "正在分析，请稍候..." : "Analysing, please wait...";
    case PointGroupDialogText::NoRotationAxis: return chinese ? "该分子没有对称轴。" : "The molecule has no rotation axis.";
    }
    // Reached only by a value that matches no case; the caller then gets an empty string.
    return {};
}

double ToleranceFromBox(std::string_view text, int selectedItem)
{
    const double typed = ParseLeadingNumber(text);
    if (typed != 0.0)
        return typed;
    // Both bounds are tested before the cast to size_t, since a selection of -1 would otherwise
    // become a huge index.
    const bool listed = selectedItem >= 0 && selectedItem < static_cast<int>(kTolerancePresets.size());
    return kTolerancePresets[static_cast<size_t>(listed ? selectedItem : kDefaultToleranceItem)].value;
}

// The order presets are digits themselves, so "12" is already read as typed text; the selection
// counts only for empty, non-numeric or zero text. "8.9" gives 8, because parsing stops at the
// point.
int MaxOrderFromBox(std::string_view text, int selectedItem)
{
    const int typed = ParseLeadingInteger(text);
    if (typed != 0)
        return typed;
    const bool listed = selectedItem >= 0 && selectedItem < static_cast<int>(kOrderPresets.size());
    return kOrderPresets[static_cast<size_t>(listed ? selectedItem : kDefaultOrderItem)].value;
}

std::string ShapeWord(MoleculeShape shape, bool chinese)
{
    switch (shape) {
    case MoleculeShape::SingleAtom: return chinese ? "单原子" : "single atom";
    case MoleculeShape::Linear: return chinese ? "线型" : "linear";
    case MoleculeShape::Planar: return chinese ? "平面型" : "planar";
    case MoleculeShape::Polyhedral: return chinese ? "多面体型" : "polyhedral";
    }
    return {};
}

std::string AnalysisResultText(MoleculeShape shape, const std::string& groupName, bool chinese)
{
    // The Chinese shape word carries no noun, so "分子" is joined on here.
    if (chinese)
        return ShapeWord(shape, true) + "分子\n\n所属点群是  " + groupName;
    return "The molecule is " + ShapeWord(shape, false) + ".\n\nThe point group is   " + groupName;
}

std::string WriteFailedMessage(const std::string& path, bool chinese)
{
    return chinese ? "输出文件" + path + "失败！" : "Failed to write " + path + "!";
}

}  // namespace PointGroup
