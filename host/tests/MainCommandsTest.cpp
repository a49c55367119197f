// The command table, tooltips, status texts, filters and stages as the host pins them.
#include "host/app/MainCommands.h"
#include "host/app/QtHostPrompts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Lodrix;

// Compares the lookups behind the main window's commands with literal texts, ids and flags,
// without creating a window. The tests share no state and may run in any order. They go from the
// command table through menu, tooltip and status texts to the rule that enables a command at a
// stage, and end with the file filters, extension checks and refusal messages. A change of
// wording, order or id in those tables therefore has to be repeated here.
TEST(MainCommands, TwentyEightDistinctIdentifiersInBothMenus)
{
    // A set drops equal ids, so a command whose two ids match, or two commands sharing one, lowers
    // the count. With two ids per entry, 28 distinct values mean fourteen entries.
    std::set<int> ids;
    for (const MainCommandInfo& info : MainCommands()) {
        ids.insert(info.chineseId);
        ids.insert(info.englishId);
    }
    EXPECT_EQ(ids.size(), 28u);
    EXPECT_EQ(CommandInfo(MainCommand::SaveAs).chineseId, 32824);
    EXPECT_EQ(CommandInfo(MainCommand::SaveAs).englishId, 32825);
    EXPECT_EQ(CommandInfo(MainCommand::SwitchLanguage).englishId, 32797);
}

TEST(MainCommands, MenuTextsInBothLanguages)
{
    struct Case {
        MainCommand command;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {MainCommand::ImportCartesian, "Import &Cartesian Coordinates...", "导入直角坐标(&C)..."},
        {MainCommand::CartesianToFractional, "Cartesian -> &Fractional", "坐标转分数坐标(&F)"},
        {MainCommand::Help, "&Help on Lodrix", "Lodrix使用帮助(&H)"},
        // Each menu offers the other language.
        {MainCommand::SwitchLanguage, "中文(&C)", "&English"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuText(c.command, Language::English), c.english);
        EXPECT_EQ(MenuText(c.command, Language::Chinese), c.chinese);
    }
    EXPECT_EQ(PopupTitle(MenuPopup::Convert, Language::Chinese), "转换(&C)");
    EXPECT_EQ(PopupTitle(MenuPopup::Tools, Language::English), "&Tools");
}

TEST(MainCommands, TooltipsSplitAtTheFirstColon)
{
    // The resource holds the Chinese text before the colon and the English after it.
    EXPECT_EQ(TooltipText(TooltipResource(MainCommand::CartesianToFractional), Language::Chinese), "直角坐标转成分数坐标");
    EXPECT_EQ(TooltipText(TooltipResource(MainCommand::CartesianToFractional), Language::English),
              "Cartesian -> Fractional");
    // The part before the newline is not shown, and later colons belong to the English text, so
    // this gives "About: it" rather than "About".
    EXPECT_EQ(TooltipText("prompt\n关于:About: it", Language::English), "About: it");
    EXPECT_EQ(TooltipText("无冒号", Language::Chinese), "无冒号");
    // Without a colon the whole text counts as Chinese, and English gets an empty string rather
    // than a fallback.
    EXPECT_EQ(TooltipText("无冒号", Language::English), "");
    EXPECT_TRUE(TooltipResource(MainCommand::SaveAs).empty());
}

TEST(MainCommands, StatusTexts)
{
    EXPECT_EQ(StatusText(0, Language::Chinese), "请选择输入文件");
    EXPECT_EQ(StatusText(1, Language::English), "Ready");
    EXPECT_EQ(StatusText(2, Language::Chinese), "处理完毕");
    // Indexes outside 0 to 2, on either side, give a result that tests false, so a caller must
    // check it before use.
    EXPECT_FALSE(StatusText(3, Language::English));
    EXPECT_FALSE(StatusText(-1, Language::English));
}

