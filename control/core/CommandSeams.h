// Where the control builds commands of the command library: by default the library's own
// command; a test may install a maker of its own (and installs null to go back).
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
// CmdOptions named "Set Options".
std::unique_ptr<Halcyne::Command> MakeOptionsCommand(const Halcyne::DataModelOptions& options);
