// The installed command makers.
#include "control/core/CommandSeams.h"

#include "commands/ViewCommands.h"
#include "datamodel/object/Command.h"

namespace {

RotateCommandMaker& RotateMaker()
{
    static RotateCommandMaker maker;
    return maker;
}

} // namespace

void SetRotateCommandMaker(RotateCommandMaker maker)
{
    RotateMaker() = std::move(maker);
}

std::unique_ptr<Halcyne::Command> MakeRotateCommand(double aboutX, double aboutY, double aboutZ, bool reset)
{
    if (RotateMaker())
        return RotateMaker()(aboutX, aboutY, aboutZ, reset);
    return std::make_unique<CmdRotate>(static_cast<float>(aboutX), static_cast<float>(aboutY),
                                       static_cast<float>(aboutZ), reset ? 1 : 0);
}
