// The installed command makers.
#include "control/core/CommandSeams.h"

#include "commands/DeleteGroupCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "control/commands/CmdOptions.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/DataModelOptions.h"
#include "datamodel/object/TreeRoot.h"

#include <vector>

namespace {

// Builds the commands the control runs, so that callers need not know the concrete classes. Only
// rotation can be redirected: its maker lives in a function-local static, created at first use and
// shared by the whole process. The other functions construct their command directly.
RotateCommandMaker& RotateMaker()
{
    static RotateCommandMaker maker;
    return maker;
}

} // namespace

void SetRotateCommandMaker(RotateCommandMaker maker)
{
    // An empty maker restores the default, because MakeRotateCommand tests for one on each call.
    RotateMaker() = std::move(maker);
}

std::unique_ptr<Halcyne::Command> MakeRotateCommand(double aboutX, double aboutY, double aboutZ, bool reset)
{
    if (RotateMaker())
        return RotateMaker()(aboutX, aboutY, aboutZ, reset);
    // The library command takes floats and an integer flag; an installed maker receives the
    // doubles and the bool unchanged.
    return std::make_unique<CmdRotate>(static_cast<float>(aboutX), static_cast<float>(aboutY),
                                       static_cast<float>(aboutZ), reset ? 1 : 0);
}

std::unique_ptr<Halcyne::Command> MakeSelectAllCommand()
{
    return std::make_unique<CmdSelectAll>();
}

std::unique_ptr<Halcyne::Command> MakeDeleteCommand()
{
    return std::make_unique<CmdDelete>();
}

std::unique_ptr<Halcyne::Command> MakeOptionsCommand(const Halcyne::DataModelOptions& options)
{
    // Passing no name makes CmdOptions use its default one.
    return std::make_unique<CmdOptions>(options);
}
