// The installed command makers.
#include "control/core/CommandSeams.h"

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
    return RotateMaker() ? RotateMaker()(aboutX, aboutY, aboutZ, reset) : nullptr;
}
