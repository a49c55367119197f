// Menu 215: the table, its state and command handlers, and the Qt popup built from it.
#include "control/menu/ContextMenu.h"

#include "commands/AtomEditCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/SurfaceCommands.h"
#include "control/core/ControlView.h"
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/dialogs/WindowBases.h"
#include "control/menu/EditDisplayCommands.h"
#include "control/menu/FileCommands.h"
#include "control/menu/MenuSeams.h"
#include "control/options/PropertiesDialog.h"
#include "control/settings/ViewerSettings.h"
#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/SelectionQueryScope.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/Surface.h"

#include <QAction>
#include <QMenu>

#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Both ends belong to the range. FindMenuRow accepts every id in it, not just those with a row.
constexpr int kFirstToolId = 11000;
constexpr int kLastToolId = 11998;
// The quality ids are consecutive, so subtracting this one gives the quality value: 32777 is 0,
// 32778 is 1, 32779 is 2 and 32780 is 3, the same as kUltraQualityValue.
constexpr int kLowQualityId = 32777;
constexpr int kUltraQualityId = 32780;
constexpr int32_t kUltraQualityValue = 3;

// Style numbers of the display-mode items.
const std::map<int, int32_t> kAtomStyles = {{32784, 0}, {230, 1}, {236, 2}, {224, 3}, {218, 9}, {227, 4}, {232, 5}};
// Every row that uses RunProteinStyle needs its id here, because the handler looks it up with
// at(), which throws for a missing key. The same holds for the atom and nucleic maps with their
// handlers.
const std::map<int, int32_t> kProteinStyles = {{32785, 0}, {226, 7}, {225, 4}, {231, 1},
                                               {228, 2},   {235, 3}, {237, 5}, {234, 6}};
const std::map<int, int32_t> kNucleicStyles = {{32786, 0}, {229, 1}, {233, 2}, {223, 3}};
// Both StateMonitor and RunMonitor look ids up here with at(), so a monitor row without an entry
// would throw as soon as its state is asked.
const std::map<int, MonitorKind> kMonitors = {{246, MonitorKind::Distance}, {243, MonitorKind::Angle},
                                              {248, MonitorKind::Dihedral}, {245, MonitorKind::Chirality},
                                              {247, MonitorKind::HBond},    {244, MonitorKind::Bump}};

Halcyne::TreeRoot& Root(CqvxVeskCtrl& control)
{
    // Dereferenced without a test, so the document must have a tree root before the menu code
    // runs.
    return *control.GetDoc().GetTreeRoot();
}

// The kinds of objects the states ask about, and which of them lie below a root: one walk that
// stops once every kind was seen, each class tested once.
const unsigned* CensusKinds(std::size_t& count)
{
    // The position in this list is the kind's bit in TakeCensus, so the list must not outgrow the
    // bits of an unsigned. A state handler that asks Holds about a further class gets a right
    // answer without an entry here, but pays for a walk of its own.
    static const unsigned kinds[] = {Halcyne::Object::classType,          Halcyne::Atom::classType,
                                     Halcyne::AminoAcidChain::classType,  Halcyne::NucleicAcidChain::classType,
                                     Halcyne::Annotation::classType,      Halcyne::GeometryMonitor::classType,
                                     Halcyne::Surface::classType};
    count = std::size(kinds);
    return kinds;
}

// A snapshot of the tree. The map has an entry for each kind in CensusKinds, true or false, so a
// missing key means that the class was not looked for.
struct Census {
    std::map<unsigned, bool> found;
    bool anySelected = false; // any node below the root
    bool sawGap = false;      // a null child, where the tree's own iterators stop
};

