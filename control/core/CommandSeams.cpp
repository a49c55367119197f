// The installed command makers, and the two stand-in commands.
#include "control/core/CommandSeams.h"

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

class SeamDeleteCommand : public Halcyne::Command {
public:
    std::unique_ptr<Halcyne::Command> Copy() const override { return std::make_unique<SeamDeleteCommand>(*this); }
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }
    UpdateHint GetUpdateHint() const override { return UpdateModel; }
    const char* GetName() const override { return "Delete"; }
    bool Do(Halcyne::ChemDoc* doc) override
    {
        Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
        if (root == nullptr)
            return false;
        const bool anySelected = root->IsAnySelected();
        std::vector<Halcyne::TreeNode*> doomed;
        for (int i = 0; i < root->GetNumChildren(); ++i) {
            Halcyne::TreeNode* child = root->GetChild(i);
            if (!anySelected || child->IsSelected())
                doomed.push_back(child);
        }
        for (Halcyne::TreeNode* child : doomed) {
            child->SetParent(nullptr); // hands it back; the tree owned it until now
            std::unique_ptr<Halcyne::TreeNode> owned(child);
        }
        return true;
    }
};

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
    return std::make_unique<SeamDeleteCommand>();
}

std::unique_ptr<Halcyne::Command> MakeOptionsCommand(const Halcyne::DataModelOptions& options)
{
    return std::make_unique<SeamOptionsCommand>(options);
}