TEST(MainCommands, StageTable)
{
    using enum MainCommand;
    struct Row {
        MainCommand command;
        // The last two columns are both the Fractional stage and differ in the flag passed as
        // third argument, true for a CIF. SaveAs shows why it is needed: refused for fractional
        // GJF data, allowed for CIF.
        bool none, cartesian, fractionalGjf, fractionalCif;
    };
    const Row rows[] = {
        {SaveAs, false, true, false, true},
        {CartesianToFractional, false, true, false, false},
        {FractionalToCartesian, false, false, true, true},
        {PileUp, false, true, true, true},
        {SymmetryOperations, false, true, true, true},
        {CentreToOrigin, false, true, false, false},
        {PointGroup, false, true, false, false},
        {ImportCartesian, true, true, true, true},
        {SpaceGroupInformation, true, true, true, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(IsCommandEnabled(r.command, Stage::NoStructure, false), r.none);
        EXPECT_EQ(IsCommandEnabled(r.command, Stage::Cartesian, false), r.cartesian);
        EXPECT_EQ(IsCommandEnabled(r.command, Stage::Fractional, false), r.fractionalGjf);
        EXPECT_EQ(IsCommandEnabled(r.command, Stage::Fractional, true), r.fractionalCif);
    }
}

TEST(MainCommands, FiltersKeepTheirTexts)
{
    const FileFilter exportFilter = ExportFilter();
    // The size is asserted first because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(exportFilter.size(), 11u);
    EXPECT_EQ(exportFilter[2].description, "Brookhaven PDB Files (*.pdb,*.ent)");
    EXPECT_EQ(exportFilter[2].patterns, "*.pdb; *.ent");
    EXPECT_EQ(exportFilter[10].description, "ZA Ormilux Files (*.zlv)");

    const FileFilter cartesian = CartesianImportFilter(Language::Chinese);
    ASSERT_EQ(cartesian.size(), 16u);
    EXPECT_EQ(cartesian[0].description, "所有可支持的文件");
    EXPECT_EQ(CartesianImportFilter(Language::English)[0].description, "All Supportable Files");
    EXPECT_EQ(cartesian[7].description, "Cambridge Crystallographic (*.csd,*.fdat,*.dat)");

    const FileFilter fractional = FractionalImportFilter(Language::English);
    ASSERT_EQ(fractional.size(), 3u);
    // The trailing semicolon is part of the stored text; the dialog form below must not turn it
    // into an empty third pattern.
    EXPECT_EQ(fractional[0].patterns, "*.gjf; *.cif;");

    // The dialog's form keeps the description and lists each pattern once.
    EXPECT_EQ(QtFilterText(fractional).toStdString(),
              "All Supportable Files (*.gjf *.cif);;Gaussian Job Files (*.gjf) (*.gjf);;"
              "Crystallographic Information Files (*.cif) (*.cif)");
}

TEST(MainCommands, ExtensionsForTheControlAndRefusals)
{
    for (const char* e : {"xyz", "pdb", "ent", "cif", "mol2", "smi", "zlv"})
        EXPECT_TRUE(IsControlImportExtension(e)) << e;
    // Matching is case-sensitive, so "XYZ" is refused although "xyz" passes, and an empty
    // extension is refused too.
    for (const char* e : {"gjf", "abc", "XYZ", "wrl", ""})
        EXPECT_FALSE(IsControlImportExtension(e)) << e;
    EXPECT_EQ(InvalidCartesianFormatMessage("abc").english, "abcInvalid file format!");
    EXPECT_EQ(InvalidCartesianFormatMessage("abc").chinese, "abc不是支持的文件格式！");
    EXPECT_EQ(InvalidFractionalFormatMessage("xyz").chinese, "xyz不是支持的分数坐标文件格式！");
    // A dot in a folder name does not start an extension.
    EXPECT_EQ(FileExtension("/a.b/file"), "");
    // The case is kept as written, so the result needs lowering before it is compared with
    // lower-case extensions.
    EXPECT_EQ(FileExtension("/data/x.GJF"), "GJF");
}

}  // namespace