// Walks the tree with its own stack instead of recursion, so depth costs no call stack. The root
// itself is not tested; only the nodes below it count.
Census TakeCensus(const Halcyne::TreeRoot& root)
{
    std::size_t count = 0;
    const unsigned* kinds = CensusKinds(count);
    Census census;
    // The entries start as false, so that a kind never met is a definite no in Holds and does not
    // send it back to the tree.
    for (std::size_t k = 0; k < count; ++k)
        census.found[kinds[k]] = false;
    std::size_t missing = count;
    // IsA runs only for the first node of each class type, and later nodes of that class reuse the
    // mask. This needs the answer of IsA to depend on the class type alone.
    std::unordered_map<unsigned, unsigned> maskOfClass; // class type -> bits of the kinds it is
    std::vector<const Halcyne::Object*> pending;
    for (int i = 0; i < root.GetNumChildren(); ++i)
        pending.push_back(root.GetChild(i));
    unsigned seen = 0;
    // Stops early only when every kind was found and a selected node was met. If one kind is
    // absent or nothing is selected, the whole tree is walked.
    while (!pending.empty() && (missing > 0 || !census.anySelected)) {
        const Halcyne::Object* node = pending.back();
        pending.pop_back();
        // A null child is noted and passed over, and the walk goes on with the remaining nodes.
        // MenuStateBatch uses the note to decide whether the selection answer may be shared.
        if (node == nullptr) {
            census.sawGap = true;
            continue;
        }
        census.anySelected = census.anySelected || node->IsSelected();
        // try_emplace tells whether the class is new; if it is, the zero mask is filled in at
        // once.
        auto [it, added] = maskOfClass.try_emplace(node->GetClassType(), 0u);
        if (added)
            for (std::size_t k = 0; k < count; ++k)
                if (node->IsA(kinds[k]))
                    it->second |= 1u << k;
        // Keeps only the kinds not met before. With a mask of 011 and seen at 001, fresh is 010
        // and missing drops by one. Counting a kind twice would take the unsigned count below its
        // true value and end the walk wrongly.
        const unsigned fresh = it->second & ~seen;
        if (fresh != 0) {
            seen |= fresh;
            for (std::size_t k = 0; k < count; ++k)
                if ((fresh & (1u << k)) != 0) {
                    census.found[kinds[k]] = true;
                    --missing;
                }
        }
        for (int i = 0; i < node->GetNumChildren(); ++i)
            pending.push_back(node->GetChild(i));
    }
    return census;
}

// The census of the batch that is open, for its control.
struct OpenCensus {
    // Null means that no batch is open. MenuStateBatch tells the outermost batch by this, and
    // Holds compares it with its own control.
    const CqvxVeskCtrl* control = nullptr;
    Census census;
};
OpenCensus& CurrentCensus()
{
    // One census for the process, shared by Holds and the batches. Only the batch that filled it
    // clears it.
    static OpenCensus census;
    return census;
}

// Whether an object of the class lies below the root.
bool Holds(CqvxVeskCtrl& control, unsigned classType)
{
    // Inside a batch for this control the answer comes from the snapshot. Outside one, for another
    // control or for a class that is not among the kinds, the tree is searched directly.
    const OpenCensus& census = CurrentCensus();
    if (census.control == &control) {
        const auto it = census.census.found.find(classType);
        if (it != census.census.found.end())
            return it->second;
    }
    return Root(control).HasDescendent(classType);
}

MenuItemState Enabled(bool on)
{
    // Only the enabled flag is set. With no text in the result, ApplyState keeps the caption the
    // item already has.
    MenuItemState state;
    state.enabled = on;
    return state;
}

MenuItemState Checked(bool on)
{
    // Sets only the check mark and leaves the enabled flag at the struct's default.
    MenuItemState state;
    state.checked = on;
    return state;
}

int32_t CallSeam(const ControlMenuSeams::Member& seam, CqvxVeskCtrl& control)
{
    // A seam nobody has filled does nothing and gives 1. The command handlers below drop the
    // result, so choosing such an item simply has no effect.
    return seam ? seam(control) : 1;
}

// ---- state handlers

