// The installed command makers, and the stand-in options command.
#include "control/core/CommandSeams.h"

#include "commands/DeleteGroupCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/DataModelOptions.h"
#include "datamodel/object/TreeRoot.h"

#include <vector>

namespace {

RotateCommandMaker& RotateMaker()
{
    static RotateCommandMaker maker;
    return maker;
}

class SeamOptionsCommand : public Halcyne::Command {
public:
    explicit SeamOptionsCommand(const Halcyne::DataModelOptions& options) : m_options(options) {}
    SeamOptionsCommand(const SeamOptionsCommand& other) : Command(other), m_options(other.m_options) {}
    std::unique_ptr<Halcyne::Command> Copy() const override { return std::make_unique<SeamOptionsCommand>(*this); }
    UpdateHint GetUpdateHint() const override { return UpdateGraphics; }
    const char* GetName() const override { return "Set Options"; }
    bool Do(Halcyne::ChemDoc* doc) override
    {
        if (doc == nullptr)
            return false;
        doc->SetOptions(m_options);
        return true;
    }

private:
    Halcyne::DataModelOptions m_options;
};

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
    return std::make_unique<SeamOptionsCommand>(options);
}
