// Every dialog opens modally and closes under the offscreen platform and shows its pinned texts
// in both languages.
#include "host/dialogs/AboutDialog.h"
#include "host/dialogs/PileUpDialog.h"
#include "host/dialogs/PointGroupDialog.h"
#include "host/dialogs/SpaceGroupInfoDialog.h"
#include "host/dialogs/SymmetryElementsDialog.h"
#include "host/dialogs/SymmetryMatricesDialog.h"
#include "host/dialogs/SymmetryWizardDialog.h"
#include "host/dialogs/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace DialogTextsTest {

using namespace Lodrix;

// Opens seven dialogs once in each language through exec() and compares the texts found in their
// widgets with a pinned list. A row supplies a factory and its texts; the test arms a callback,
// enters the modal loop, collects the texts while the window is up and compares them after it has
// closed. The callback must be armed before exec(), which blocks until the dialog closes.
struct TextCase {
    const char* name;
    Language language;
    std::function<std::unique_ptr<QDialog>()> make;
    std::vector<const char*> texts;  // the first is the caption
};

std::vector<TextCase> Cases()
{
    const Language en = Language::English, zh = Language::Chinese;
    // Two lambdas are nested here and below: the outer one takes the language and returns the
    // factory, and the inner one copies the language because it runs after the outer one has
    // returned.
    auto about = [](Language l) { return [l] { return std::unique_ptr<QDialog>(new AboutDialog(nullptr, l)); }; };
    auto pileUp = [](Language l) {
        return [l] { return std::unique_ptr<QDialog>(new PileUpDialog(nullptr, l, {1, 1, 1})); };
    };
    auto matrices = [](Language l) {
        return [l] { return std::unique_ptr<QDialog>(new SymmetryMatricesDialog(nullptr, l, {})); };
    };
    auto wizard = [](Language l) {
        return [l] { return std::unique_ptr<QDialog>(new SymmetryWizardDialog(nullptr, l, {})); };
    };
    auto spaceGroup = [](Language l) {
        return [l] {
            return std::unique_ptr<QDialog>(new SpaceGroupInfoDialog(nullptr, l, SpaceGroupDialogMode::Information));
        };
    };
    auto pointGroup = [](Language l) {
        return [l] { return std::unique_ptr<QDialog>(new PointGroupDialog(nullptr, l, {})); };
    };
    auto elements = [](Language l) {
        // The group name passed here ends up in the caption, so the rows expect "Symmetry Elements
        // - C2v"; the list of elements stays empty.
        return [l] { return std::unique_ptr<QDialog>(new SymmetryElementsDialog(nullptr, l, "C2v", {})); };
    };
    // Texts are matched whole, so blanks count: the padded space-group items must agree to the
    // last space, and "x = " in the wizard differs from "x=" in the point-group window. A text
    // left out of a row is not checked, and some Chinese rows are shorter than their English ones.
    return {
        {"AboutEnglish", en, about(en), {"About Lodrix", "OK", "Lodrix v1.3.0", "If you have any question, email to "}},
        {"AboutChinese", zh, about(zh), {"关于Lodrix", "确定", "Lodrix v1.3.0", "任何问题，请联系："}},
        {"PileUpEnglish", en, pileUp(en),
         {"Please input the number of cells", "Number of cells at each direction", "a", "b", "c", "OK", "Cancel"}},
        {"PileUpChinese", zh, pileUp(zh), {"请输入堆积的数目", "扩展晶胞的数目", "a方向", "b方向", "c方向", "确定", "取消"}},
        {"MatricesEnglish", en, matrices(en),
         {"Please input the symmetry operation matrices", "OK", "Cancel", "Add", "Undo", "Redo", "Clear",
          "Symmetry Operation Matrices", "Symmetry Operation Matrix", "Translation", "Unit", "a", "b", "c", "Wizard",
          "Keep atoms in one cell(Recommended)", "Add by Space group...", "unit cell", "angstrom"}},
        {"MatricesChinese", zh, matrices(zh),
         {"请输入对称操作矩阵", "确定", "取消", "添加", "撤消", "恢复", "清除", "对称操作矩阵", "点对称操作矩阵", "平移量",
          "单位", "a方向", "b方向", "c方向", "晶胞", "埃"}},
        {"WizardEnglish", en, wizard(en),
         {"Symmetry Operation Matrix Wizard", "Typical symmetry operations:", "Custom symmetry operations:",
          "Rotation axis:", "Angle (Clockwise):", "Orientation of the mirror or axis:", "OK", "Cancel",
          "Identity Operation", "Invertion", "Rotation along x-axis", "Rotation along y-axis", "Rotation along z-axis",
          "Reflection on xy-plane", "Reflection on yz-plane", "Reflection on xz-plane", "Reflection", "Rotation",
          "x = ", "y = ", "z = "}},
        {"WizardChinese", zh, wizard(zh),
         {"对称操作矩阵向导", "不动操作", "反演操作", "绕x轴旋转", "绕y轴旋转", "绕z轴旋转", "以xy面反映", "以yz面反映",
          "以xz面反映", "反映操作", "旋转操作", "x = ", "y = ", "z = "}},
        {"SpaceGroupEnglish", en, spaceGroup(en),
         {"Space Group Information", "Please select space group by table name (Herman-Maugin): ",
          "Wyckoff positions: ", "General positions: ", "OK", "Cancel", "Schonflies notation: C1-1",
          "Crystal system: Triclinic", "1       P1          ", "230     Ia-3d       "}},
        {"SpaceGroupChinese", zh, spaceGroup(zh),
         {"空间群信息", "请选择国际空间群符号（Herman-Maugin）：", "Wyckoff位置：", "对称性等价位置：", "确定", "取消",
          "Schonflies标记：C1-1", "晶系：三斜"}},
        {"PointGroupEnglish", en, pointGroup(en),
         {"Point Group", "Tolerance: ", "Very tight (0.0001)", "Tight (0.001)", "Default (0.01)", "Loose (0.1)",
          "Very loose (0.3)", "Maximum rotation order: ", "20", "12", "8", "6", "Analyse", "Lists", "Return",
          "Adjust", "Adjust Molecule Orientation", "Rotate principal axis to:", "x-axis", "y-axis", "z-axis",
          "Custom: (to move axis t1 to coincide with axis t2)", "Orientation of the axis to be moved (axis 1):",
          "Orientation of the target axis (axis 2):", "x=", "y=", "z="}},
        {"PointGroupChinese", zh, pointGroup(zh),
         {"点群分析", "容差值：", "很严格 (0.0001)", "严格 (0.001)", "默认 (0.01)", "宽松 (0.1)", "很宽松 (0.3)",
          "最高旋转对称轴次：", "识别", "对称元素", "返回", "调整取向", "自动调整取向", "将分子主轴转到：", "x轴", "y轴",
          "z轴", "自定义：（将轴1转动到与轴2相重合）", "被转动轴（轴1）的方向矢量：", "目标轴（轴2）的方向矢量：", "x=",
          "y=", "z="}},
        {"ElementsEnglish", en, elements(en), {"Symmetry Elements - C2v", "Type", "Name", "X", "Y", "Z", "OK", "Copy"}},
        {"ElementsChinese", zh, elements(zh), {"对称元素 - C2v", "类型", "名称", "X", "Y", "Z", "确定", "复制"}},
    };
}

class DialogTexts : public testing::TestWithParam<TextCase> {};

// The checks on the texts stand after exec() and work on copies, since by then the window is
// hidden.
TEST_P(DialogTexts, OpensModallyShowsItsTextsAndCloses)
{
    const TextCase& c = GetParam();
    std::unique_ptr<QDialog> dialog = c.make();
    QStringList shown;
    bool wasVisible = false;
    // Runs inside the dialog's modal loop and writes to the locals by reference, which is sound
    // because exec() returns before they go out of scope.
    DialogTest::OnNextModal([&](QWidget* modal) {
        // Comparing the pointers makes sure that the modal window is the dialog itself and not a
        // message box it raised on opening.
        wasVisible = modal == dialog.get() && modal->isVisible();
        shown = DialogTest::WidgetTexts(*modal);
    });
    // Rejected is the result of a dialog closed without being accepted, so closing the window must
    // not count as OK.
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.texts.front()));
    // The caption is among these texts as well, so the collected list has to include the window
    // title. A text is looked up, not counted: one "OK" anywhere is enough.
    for (const char* text : c.texts)
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
}

// The row names become part of the test names and must stay unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogTexts, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace DialogTextsTest