MenuItemState StateAlways(CqvxVeskCtrl&, int) { return {}; }
MenuItemState StateImport(CqvxVeskCtrl& c, int) { return Enabled(!c.GetLockInput()); }
MenuItemState StateSaveAs(CqvxVeskCtrl& c, int) { return Enabled(Holds(c, Halcyne::Object::classType)); }
MenuItemState StateObjectChild(CqvxVeskCtrl& c, int)
{
    // Counts only the direct children of the root, while StateSaveAs accepts an object at any
    // depth. It asks the tree itself and does not use the census.
    return Enabled(Root(c).GetNumChildren(Halcyne::Object::classType) > 0);
}
MenuItemState StatePaste(CqvxVeskCtrl& c, int)
{
    // An unset seam leaves Paste disabled. The input lock is tested first, so the seam is not
    // called while input is locked.
    const auto& canPaste = GetControlMenuSeams().CanPaste;
    return Enabled(!c.GetLockInput() && canPaste && canPaste(c));
}
// The command object is built only to ask whether it would apply; it is not carried out. The
// hydrogen and surface states do the same with their commands.
MenuItemState StateSelectAll(CqvxVeskCtrl& c, int) { return Enabled(CmdSelectAll().IsSuitable(&c.GetDoc())); }
MenuItemState StateUndo(CqvxVeskCtrl& c, int)
{
    // The control supplies the caption along with the flag, and it replaces the one from the table
    // when it is not empty. Redo works the same way.
    const MenuState undo = c.GetUndoMenuState();
    MenuItemState state = Enabled(undo.enabled);
    state.text = undo.text;
    return state;
}
MenuItemState StateRedo(CqvxVeskCtrl& c, int)
{
    const MenuState redo = c.GetRedoMenuState();
    MenuItemState state = Enabled(redo.enabled);
    state.text = redo.text;
    return state;
}
// Compares with the id that was asked for, not the id of the row. FindMenuRow can answer for a
// tool id without a row of its own, such as 11500, and the check is still right for that id.
MenuItemState StateTool(CqvxVeskCtrl& c, int id) { return Checked(c.GetCurrentToolId() == id); }
MenuItemState StateAtomStyle(CqvxVeskCtrl& c, int) { return Enabled(Holds(c, Halcyne::Atom::classType)); }
MenuItemState StateProteinStyle(CqvxVeskCtrl& c, int)
{
    return Enabled(Holds(c, Halcyne::AminoAcidChain::classType));
}
MenuItemState StateNucleicStyle(CqvxVeskCtrl& c, int)
{
    return Enabled(Holds(c, Halcyne::NucleicAcidChain::classType));
}
MenuItemState StateStyleSheet(CqvxVeskCtrl& c, int)
{
    // With no seam set the item is disabled, so it cannot lead to a sheet that does not exist.
    const auto& applies = GetControlMenuSeams().DisplayStyleSheetApplies;
    return Enabled(applies && applies(c));
}
MenuItemState StateStereo(CqvxVeskCtrl& c, int) { return Checked(c.GetDoc().GetStereo()); }
MenuItemState StateSpin(CqvxVeskCtrl& c, int) { return Checked(c.GetSpin()); }
MenuItemState StateHydrogens(CqvxVeskCtrl& c, int id)
{
    // Id 239 adds and every other id removes, so this handler fits only the two hydrogen rows.
    // RunHydrogens makes the same choice.
    const auto operation = id == 239 ? CmdHydrogens::hAdd : CmdHydrogens::hRemove;
    return Enabled(CmdHydrogens(operation, Halcyne::Atom::AllHydrogens).IsSuitable(&c.GetDoc()));
}
MenuItemState StateLabels(CqvxVeskCtrl& c, int) { return Enabled(Holds(c, Halcyne::Annotation::classType)); }
MenuItemState StateMonitor(CqvxVeskCtrl& c, int id) { return Enabled(IsMonitorSuitable(c, kMonitors.at(id))); }
MenuItemState StateMonitors(CqvxVeskCtrl& c, int)
{
    return Enabled(Holds(c, Halcyne::GeometryMonitor::classType));
}
MenuItemState StateSurface(CqvxVeskCtrl& c, int)
{
    return Enabled(CmdSurface(Halcyne::SolidSurface::SurfaceStyle::Soft).IsSuitable(&c.GetDoc()));
}
MenuItemState StateSurfaces(CqvxVeskCtrl& c, int) { return Enabled(Holds(c, Halcyne::Surface::classType)); }
// Turns the id back into a value: 32779 - 32777 = 2 is checked when the quality is 2. A new
// quality item would have to keep the ids consecutive.
MenuItemState StateQuality(CqvxVeskCtrl& c, int id) { return Checked(c.GetGraphicsQuality() == id - kLowQualityId); }
// The properties dialog needs exactly one selected object.
MenuItemState StateProperties(CqvxVeskCtrl& c, int) { return Enabled(FindPropertiesObject(Root(c)) != nullptr); }
MenuItemState StateDepthCue(CqvxVeskCtrl& c, int) { return Checked(c.GetDepthCue()); }
MenuItemState StateFastRender(CqvxVeskCtrl& c, int) { return Checked(c.GetFastRender()); }

// ---- command handlers

