// Command, CommandDecorator and UpdateDecorator.
#include "datamodel/object/Command.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

namespace Halcyne {

// Gives each command default behaviour and lets one command wrap another. A plain Execute goes
// straight to Do, while a decorator's Do runs the wrapped command between two hooks that are empty
// in CommandDecorator. UpdateDecorator fills the second hook to send the wrapped command's update
// hint through the document's tree.
const CRuntimeClass Command::classCommand = {"Command", static_cast<int>(sizeof(Command)), 0xFFFFu, nullptr,
                                             RUNTIME_CLASS(CObject)};

const CRuntimeClass* Command::GetRuntimeClass() const
{
    return &classCommand;
}

bool Command::DisplayWaitCursor(ChemDoc*) const
{
    return false;
}

bool Command::Execute(ChemDoc* doc)
{
    return Do(doc);
}

std::string Command::GetErrorMessage() const
{
    return m_errorMessage;
}

std::string Command::GetErrorString(const char*) const
{
    return GetErrorMessage();
}

std::string Command::GetResultString(const char*) const
{
    return {};
}

Command::UpdateHint Command::GetUpdateHint() const
{
    return UpdateModel;
}

bool Command::IsSuitable(const ChemDoc*) const
{
    return true;
}

bool Command::IsUndoable() const
{
    return true;
}

bool Command::Merge(const Command*)
{
    return false;
}

void Command::SetErrorMessage(const std::string& message)
{
    m_errorMessage = message;
}

Command::HowBadly Command::WantsCheckpoint() const
{
    return NoCheckpoint;
}

// CommandDecorator

CommandDecorator::CommandDecorator(const Command& command) : m_command(command.Copy()) {}

// The wrapped command is cloned through its virtual Copy, so two decorators never share one; the
// base part starts with an empty error message.
CommandDecorator::CommandDecorator(const CommandDecorator& other) : Command(other), m_command(other.m_command->Copy())
{
}

// The copy is finished before the old command is released, so passing the command already held
// here works.
void CommandDecorator::ReplaceCommand(const Command& command)
{
    m_command = command.Copy();
}

bool CommandDecorator::Execute(ChemDoc* doc)
{
    return m_command->Execute(doc);
}

bool CommandDecorator::Merge(const Command* next)
{
    return m_command->Merge(next);
}

Command::HowBadly CommandDecorator::WantsCheckpoint() const
{
    return m_command->WantsCheckpoint();
}

const char* CommandDecorator::GetName() const
{
    return m_command->GetName();
}

bool CommandDecorator::Do(ChemDoc* doc)
{
    BeginCommand(*m_command, doc);
    const bool result = m_command->Do(doc);
    // Runs after a failure too, with result false, so an override must check it.
    EndCommand(*m_command, doc, result);
    return result;
}

void CommandDecorator::BeginCommand(Command&, ChemDoc*) {}

void CommandDecorator::EndCommand(Command&, ChemDoc*, bool) {}

// UpdateDecorator

UpdateDecorator::UpdateDecorator(const Command& command) : CommandDecorator(command) {}

// Written by hand because Command's assignment is deleted; only the wrapped command changes, and
// this object's own error message stays.
UpdateDecorator& UpdateDecorator::operator=(const UpdateDecorator& other)
{
    if (this != &other)
        ReplaceCommand(other.GetCommand());
    return *this;
}

std::unique_ptr<Command> UpdateDecorator::Copy() const
{
    return std::make_unique<UpdateDecorator>(*this);
}

void UpdateDecorator::EndCommand(Command& command, ChemDoc* doc, bool result)
{
    if (!result || doc == nullptr || doc->GetTreeRoot() == nullptr)
        return;
    // Asked after the run, so the hint may depend on what Do did.
    const Command::UpdateHint hint = command.GetUpdateHint();
    // Compared with UpdateNothing (16) rather than tested for zero, because UpdateAll is 0 and
    // must still be broadcast.
    if (hint != UpdateNothing)
        doc->GetTreeRoot()->BroadcastChange(hint);
}

} // namespace Halcyne
