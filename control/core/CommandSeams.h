// Where the control builds commands of the command library: by default the library's own
// command; a test may install a maker of its own (and installs null to go back). The options
// command, which the library does not have yet, stands in here with the narrow effect the
// control needs.
#pragma once

#include <functional>
#include <memory>

namespace Halcyne {
class Command;
class DataModelOptions;
} // namespace Halcyne

// CmdRotate (degrees about x, y and z, reset flag).
using RotateCommandMaker = std::function<std::unique_ptr<Halcyne::Command>(double, double, double, bool)>;
void SetRotateCommandMaker(RotateCommandMaker maker);
std::unique_ptr<Halcyne::Command> MakeRotateCommand(double aboutX, double aboutY, double aboutZ, bool reset);

std::unique_ptr<Halcyne::Command> MakeSelectAllCommand();
// CmdDelete: the selection, or everything when nothing is selected.
std::unique_ptr<Halcyne::Command> MakeDeleteCommand();
// "Set Options": the document takes the options; the view updates the drawing settings.
std::unique_ptr<Halcyne::Command> MakeOptionsCommand(const Halcyne::DataModelOptions& options);