void RunImport(CqvxVeskCtrl& c, int) { RunImportDialog(c); }
void RunSaveAs(CqvxVeskCtrl& c, int) { RunSaveAsDialog(c); }
// This handler and the others that go through CallSeam reach their action only when the seam has
// been set.
void RunLaunch(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().LaunchInViewer, c); }
void RunCut(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().Cut, c); }
void RunCopy(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().Copy, c); }
void RunPaste(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().Paste, c); }
void RunDelete(CqvxVeskCtrl& c, int) { c.Delete(); }
void RunSelectAll(CqvxVeskCtrl& c, int) { c.SelectAll(); }
void RunUndo(CqvxVeskCtrl& c, int) { c.Undo(); }
void RunRedo(CqvxVeskCtrl& c, int) { c.Redo(); }
// Passes on the id it was given, which may be a tool id that has no row in the menu.
void RunTool(CqvxVeskCtrl& c, int id) { c.SelectTool(id); }
void RunAtomStyle(CqvxVeskCtrl& c, int id) { SetAtomStyle(c, kAtomStyles.at(id)); }
void RunProteinStyle(CqvxVeskCtrl& c, int id) { SetProteinStyle(c, kProteinStyles.at(id)); }
void RunNucleicStyle(CqvxVeskCtrl& c, int id) { SetNucleicAcidStyle(c, kNucleicStyles.at(id)); }
void RunStyleSheet(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().ShowDisplayStyleSheet, c); }
void RunStereo(CqvxVeskCtrl& c, int) { ToggleStereo(c); }
void RunFitToView(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().FitToView, c); }
void RunSpin(CqvxVeskCtrl& c, int) { c.ToggleSpin(); }
void RunHydrogens(CqvxVeskCtrl& c, int id) { id == 239 ? HydrogensAdd(c) : HydrogensRemove(c); }
void RunLabelsAdd(CqvxVeskCtrl& c, int) { MenuLabelsAdd(c); }
void RunLabelsRemove(CqvxVeskCtrl& c, int) { LabelsRemove(c); }
void RunMonitor(CqvxVeskCtrl& c, int id) { CreateMonitor(c, kMonitors.at(id)); }
void RunMonitorsRemove(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().MonitorsRemove, c); }
void RunSurfaceCreate(CqvxVeskCtrl& c, int) { CreateSurfaceFromMenu(c); }
void RunSurfacesRemove(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().SurfacesRemove, c); }
void RunQuality(CqvxVeskCtrl& c, int id)
{
    // The warning comes up only for ultra quality, with the option on and a surface in the tree,
    // and PassUltraWarning is called last so that it is not reached otherwise. If it returns
    // false, the quality stays as it was. Commands normally run outside a batch, so Holds searches
    // the tree here.
    if (id == kUltraQualityId && ProcessOptions::GetShowUltraWarning() != 0 &&
        Holds(c, Halcyne::Surface::classType) && !PassUltraWarning(c))
        return;
    c.SetGraphicsQuality(id == kUltraQualityId ? kUltraQualityValue : id - kLowQualityId);
}
// Turns over the current value, so the command and the check mark from StateDepthCue follow the
// same property.
void RunDepthCue(CqvxVeskCtrl& c, int) { c.SetDepthCue(!c.GetDepthCue()); }
void RunFastRender(CqvxVeskCtrl& c, int) { c.SetFastRender(!c.GetFastRender()); }
void RunOptions(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().ShowOptionsSheet, c); }
void RunProperties(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().ShowPropertiesDialog, c); }
void RunAbout(CqvxVeskCtrl& c, int) { CallSeam(GetControlMenuSeams().AboutBox, c); }

