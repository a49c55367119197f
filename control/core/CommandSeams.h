// Where the control builds commands of the command library that it does not link yet: each
// maker answers null until the library provides the command, and a caller that gets null
// runs nothing. Tests and the library's own start-up install the makers.
#pragma once

#include <functional>
#include <memory>

namespace Halcyne {
class Command;
}

// CmdRotate (degrees about x, y and z, reset flag).
using RotateCommandMaker = std::function<std::unique_ptr<Halcyne::Command>(double, double, double, bool)>;
void SetRotateCommandMaker(RotateCommandMaker maker);
std::unique_ptr<Halcyne::Command> MakeRotateCommand(double aboutX, double aboutY, double aboutZ, bool reset);
