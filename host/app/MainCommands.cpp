// The main dialog's command table and texts (see MainCommands.h).
#include "host/app/MainCommands.h"

#include <algorithm>
#include <array>

namespace Lodrix {

namespace {

// Holds the fixed tables behind the main window and the lookups that pick a text, filter or
// enabled state from them. The window walks the command table to build its menus and the toolbar
// layout to build its toolbar, then asks for texts whenever the language is applied and for
// enabled states whenever the stage changes. Nothing here changes after it is built, so the
// functions can be called in any order. Texts handed out as views point to string literals and
// stay valid for the whole run. Row order within a popup is the order of its menu entries.
constexpr std::array<MainCommandInfo, 14> kCommands = {{
    {MainCommand::ImportCartesian, 32771, 32804, "Import &Cartesian Coordinates...", "导入直角坐标(&C)...", MenuPopup::File, false},
    {MainCommand::ImportFractional, 32816, 32817, "Import F&ractional Coordinates...", "导入分数坐标(&R)...", MenuPopup::File, true},
    {MainCommand::SaveAs, 32824, 32825, "&Save As...", "另存为(&S)...", MenuPopup::File, true},
    {MainCommand::Exit, 57665, 32806, "E&xit", "退出(&X)", MenuPopup::File, true},
    {MainCommand::CartesianToFractional, 32775, 32803, "Cartesian -> &Fractional", "坐标转分数坐标(&F)", MenuPopup::Convert, false},
    {MainCommand::FractionalToCartesian, 32776, 32802, "Fractional -> &Cartesian", "分数坐标转成直角坐标(&C)", MenuPopup::Convert, false},
    {MainCommand::PileUp, 32778, 32801, "&Pile up", "堆积晶胞(&P)", MenuPopup::Convert, false},
    {MainCommand::SymmetryOperations, 32779, 32800, "Symmetry &Operations", "对称操作(&S)", MenuPopup::Convert, false},
    {MainCommand::CentreToOrigin, 32807, 32809, "&Center move to origin", "中心平移到原点(&C)", MenuPopup::Tools, false},
    {MainCommand::PointGroup, 32815, 32810, "&Point group...", "点群判定(&P)", MenuPopup::Tools, false},
    {MainCommand::SpaceGroupInformation, 32820, 32821, "&Space group information...", "空间群信息(&S)", MenuPopup::Tools, false},
    {MainCommand::Help, 57670, 32799, "&Help on Lodrix", "Lodrix使用帮助(&H)", MenuPopup::Help, false},
    {MainCommand::About, 57664, 32798, "&About Lodrix...", "关于Lodrix(&A)...", MenuPopup::Help, true},
    // The English menu offers Chinese and the Chinese menu English.
    {MainCommand::SwitchLanguage, 32795, 32797, "中文(&C)", "&English", MenuPopup::Help, true},
}};

// Eleven commands and three separators. Save As, the space group information and the language
// switch have no button, and so no row in kTooltips either.
constexpr std::array<std::optional<MainCommand>, 14> kToolbar = {
    MainCommand::ImportCartesian, MainCommand::ImportFractional, MainCommand::Exit, std::nullopt,
    MainCommand::CartesianToFractional, MainCommand::FractionalToCartesian, MainCommand::PileUp, MainCommand::SymmetryOperations, std::nullopt,
    MainCommand::CentreToOrigin, MainCommand::PointGroup, std::nullopt,
    MainCommand::Help, MainCommand::About,
};

struct Tooltip {
    MainCommand command;
    std::string_view resource;
};

// Each resource is the Chinese text, an ASCII colon and the English text. TooltipText cuts at the
// first colon, so the Chinese half must not contain one.
constexpr std::array<Tooltip, 11> kTooltips = {{
    {MainCommand::ImportCartesian, "导入直角坐标:Import Cartesian Coordinates"},
    {MainCommand::ImportFractional, "导入分数坐标:Import Fractional Coordinates"},
    {MainCommand::Exit, "退出:Exit"},
    {MainCommand::CartesianToFractional, "直角坐标转成分数坐标:Cartesian -> Fractional"},
    {MainCommand::FractionalToCartesian, "分数坐标转成直角坐标:Fractional -> Cartesian"},
    {MainCommand::PileUp, "堆积晶胞:Pile up"},
    {MainCommand::SymmetryOperations, "对称操作:Symmetry Operation"},
    {MainCommand::CentreToOrigin, "中心平移到原点:Center move to origin"},
    {MainCommand::PointGroup, "点群判定:Point Group"},
    {MainCommand::Help, "使用帮助:Help"},
    {MainCommand::About, "关于Lodrix:About Lodrix"},
}};

// Both status arrays are read with the same index and must keep the same length and order, because
// StatusText checks the range against the Chinese one alone.
constexpr std::array<std::string_view, 3> kStatusChinese = {"请选择输入文件", "准备处理", "处理完毕"};
constexpr std::array<std::string_view, 3> kStatusEnglish = {"Please select an input file", "Ready", "Finished"};

// The rows are built on the first call and live until the program ends, so returning a reference
// is valid; the filter functions copy from it. The Gaussian row must stay first because
// GaussianOnlyFilter takes the front row.
const std::vector<FileFilterRow>& SharedFormatRows()
{
    static const std::vector<FileFilterRow> rows = {
        {"Gaussian Job Files (*.gjf)", "*.gjf"},
        {"XYZ Coordinate (*.xyz)", "*.xyz"},
        {"Brookhaven PDB Files (*.pdb,*.ent)", "*.pdb; *.ent"},
    };
    return rows;
}

std::string_view AllSupportableFiles(Language language)
{
    return language == Language::English ? "All Supportable Files" : "所有可支持的文件";
}

}  // namespace

std::span<const MainCommandInfo> MainCommands()
{
    return kCommands;
}

// The search result is dereferenced without a test, so every MainCommand value needs its row in
// kCommands. A new enumerator must be added there before its text or information is asked for.
const MainCommandInfo& CommandInfo(MainCommand command)
{
    return *std::find_if(kCommands.begin(), kCommands.end(),
                         [command](const MainCommandInfo& info) { return info.command == command; });
}

// The titles keep their '&' shortcut marks, which Qt menus interpret; PlainMenuText removes them
// for use in a sentence.
std::string_view PopupTitle(MenuPopup popup, Language language)
{
    const bool english = language == Language::English;
    switch (popup) {
    case MenuPopup::File: return english ? "&File" : "文件(&F)";
    case MenuPopup::Convert: return english ? "&Convert" : "转换(&C)";
    case MenuPopup::Tools: return english ? "&Tools" : "工具(&T)";
    case MenuPopup::Help: return english ? "&Help" : "帮助(&H)";
    }
    return {};
}

std::string_view MenuText(MainCommand command, Language language)
{
    const MainCommandInfo& info = CommandInfo(command);
    return language == Language::English ? info.englishText : info.chineseText;
}

std::span<const std::optional<MainCommand>> ToolbarLayout()
{
    return kToolbar;
}

// A command without a row gets an empty view, which TooltipText turns into an empty string in
// either language.
std::string_view TooltipResource(MainCommand command)
{
    for (const Tooltip& tip : kTooltips)
        if (tip.command == command)
            return tip.resource;
    return {};
}

// "退出:Exit" gives "退出" in Chinese and "Exit" in English. Without a colon the Chinese text is the
// whole resource, since substr accepts npos as a length, and the English text is empty.
std::string TooltipText(std::string_view resource, Language language)
{
    if (const std::size_t lineEnd = resource.find('\n'); lineEnd != std::string_view::npos)
        resource.remove_prefix(lineEnd + 1);
    const std::size_t colon = resource.find(':');
    if (language == Language::Chinese)
        return std::string(resource.substr(0, colon));
    return colon == std::string_view::npos ? std::string() : std::string(resource.substr(colon + 1));
}

// Returning nullopt for an unknown index lets the caller leave the status pane as it is.
std::optional<std::string_view> StatusText(int index, Language language)
{
    if (index < 0 || index >= static_cast<int>(kStatusChinese.size()))
        return std::nullopt;
    const auto i = static_cast<std::size_t>(index);
    return language == Language::English ? kStatusEnglish[i] : kStatusChinese[i];
}

// The conversions and tools depend on the kind of coordinates loaded: the centre move needs
// Cartesian ones, while piling up works with either kind. Commands that fall to the default, such
// as the imports, the help and the language switch, stay enabled in every stage, so a new command
// is enabled too unless it gets a case.
bool IsCommandEnabled(MainCommand command, Stage stage, bool fractionalFromCif)
{
    switch (command) {
    case MainCommand::SaveAs:
        return stage == Stage::Cartesian || (stage == Stage::Fractional && fractionalFromCif);
    case MainCommand::CartesianToFractional:
    case MainCommand::CentreToOrigin:
    case MainCommand::PointGroup:
        return stage == Stage::Cartesian;
    case MainCommand::FractionalToCartesian:
        return stage == Stage::Fractional;
    case MainCommand::PileUp:
    case MainCommand::SymmetryOperations:
        return stage != Stage::NoStructure;
    default:
        return true;
    }
}

// The shared rows are copied first and the export formats appended, so Gaussian, XYZ and PDB lead
// the list, eleven rows in all.
FileFilter ExportFilter()
{
    FileFilter filter = SharedFormatRows();
    const FileFilter rest = {
        {"MDL MOL Files (*.mol,*.sdf,*.sd,*.mdl)", "*.mol; *.sdf; *.sd; *.mdl"},
        {"Pharlane Files (*.cpd)", "*.cpd"},
        {"Pharlane Query Files (*.chm)", "*.chm"},
        {"VRML World Files (*.wrl)", "*.wrl"},
        {"Smiles Files (*.smi)", "*.smi"},
        {"GIF Files (*.gif)", "*.gif"},
        {"JPEG Files (*.jpg)", "*.jpg"},
        {"ZA Ormilux Files (*.zlv)", "*.zlv"},
    };
    filter.insert(filter.end(), rest.begin(), rest.end());
    return filter;
}

// The first row combines the patterns of all the rows below it. A format added as a row must be
// added to that string as well, or the combined choice will not list its files.
FileFilter CartesianImportFilter(Language language)
{
    FileFilter filter = {{std::string(AllSupportableFiles(language)),
                          "*.gjf; *.xyz; *.pdb; *.ent; *.cif; *.mol; *.sdf; *.sd; *.mdl; *.car; *.csd; *.fdat; "
                          "*.dat; *.zef; *.mol2; *.zel; *.cpd; *.chm; *.skc; *.grd; *.zlv"}};
    filter.insert(filter.end(), SharedFormatRows().begin(), SharedFormatRows().end());
    const FileFilter rest = {
        {"Crystallographic Information Files (*.cif)", "*.cif"},
        {"MDL MOL Files (*.mol,*.sdf,*.sd,*.mdl)", "*.mol; *.sdf; *.sd; *.mdl"},
        {"Korvantix CAR Files (*.car)", "*.car"},
        {"Cambridge Crystallographic (*.csd,*.fdat,*.dat)", "*.csd; *.fdat; *.dat"},
        {"Merrow Files (*.zef)", "*.zef"},
        {"Sybyl MOL2 Files (*.mol2)", "*.mol2"},
        {"Vantor2 Files (*.zel)", "*.zel"},
        {"Pharlane Files (*.cpd)", "*.cpd"},
        {"Pharlane Query Files (*.chm)", "*.chm"},
        {"MDL Sketch (*.skc)", "*.skc"},
        {"Korvantix Grid Files (*.grd)", "*.grd"},
        {"ZA Ormilux Files (*.zlv)", "*.zlv"},
    };
    filter.insert(filter.end(), rest.begin(), rest.end());
    return filter;
}

FileFilter FractionalImportFilter(Language language)
{
    return {
        {std::string(AllSupportableFiles(language)), "*.gjf; *.cif;"},
        {"Gaussian Job Files (*.gjf)", "*.gjf"},
        {"Crystallographic Information Files (*.cif)", "*.cif"},
    };
}

FileFilter GaussianOnlyFilter()
{
    return {SharedFormatRows().front()};
}

// The comparison is exact, so the caller must fold the extension to lower case and pass it without
// the dot: "cif" matches, ".cif" and "CIF" do not. "gjf" is not in the list although the import
// filter offers it, so a caller has to handle it separately.
bool IsControlImportExtension(std::string_view extension)
{
    static constexpr std::array<std::string_view, 21> kExtensions = {
        "xyz", "pdb", "ent", "cif", "mol", "sdf", "sd", "mdl", "car", "csd", "fdat",
        "dat", "zef", "mol2", "zel", "cpd", "chm", "skc", "grd", "smi", "zlv"};
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

HostMessage InvalidCartesianFormatMessage(std::string_view extension)
{
    const std::string e(extension);
    return {e + "Invalid file format!", e + "不是支持的文件格式！"};
}

// Works byte by byte, which leaves the Chinese characters intact because no byte of a multi-byte
// UTF-8 character equals '&', '(' or '.'.
std::string PlainMenuText(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Matches a shortcut in brackets with a one-byte letter, such as "(&R)". The length test
        // comes before text[i + 3] is read. Adding 3 here and 1 in the loop skips all four bytes,
        // so "(&R)..." leaves just the dots.
        if (text.compare(i, 2, "(&") == 0 && i + 3 < text.size() && text[i + 3] == ')') {
            i += 3;
            continue;
        }
        if (text[i] != '&')
            plain += text[i];
    }
    // The dots can be stripped only after the loop, when the bracketed shortcut before them is
    // gone.
    while (!plain.empty() && plain.back() == '.')
        plain.pop_back();
    return plain;
}

HostMessage CifOnCommandLineMessage(std::string_view path)
{
    // The menu path is taken from the menu table itself, so the message follows any change of the
    // menu wording. The language is a parameter because one HostMessage carries both texts.
    auto road = [](Language language) {
        return PlainMenuText(PopupTitle(MenuPopup::File, language)) + " > " +
               PlainMenuText(MenuText(MainCommand::ImportFractional, language));
    };
    const std::string file(path);
    return {file + " is a CIF file, which is not opened at start: open it with " + road(Language::English) + ".",
            file + "是CIF文件，启动时不能打开：请用“" + road(Language::Chinese) + "”打开。"};
}

HostMessage InvalidFractionalFormatMessage(std::string_view extension)
{
    const std::string e(extension);
    return {e + "Invalid file format!", e + "不是支持的分数坐标文件格式！"};
}

HostMessage NotANumberMessage()
{
    return {"Please enter a number.", "请输入一个数字。"};
}

}  // namespace Lodrix