// One row a line, in the menu's order.
const std::vector<MenuRow> kRows = {
    {MenuRowKind::SubMenu, 0, "menu.file", nullptr, nullptr},
    {MenuRowKind::Item, 216, "menu.file.import", StateImport, RunImport},
    {MenuRowKind::Item, 57604, "menu.file.saveAs", StateSaveAs, RunSaveAs},
    {MenuRowKind::Item, 32783, "menu.file.launch", StateObjectChild, RunLaunch},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.edit", nullptr, nullptr},
    {MenuRowKind::Item, 57635, "menu.edit.cut", StateObjectChild, RunCut},
    {MenuRowKind::Item, 57634, "menu.edit.copy", StateObjectChild, RunCopy},
    {MenuRowKind::Item, 57637, "menu.edit.paste", StatePaste, RunPaste},
    {MenuRowKind::Item, 11010, "menu.edit.delete", StateObjectChild, RunDelete},
    {MenuRowKind::Item, 57642, "menu.edit.selectAll", StateSelectAll, RunSelectAll},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 57643, "menu.edit.undo", StateUndo, RunUndo},
    {MenuRowKind::Item, 57644, "menu.edit.redo", StateRedo, RunRedo},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.mouse", nullptr, nullptr},
    {MenuRowKind::Item, 11000, "menu.mouse.select", StateTool, RunTool},
    {MenuRowKind::Item, 11001, "menu.mouse.rotate", StateTool, RunTool},
    {MenuRowKind::Item, 11002, "menu.mouse.translate", StateTool, RunTool},
    {MenuRowKind::Item, 11003, "menu.mouse.zoom", StateTool, RunTool},
    {MenuRowKind::Item, 11006, "menu.mouse.torsion", StateTool, RunTool},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.displayMode", nullptr, nullptr},
    {MenuRowKind::Item, 32784, "menu.displayMode.atomsOff", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Item, 230, "menu.displayMode.line", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Item, 236, "menu.displayMode.stick", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Item, 224, "menu.displayMode.ballAndStick", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Item, 218, "menu.displayMode.scaledBallAndStick", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Item, 227, "menu.displayMode.cpk", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Item, 232, "menu.displayMode.polyhedron", StateAtomStyle, RunAtomStyle},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32785, "menu.displayMode.proteinsOff", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 226, "menu.displayMode.cAlphaWire", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 225, "menu.displayMode.cAlphaStick", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 231, "menu.displayMode.lineRibbon", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 228, "menu.displayMode.flatRibbon", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 235, "menu.displayMode.tubeRibbon", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 237, "menu.displayMode.tube", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Item, 234, "menu.displayMode.schematic", StateProteinStyle, RunProteinStyle},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32786, "menu.displayMode.nucleicOff", StateNucleicStyle, RunNucleicStyle},
    {MenuRowKind::Item, 229, "menu.displayMode.ladder", StateNucleicStyle, RunNucleicStyle},
    {MenuRowKind::Item, 233, "menu.displayMode.rings", StateNucleicStyle, RunNucleicStyle},
    {MenuRowKind::Item, 223, "menu.displayMode.arrows", StateNucleicStyle, RunNucleicStyle},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 222, "menu.displayStyle", StateStyleSheet, RunStyleSheet},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32789, "menu.stereo", StateStereo, RunStereo},
    {MenuRowKind::Item, 32772, "menu.fitToView", StateObjectChild, RunFitToView},
    {MenuRowKind::Item, 249, "menu.spin", StateSpin, RunSpin},
    {MenuRowKind::SubMenu, 0, "menu.tools", nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.tools.hydrogens", nullptr, nullptr},
    {MenuRowKind::Item, 239, "menu.tools.hydrogens.add", StateHydrogens, RunHydrogens},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 240, "menu.tools.hydrogens.remove", StateHydrogens, RunHydrogens},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.tools.labels", nullptr, nullptr},
    {MenuRowKind::Item, 241, "menu.tools.labels.add", StateObjectChild, RunLabelsAdd},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 242, "menu.tools.labels.remove", StateLabels, RunLabelsRemove},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.tools.monitors", nullptr, nullptr},
    {MenuRowKind::Item, 246, "menu.tools.monitors.distance", StateMonitor, RunMonitor},
    {MenuRowKind::Item, 243, "menu.tools.monitors.angle", StateMonitor, RunMonitor},
    {MenuRowKind::Item, 248, "menu.tools.monitors.dihedral", StateMonitor, RunMonitor},
    {MenuRowKind::Item, 245, "menu.tools.monitors.chirality", StateMonitor, RunMonitor},
    {MenuRowKind::Item, 247, "menu.tools.monitors.hBond", StateMonitor, RunMonitor},
    {MenuRowKind::Item, 244, "menu.tools.monitors.bump", StateMonitor, RunMonitor},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32788, "menu.tools.monitors.remove", StateMonitors, RunMonitorsRemove},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.tools.surface", nullptr, nullptr},
    {MenuRowKind::Item, 238, "menu.tools.surface.create", StateSurface, RunSurfaceCreate},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32787, "menu.tools.surface.remove", StateSurfaces, RunSurfacesRemove},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::SubMenu, 0, "menu.options", nullptr, nullptr},
    {MenuRowKind::Item, 32777, "menu.options.low", StateQuality, RunQuality},
    {MenuRowKind::Item, 32778, "menu.options.medium", StateQuality, RunQuality},
    {MenuRowKind::Item, 32779, "menu.options.high", StateQuality, RunQuality},
    {MenuRowKind::Item, 32780, "menu.options.ultra", StateQuality, RunQuality},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32781, "menu.options.depthCue", StateDepthCue, RunDepthCue},
    {MenuRowKind::Item, 32782, "menu.options.fastRender", StateFastRender, RunFastRender},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32769, "menu.options.more", StateAlways, RunOptions},
    {MenuRowKind::EndSubMenu, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 32774, "menu.properties", StateProperties, RunProperties},
    {MenuRowKind::Separator, 0, nullptr, nullptr, nullptr},
    {MenuRowKind::Item, 1, "menu.about", StateAlways, RunAbout},
};

