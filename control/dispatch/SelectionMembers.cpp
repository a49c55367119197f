// Selection, property text and view members.
#include "control/dispatch/SelectionMembers.h"

#include "commands/PropertyCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "control/core/CommandSeams.h"
#include "control/core/VeskControl.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"

#include <cmath>
#include <memory>

namespace {

// Turns selection, property and view requests into commands and runs them through the control's
// Execute; only GetObjectProperty and IsSelectAllEnabled look at the document without running
// anything. Each command belongs to the member that builds it and is destroyed when that member
// returns. This constant is the specification SetObjectProperty uses to reach the selected
// objects.
constexpr const char* kSelectedObjects = "object select=true";
// The selection-set kind of the selected objects themselves.
constexpr int kSelectedObjectsKind = 1;

// A fixed set of six ASCII characters, so the result does not depend on the locale and bytes above
// 127 count as text.
bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Works on its own copy. The empty test must come first, because back() on an empty string is
// undefined.
std::string TrimEnd(std::string text)
{
    while (!text.empty() && IsBlankChar(text.back()))
        text.pop_back();
    return text;
}

// For "  Color \t" the loop stops at index 2, substr gives "Color \t" and TrimEnd leaves "Color".
// For blank text start reaches size(), where substr is still valid and gives an empty string.
std::string Trim(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlankChar(text[start]))
        ++start;
    return TrimEnd(text.substr(start));
}

// Execute answers non-zero on success and an SCODE is 0 on success, so the value is inverted here.
int32_t RunSelectionCommand(CqvxVeskCtrl& control, Halcyne::Command& command)
{
    return control.Execute(command, 0, 1) != 0 ? 0 : 1;
}

} // namespace

int32_t UnselectAll(CqvxVeskCtrl& control)
{
    CmdUnSelectAll command;
    return RunSelectionCommand(control, command);
}

bool IsSelectAllEnabled(CqvxVeskCtrl& control)
{
    // The temporary command is only asked whether it suits the document; it is never executed.
    return CmdSelectAll().IsSuitable(&control.GetDoc());
}

int32_t SelectFromSpec(CqvxVeskCtrl& control, const std::string& selectionSpec)
{
    CmdSetProperty command(CmdPropertyFields::SelectionSpec(selectionSpec));
    return RunSelectionCommand(control, command);
}

int32_t SetObjectProperty(CqvxVeskCtrl& control, const std::string& propertyName, const std::string& newValue)
{
    CmdPropertyFields fields;
    // The target is fixed here, so the caller's text can fill only the name and the value.
    fields.specifications.push_back(kSelectedObjects);
    fields.name = Trim(propertyName);
    fields.value = Trim(newValue);
    CmdSetProperty command(std::move(fields));
    return RunSelectionCommand(control, command);
}

std::string GetObjectProperty(CqvxVeskCtrl& control, const std::string& propertyName)
{
    const Halcyne::TreeRoot* root = control.GetDoc().GetTreeRoot();
    // Without a tree the answer is the same empty text as for an unusable selection.
    if (root == nullptr)
        return {};
    Halcyne::OrdCollection selected;
    root->GetSelectionSet(selected, kSelectedObjectsKind);
    if (selected.GetSize() != 1)
        return {};
    return selected.GetAt(0)->GetPropertyAsString(propertyName);
}

int32_t Rotate(CqvxVeskCtrl& control, float x, float y, float z)
{
    // Tested before the command is built, so one NaN or infinity among the three stops the whole
    // rotation.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 1;
    std::unique_ptr<Halcyne::Command> command = MakeRotateCommand(x, y, z, false);
    return RunSelectionCommand(control, *command);
}

int32_t Translate(CqvxVeskCtrl& control, float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 1;
    CmdTranslate command(x, y, z);
    return RunSelectionCommand(control, command);
}

int32_t Zoom(CqvxVeskCtrl& control, float scale)
{
    CmdZoom command(scale);
    return RunSelectionCommand(control, command);
}

int32_t FitToView(CqvxVeskCtrl& control)
{
    CmdFitView command;
    return RunSelectionCommand(control, command);
}

int32_t ResetRotation(CqvxVeskCtrl& control)
{
    // The same factory as in Rotate, but with the last flag true and zero angles; with false, zero
    // angles would ask for a turn by nothing.
    std::unique_ptr<Halcyne::Command> command = MakeRotateCommand(0, 0, 0, true);
    return RunSelectionCommand(control, *command);
}
