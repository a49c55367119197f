// The dispatch table: every member by DISPID and by name in any case, the stock members, the
// kinds and argument checks, members still to come, the type library's enumerations, and the
// C entry points as a container reaches them.
#include "control/api/ViewerControlAbi.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/dispatch/DispatchTable.h"
#include "control/dispatch/TypeLibrary.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <set>

using namespace controltest;

namespace {

// Checks the dispatch layer at three depths. The table tests look at DispatchMembers, FindMember
// and GetIDsOfNames with no control at all; the InvokeFixture tests send calls through Invoke to a
// control whose site records messages and window recreations; the ControlAbi tests do the same
// through the C functions, with callbacks that write to an AbiSite reached by the context pointer.
// Two results must be kept apart throughout: the returned code tells whether the dispatch itself
// worked, while result.intValue carries the member's own answer, so a load that fails still
// returns kDunmereOk with 1 in the result.
std::string Upper(std::string s)
{
    // The cast to unsigned char matters: toupper and tolower are undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(DispatchTable, EveryDispidOneToSeventyNineAndTheStockOnesAreThereOnce)
{
    std::set<int32_t> ids;
    // insert gives false in second for an id already in the set, so a duplicated dispid is
    // reported with the name of its later row.
    for (const DispatchMember& m : DispatchMembers())
        EXPECT_TRUE(ids.insert(m.dispid).second) << m.name;
    for (int32_t id = 1; id <= 79; ++id)
        EXPECT_EQ(ids.count(id), 1u) << id;
    // 79 numbered members and the 3 stock ones make 82, so a row with an id outside these fails
    // here even though the loop above passes. A new member has to change both numbers.
    EXPECT_EQ(ids.size(), 82u);
    EXPECT_STREQ(FindMember(-525)->name, "ReadyState");
    EXPECT_STREQ(FindMember(-550)->name, "Refresh");
    EXPECT_STREQ(FindMember(-552)->name, "AboutBox");
}

TEST(DispatchTable, NamesResolveWithoutRegardToCase)
{
    for (const DispatchMember& m : DispatchMembers()) {
        for (const std::string& name : {std::string(m.name), Upper(m.name), Lower(m.name)}) {
            // Set to 0 for each spelling. No row has dispid 0, so a lookup that reports success
            // without writing the id can't pass on the value left by the previous name.
            int32_t id = 0;
            ASSERT_EQ(GetIDsOfNames(name, id), kDunmereOk) << name;
            EXPECT_EQ(id, m.dispid) << name;
        }
    }
    int32_t id = 0;
    // One letter short, one letter long and empty: a name has to match as a whole, so neither a
    // prefix nor a longer word finds LoadNewFile.
    EXPECT_EQ(GetIDsOfNames("LoadNewFil", id), kDunmereUnknownName);
    EXPECT_EQ(GetIDsOfNames("LoadNewFileX", id), kDunmereUnknownName);
    EXPECT_EQ(GetIDsOfNames("", id), kDunmereUnknownName);
}

TEST(DispatchTable, TableRowsPinned)
{
    struct Row {
        int32_t dispid;
        const char* name;
        unsigned kinds;
        int argCount;
    };
    // A sample of rows that containers rely on by number. kinds is compared as a whole, so an
    // extra kind on a row fails too. For a property, argCount is 1 for the value of a put; a get
    // passes no arguments.
    const Row rows[] = {
        {1, "Source", kMemberProperty, 1},          {14, "LineWidth", kMemberProperty, 1},
        {24, "SetDisplayStyle", kMemberMethod, 2},  {53, "Rotate", kMemberMethod, 3},
        {57, "GetObjectProperty", kMemberMethod, 1}, {68, "LoadNewFile", kMemberMethod, 1},
        {70, "SaveToFile", kMemberMethod, 2},       {75, "LockInput", kMemberProperty, 1},
        {77, "FitToViewAfterPaste", kMemberProperty, 1}, {79, "SetLabelSystemFontDisplayStyle", kMemberMethod, 2},
    };
    for (const Row& row : rows) {
        const DispatchMember* m = FindMember(row.dispid);
        // Stops the test before the row is dereferenced when the dispid is not in the table.
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->name, row.name);
        EXPECT_EQ(m->kinds, row.kinds) << row.name;
        EXPECT_EQ(m->argCount, row.argCount) << row.name;
    }
    // A member without a return value is marked Empty, as AboutBox is here; GetObjectProperty is
    // one that answers with text.
    EXPECT_EQ(FindMember(57)->result, Variant::Kind::String);
    EXPECT_EQ(FindMember(-552)->result, Variant::Kind::Empty);
    EXPECT_STREQ(FindMember(3)->typeName, "OLE_COLOR");
    EXPECT_STREQ(FindMember(2)->typeName, "tagMouseTool");
}

TEST(TypeLibraryData, EnumerationsAreExact)
{
    EXPECT_EQ(TypeLibrary::kName, "TessaronViewerControl40");
    EXPECT_EQ(TypeLibrary::kMajorVersion, 5);
    EXPECT_EQ(TypeLibrary::kMinorVersion, 0);
    EXPECT_EQ(TypeLibrary::kLcid, 0x0409u);
    const char* const names[] = {"tagMouseTool",        "tagSelectionMode",   "tagProjection",
                                 "tagGraphicsQuality",  "tagStereoMode",      "tagLightDirection",
                                 "tagAtomDefaultStyle", "tagProteinDefaultStyle", "tagDNADefaultStyle"};
    // Runs parallel to names: counts[i] is the number of values in the enumeration names[i], so a
    // reordering has to be made in both arrays.
    const std::size_t counts[] = {5, 2, 2, 4, 3, 9, 12, 9, 5};
    ASSERT_EQ(TypeLibrary::kEnums.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(TypeLibrary::kEnums[i].name, names[i]);
        EXPECT_EQ(TypeLibrary::kEnums[i].values.size(), counts[i]) << names[i];
    }
    const auto& light = TypeLibrary::kEnums[5].values;
    EXPECT_EQ(light[0].name, "TopLigth");
    EXPECT_EQ(light[8].name, "CenterLigth");
    EXPECT_EQ(light[8].value, 8);
    // The position in the list is not the value: the 71 entry comes first and 0 second, so index 4
    // holds 3 and index 11 holds 10.
    const auto& atom = TypeLibrary::kEnums[6].values;
    EXPECT_EQ(atom[0].name, "NoDefaultAtom");
    EXPECT_EQ(atom[0].value, 71);
    EXPECT_EQ(atom[4].name, "BallandStickAtom");
    EXPECT_EQ(atom[4].value, 3);
    EXPECT_EQ(atom[11].name, "ScaledBallAndStickSingleAtom");
    EXPECT_EQ(atom[11].value, 10);
    EXPECT_EQ(TypeLibrary::kEnums[7].values[8].name, "SchematicProtein");
    EXPECT_EQ(TypeLibrary::kEnums[8].values[4].name, "DNAArrowsDNA");
}

struct InvokeFixture : ::testing::Test {
    // Runs after all the members are built. The control is declared last and so destroyed first,
    // while the site it points to is still alive.
    InvokeFixture() { control.SetSite(&site); }
    int32_t Call(int32_t dispid, InvokeKind kind, std::vector<Variant> args, Variant& result)
    {
        return Invoke(control, dispid, kind, args, result);
    }
    TemporarySettings settings;
    RecordingSite site;
    CqvxVeskCtrl control;
};

TEST_F(InvokeFixture, ReadyStateReadsAndRefusesPut)
{
    Variant result;
    EXPECT_EQ(Call(kDispidReadyState, InvokeKind::PropertyGet, {}, result), kDunmereOk);
    // 0 because this control was only constructed and given a site; one made by
    // DunmereCreateControl reads 4 in the ControlAbi test below.
    EXPECT_EQ(result.intValue, 0);
    EXPECT_EQ(Call(kDispidReadyState, InvokeKind::PropertyPut, {Variant::FromInt(4)}, result),
              kDunmereSetNotPermitted);
    // The refused put of 4 must leave the state as it was, not only return the error.
    EXPECT_EQ(control.GetReadyState(), 0);
}

TEST_F(InvokeFixture, PropertiesRoundTripThroughGetAndPut)
{
    Variant result;
    // The colour comes back with the same 32 bits that were put, with no bytes swapped on the way.
    ASSERT_EQ(Call(3, InvokeKind::PropertyPut, {Variant::FromColor(0x00112233)}, result), kDunmereOk);
    ASSERT_EQ(Call(3, InvokeKind::PropertyGet, {}, result), kDunmereOk);
    EXPECT_EQ(result.colorValue, 0x00112233u);
    // Numbers convert as automation does: an integer puts a double property.
    ASSERT_EQ(Call(14, InvokeKind::PropertyPut, {Variant::FromInt(3)}, result), kDunmereOk);
    EXPECT_DOUBLE_EQ(control.GetLineWidth(), 3.0);
    ASSERT_EQ(Call(77, InvokeKind::PropertyPut, {Variant::FromBool(true)}, result), kDunmereOk);
    EXPECT_TRUE(control.GetFitToViewAfterPaste());
    // Projection 5 is orthographic.
    ASSERT_EQ(Call(7, InvokeKind::PropertyPut, {Variant::FromInt(5)}, result), kDunmereOk);
    ASSERT_EQ(Call(7, InvokeKind::PropertyGet, {}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
}

TEST_F(InvokeFixture, HardwareAccelerateIsProcessWideAndRecreatesTheWindow)
{
    Variant result;
    ASSERT_EQ(Call(76, InvokeKind::PropertyPut, {Variant::FromBool(true)}, result), kDunmereOk);
    // Built after the put on the first control and never told anything itself, so it can only see
    // true if the setting is shared by the process.
    CqvxVeskCtrl other;
    EXPECT_TRUE(other.GetHardwareAccelerate());
    // Besides testing the way back, this leaves the shared setting off for tests that run later in
    // the same process.
    ASSERT_EQ(Call(76, InvokeKind::PropertyPut, {Variant::FromBool(false)}, result), kDunmereOk);
    ASSERT_EQ(Call(76, InvokeKind::PropertyGet, {}, result), kDunmereOk);
    EXPECT_FALSE(result.boolValue);
    EXPECT_FALSE(other.GetHardwareAccelerate());
    // One recreation for each of the two puts; the gets add none.
    EXPECT_EQ(site.recreations, 2);
}

TEST_F(InvokeFixture, LineWidthOutOfRangeIsRefusedWithTheMessage)
{
    Variant result;
    const double before = control.GetLineWidth();
    // One value just below the lower limit and one just above the upper. The put still returns
    // kDunmereOk: the refusal shows only in the unchanged width and in the message to the site.
    for (double w : {0.999, 99.001}) {
        ASSERT_EQ(Call(14, InvokeKind::PropertyPut, {Variant::FromDouble(w)}, result), kDunmereOk);
        EXPECT_DOUBLE_EQ(control.GetLineWidth(), before);
    }
    EXPECT_EQ(site.messages, std::vector<std::string>(2, "The Line Width value must be between 1.0 and 99.0"));
    // Both limits belong to the allowed range.
    for (double w : {1.0, 99.0}) {
        ASSERT_EQ(Call(14, InvokeKind::PropertyPut, {Variant::FromDouble(w)}, result), kDunmereOk);
        EXPECT_DOUBLE_EQ(control.GetLineWidth(), w);
    }
}

TEST_F(InvokeFixture, WrongKindsCountsAndTypesAreRefused)
{
    Variant result;
    // A kind the member does not offer gets the same answer as an unknown dispid: a method can't
    // be read as a property, nor a property called as a method.
    EXPECT_EQ(Call(68, InvokeKind::PropertyGet, {}, result), kDunmereMemberNotFound);
    EXPECT_EQ(Call(3, InvokeKind::Method, {}, result), kDunmereMemberNotFound);
    EXPECT_EQ(Call(68, InvokeKind::Method, {}, result), kDunmereBadParamCount);
    EXPECT_EQ(Call(70, InvokeKind::Method, {Variant::FromString("a")}, result), kDunmereBadParamCount);
    // Conversion has limits: an integer is not turned into text for a file name, and text that is
    // no number does not become a width.
    EXPECT_EQ(Call(68, InvokeKind::Method, {Variant::FromInt(1)}, result), kDunmereTypeMismatch);
    EXPECT_EQ(Call(14, InvokeKind::PropertyPut, {Variant::FromString("wide")}, result), kDunmereTypeMismatch);
    // 80 is the first number past the end of the table.
    EXPECT_EQ(Call(80, InvokeKind::Method, {}, result), kDunmereMemberNotFound);
    EXPECT_EQ(Call(3, static_cast<InvokeKind>(3), {}, result), kDunmereMemberNotFound);
}

TEST_F(InvokeFixture, EveryMemberHasItsHandler)
{
    // A row without a handler would still be found by name and number, so the pointer is checked
    // for each row.
    for (const DispatchMember& member : DispatchMembers())
        EXPECT_NE(member.handler, nullptr) << member.name;
    Variant result;
    EXPECT_EQ(Call(kDispidRefresh, InvokeKind::Method, {}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
}

TEST_F(InvokeFixture, LoadAndSaveByNameAsTheHostCallsThem)
{
    QTemporaryDir dir;
    const std::string in = WriteTextFile(dir, "in.xyz", kSmallXyz);
    const std::string out = dir.filePath("out.xyz").toStdString();
    int32_t load = 0;
    int32_t save = 0;
    // The ids come from names in other cases than the table's and are then used for the calls, as
    // a late-binding container does it.
    ASSERT_EQ(GetIDsOfNames("loadnewfile", load), kDunmereOk);
    ASSERT_EQ(GetIDsOfNames("SAVETOFILE", save), kDunmereOk);
    Variant result;
    ASSERT_EQ(Call(load, InvokeKind::Method, {Variant::FromString(in)}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
    ASSERT_EQ(Call(save, InvokeKind::Method, {Variant::FromString(out), Variant::FromString("xyz")}, result),
              kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
    const std::string written = ReadTextFile(out);
    // An XYZ file starts with the atom count and a comment line, followed by one line for each
    // atom: 4 atoms give 2 + 4 = 6 line ends. Taking the line end into the comparison rules out a
    // count such as 40.
    EXPECT_EQ(written.substr(0, 2), "4\n");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 6);
}

// ---- the C entry points

struct AbiSite {
    // Filled by the callbacks, which get the record's address back as their context.
    std::vector<int32_t> events;
    std::vector<std::string> messages;
};

TEST(ControlAbi, CreateInvokeAndDestroyThroughTheCBoundary)
{
    TemporarySettings settings;
    AbiSite record;
    // The braces zero the structure, so callbacks that are not set below are null.
    DunmereSite site{};
    site.context = &record;
    // A lambda without captures converts to a plain C function pointer; the record can therefore
    // be reached only through context.
    site.fireEvent = [](void* context, int32_t dispid) { static_cast<AbiSite*>(context)->events.push_back(dispid); };
    site.messageBox = [](void* context, const char* text, const char*, uint32_t) {
        // push_back makes a std::string of the text, so the record does not depend on how long the
        // caller's pointer stays valid.
        static_cast<AbiSite*>(context)->messages.push_back(text);
        return int32_t{1};
    };
    site.clientSize = [](void*, int32_t* w, int32_t* h) {
        *w = 80;
        *h = 60;
    };
    QWidget parent;
    DunmereControl* control = DunmereCreateControl(&site, &parent);
    ASSERT_NE(control, nullptr);
    auto* widget = static_cast<QWidget*>(DunmereControlWidget(control));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &parent);
    EXPECT_EQ(widget->width(), 80);
    // Count and value in parentheses: three events, each -609. In braces the list would hold the
    // two numbers 3 and -609.
    EXPECT_EQ(record.events, std::vector<int32_t>(3, -609)); // 1, 2, 4

    int32_t dispid = 0;
    ASSERT_EQ(DunmereGetIDsOfNames(control, "readystate", &dispid), kDunmereOk);
    DunmereVariant result{};
    ASSERT_EQ(DunmereInvoke(control, dispid, kDunmerePropertyGet, nullptr, 0, &result), kDunmereOk);
    EXPECT_EQ(result.kind, kDunmereInt32);
    EXPECT_EQ(result.intValue, 4);

    DunmereVariant arg{};
    arg.kind = kDunmereString;
    arg.text = "/nonexistent/folder/file.xyz";
    ASSERT_EQ(DunmereInvoke(control, 68, kDunmereMethod, &arg, 1, &result), kDunmereOk);
    EXPECT_EQ(result.intValue, 1);
    ASSERT_EQ(record.messages.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test. What
    // follows the line end is left open.
    EXPECT_EQ(record.messages[0].rfind("Could not read file: /nonexistent/folder/file.xyz\n", 0), 0u);

    arg.text = "C:/some/path";
    // A put has no value to give back, so a null result pointer is accepted. arg keeps its string
    // kind from the load above; only the text changes.
    ASSERT_EQ(DunmereInvoke(control, 1, kDunmerePropertyPut, &arg, 1, nullptr), kDunmereOk);
    ASSERT_EQ(DunmereInvoke(control, 1, kDunmerePropertyGet, nullptr, 0, &result), kDunmereOk);
    EXPECT_EQ(result.kind, kDunmereString);
    EXPECT_STREQ(result.text, "C:/some/path");

    // A count of 1 with no array is answered as a wrong count, and a null name as an unknown one;
    // neither pointer is followed.
    EXPECT_EQ(DunmereInvoke(control, 68, kDunmereMethod, nullptr, 1, &result), kDunmereBadParamCount);
    EXPECT_EQ(DunmereGetIDsOfNames(control, nullptr, &dispid), kDunmereUnknownName);
    // Destroyed while the parent, the site and the record still exist. Destroying null has to do
    // nothing.
    DunmereDestroyControl(control);
    DunmereDestroyControl(nullptr);
}

// A control the container does not size (a hidden converter, as the host keeps) is as large as
// a usual view, and the pictures it saves propose that size; a failed ImportFromFile tells why.
TEST(ControlAbi, AnUnsizedHiddenControlSavesPicturesOfAUsualView)
{
    TemporarySettings settings;
    QTemporaryDir dir;
    AbiSite record;
    DunmereSite site{};
    site.context = &record;
    site.messageBox = [](void* context, const char* text, const char*, uint32_t) {
        static_cast<AbiSite*>(context)->messages.push_back(text);
        return int32_t{1};
    };
    QWidget hidden;
    DunmereControl* control = DunmereCreateControl(&site, &hidden);
    ASSERT_NE(control, nullptr);
    // site.clientSize stays null here, so there is no size from the container and the control
    // takes 800 by 600.
    EXPECT_EQ(static_cast<QWidget*>(DunmereControlWidget(control))->size(), QSize(800, 600));

    const std::string in = WriteTextFile(dir, "in.xyz", kSmallXyz);
    DunmereVariant result{};
    DunmereVariant args[2]{};
    args[0].kind = kDunmereString;
    args[0].text = in.c_str();
    // The array has room for two arguments, but a load takes one, so the count passed is 1.
    ASSERT_EQ(DunmereInvoke(control, 68, kDunmereMethod, args, 1, &result), kDunmereOk);
    ASSERT_EQ(result.intValue, 0);

    // Kept in a named string because args[0].text only points to its characters, which must live
    // through the call.
    const std::string missing = dir.filePath("missing.pdb").toStdString();
    args[0].text = missing.c_str();
    ASSERT_EQ(DunmereInvoke(control, 69, kDunmereMethod, args, 1, &result), kDunmereOk);
    EXPECT_EQ(result.intValue, 1);
    // Just one message also shows that the successful load before it reported nothing.
    ASSERT_EQ(record.messages.size(), 1u);
    EXPECT_EQ(record.messages[0].rfind("Could not read file: " + missing + "\n", 0), 0u);

    // The save-image dialog opens with the control's size and is answered with OK.
    QTimer answer;
    answer.setInterval(5);
    // The save waits until its modal dialog closes, so the answer has to come from a timer that
    // fires while the dialog runs its event loop. Ticks that find no active dialog do nothing, and
    // the timer tries again 5 ms later.
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    answer.start();
    const std::string out = dir.filePath("view.png").toStdString();
    args[0].text = out.c_str();
    args[1].kind = kDunmereString;
    args[1].text = "png";
    ASSERT_EQ(DunmereInvoke(control, 70, kDunmereMethod, args, 2, &result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
    // The dialog was accepted unchanged, so the picture has the size it proposed, which is the
    // control's own.
    EXPECT_EQ(QImage(QString::fromStdString(out)).size(), QSize(800, 600));
    DunmereDestroyControl(control);
}

} // namespace