// Rows whose state can show a check mark.
bool IsCheckable(const MenuRow& row)
{
    // Rows are recognised by their state handler. A new handler built on Checked must be added to
    // this list, or its items are not checkable and show no mark.
    for (const MenuStateHandler handler : {StateTool, StateStereo, StateSpin, StateQuality, StateDepthCue, StateFastRender})
        if (row.state == handler)
            return true;
    return false;
}

void ApplyState(CqvxVeskCtrl& control, QAction& action)
{
    // The id comes from the data that BuildContextMenu stored in the action, so that has to be set
    // before this is called.
    const int id = action.data().toInt();
    const MenuItemState state = GetMenuItemState(control, id);
    action.setEnabled(state.enabled);
    action.setChecked(state.checked);
    // Only Undo and Redo supply a text. When it is empty, the caption already on the action stays.
    if (!state.text.empty())
        action.setText(QString::fromStdString(state.text));
}

// Sets the states of a menu's own items each time it opens.
void FollowStates(CqvxVeskCtrl& control, QMenu& menu)
{
    // The menu is also the context object, so the connection ends with it. The control is held by
    // reference and must outlive the menu. The signal comes from each menu separately, which is
    // why every submenu needs its own connection.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&control, &menu] {
        // All the items of the opening menu share one walk of the tree, which ends with this
        // handler, before a command can run.
        const MenuStateBatch batch(control);
        for (QAction* action : menu.actions()) {
            // Separators and submenu entries carry no id, so asking for their state would find no
            // row and disable the entry.
            if (!action->isSeparator() && action->menu() == nullptr)
                ApplyState(control, *action);
        }
    });
}

} // namespace

const std::vector<MenuRow>& ContextMenuRows()
{
    return kRows;
}

// Finds the row that answers for an id. An exact match wins; otherwise an id in the tool range
// falls back to the first tool row. So 11010 gives Delete, 11500 gives the row of 11000, and 12000
// gives null.
const MenuRow* FindMenuRow(int id)
{
    const auto isTool = [](int value) { return value >= kFirstToolId && value <= kLastToolId; };
    const MenuRow* toolRow = nullptr;
    for (const MenuRow& row : kRows) {
        // Separators and submenu marks all have id 0 and no handlers, so they must not match a
        // request for id 0.
        if (row.kind != MenuRowKind::Item)
            continue;
        // An id of its own (Delete's 11010 lies in the tool range) goes before the range.
        if (row.id == id)
            return &row;
        // Remembered but not returned yet, because a later row may still match the id exactly.
        // Testing the handler keeps Delete, whose id is also in the range, from being taken for a
        // tool.
        if (toolRow == nullptr && row.run == RunTool && isTool(row.id))
            toolRow = &row;
    }
    return isTool(id) ? toolRow : nullptr;
}

MenuItemState GetMenuItemState(CqvxVeskCtrl& control, int id)
{
    const MenuRow* row = FindMenuRow(id);
    // The handler gets the requested id, not row->id, which matters for tools reached through the
    // range. An unknown id comes back disabled.
    return row != nullptr ? row->state(control, id) : Enabled(false);
}

bool RunMenuCommand(CqvxVeskCtrl& control, int id)
{
    // The item's state is not asked here, so a caller that must respect a disabled item checks
    // GetMenuItemState first. True means that a handler was called, even if it had nothing to do.
    const MenuRow* row = FindMenuRow(id);
    if (row == nullptr)
        return false;
    row->run(control, id);
    return true;
}

// While a batch is open, Holds answers from the census taken here and does not notice later
// changes to the tree. Keep batches around state queries and not around commands that add or
// remove objects.
MenuStateBatch::MenuStateBatch(CqvxVeskCtrl& control)
{
    OpenCensus& census = CurrentCensus();
    // Only a batch opened while no other is open takes the census and later clears it. A nested
    // one keeps just its selection scope and uses the census already there if it is for the same
    // control.
    m_outer = census.control == nullptr;
    m_selection = std::make_unique<Halcyne::SelectionQueryScope>(Root(control));
    if (m_outer) {
        // One walk answers both the kinds and whether anything is selected.
        census.census = TakeCensus(Root(control));
        // Set after the walk has finished. If TakeCensus throws, the control is still null and no
        // unfinished census is left open.
        census.control = &control;
        // After a null child the walk may have reached nodes that the tree's own iterators would
        // not, so its selection answer could differ from theirs and is not passed on.
        if (!census.census.sawGap)
            m_selection->SetAnyNodeSelected(census.census.anySelected);
    }
}

MenuStateBatch::~MenuStateBatch()
{
    // A nested batch leaves the census alone; clearing it would send the rest of the outer batch
    // back to searching the tree for each item.
    if (m_outer)
        CurrentCensus() = OpenCensus();
}

std::unique_ptr<QMenu> BuildContextMenu(CqvxVeskCtrl& control)
{
    // Covers the first state of every item in all the submenus with one walk. It closes on return,
    // so the census is gone by the time the popup is shown.
    const MenuStateBatch batch(control);
    auto popup = std::make_unique<QMenu>(&control);
    // The last entry is the menu being filled. SubMenu rows push and EndSubMenu rows pop, so the
    // two must balance in the table: an extra end would remove the popup itself and leave back()
    // without a menu.
    std::vector<QMenu*> open{popup.get()};
    for (const MenuRow& row : kRows) {
        QMenu& menu = *open.back();
        switch (row.kind) {
        case MenuRowKind::SubMenu: {
            QMenu* sub = menu.addMenu(QString::fromUtf8(EnglishText(row.textKey).data(),
                                                        static_cast<int>(EnglishText(row.textKey).size())));
            // The states set during building can be old by the time a submenu is opened, so it
            // reads them again then.
            FollowStates(control, *sub);
            open.push_back(sub);
            break;
        }
        case MenuRowKind::EndSubMenu: open.pop_back(); break;
        case MenuRowKind::Separator: menu.addSeparator(); break;
        case MenuRowKind::Item: {
            const std::string_view text = EnglishText(row.textKey);
            QAction* action = menu.addAction(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
            // Comes before ApplyState, which reads the id back from the action.
            action->setData(row.id);
            // Also before ApplyState, since a check mark takes effect only on a checkable action.
            action->setCheckable(IsCheckable(row));
            ApplyState(control, *action);
            const int id = row.id;
            // The id is captured by value. The control is the context object, so the connection
            // also ends if the control goes away first.
            QObject::connect(action, &QAction::triggered, &control, [&control, id] { RunMenuCommand(control, id); });
            break;
        }
        }
    }
    // The popup itself holds items such as the stereo and spin toggles directly, so it needs the
    // same refresh as the submenus.
    FollowStates(control, *popup);
    return popup;
}

void CqvxVeskCtrl::ShowContextMenu(int x, int y)
{
    // The setting blocks only this way of showing the menu. GetMenuItemState and RunMenuCommand do
    // not look at it.
    if (!GetEnableContextMenu())
        return;
    std::unique_ptr<QMenu> menu = BuildContextMenu(*this);
    // The point is in the coordinates of the view when there is one, and of the control otherwise.
    // The cast gives both branches the same type.
    QWidget* owner = GetView() != nullptr ? static_cast<QWidget*>(GetView()) : this;
    // exec returns once the menu is closed, and the chosen command runs through the triggered
    // signal in the meantime. The repaint therefore comes after it, while the popup still exists.
    menu->exec(owner->mapToGlobal(QPoint(x, y)));
    RepaintViewsAfterModal();
}
