// Command: the base of every change to a document, with what the viewer must redraw afterwards
// and whether the history needs a checkpoint. CommandDecorator wraps another command;
// UpdateDecorator runs it and then broadcasts the change through the document's tree.
#pragma once

#include "platform/Object.h"

#include <memory>
#include <string>

namespace Halcyne {

class ChemDoc;

class Command : public CObject {
public:
    // What the view must update after the command, as bits.
    enum UpdateHint : int32_t { UpdateAll = 0, UpdateModel = 1, UpdateViewMatrix = 2, UpdateGraphics = 4, UpdateNothing = 16 };
    // Whether the history entry needs a checkpoint of the document taken after the command.
    enum HowBadly : int32_t { NoCheckpoint = 0, NeedsCheckpoint = 2 };

    static const CRuntimeClass classCommand;
    const CRuntimeClass* GetRuntimeClass() const override;

    Command() = default;
    // The error message is not copied.
    Command(const Command&) : CObject() {}
    Command& operator=(const Command&) = delete;
    ~Command() override = default;

    virtual bool DisplayWaitCursor(ChemDoc* doc) const;
    virtual bool Execute(ChemDoc* doc);
    virtual std::string GetErrorMessage() const;
    virtual std::string GetErrorString(const char* context) const;
    virtual std::string GetResultString(const char* context) const;
    virtual UpdateHint GetUpdateHint() const;
    virtual bool IsSuitable(const ChemDoc* doc) const;
    virtual bool IsUndoable() const;
    // Lets this history entry absorb a following command; the base refuses.
    virtual bool Merge(const Command* next);
    virtual void SetErrorMessage(const std::string& message);
    virtual HowBadly WantsCheckpoint() const;
    virtual std::unique_ptr<Command> Copy() const = 0;
    // True on success; on failure the reason is left with SetErrorMessage.
    virtual bool Do(ChemDoc* doc) = 0;
    virtual const char* GetName() const = 0;

private:
    std::string m_errorMessage;
};

class CommandDecorator : public Command {
public:
    bool Execute(ChemDoc* doc) override;
    bool Merge(const Command* next) override;
    HowBadly WantsCheckpoint() const override;
    const char* GetName() const override;
    // Brackets the wrapped command's Do with BeginCommand and EndCommand.
    bool Do(ChemDoc* doc) override;
    virtual void BeginCommand(Command& command, ChemDoc* doc);
    virtual void EndCommand(Command& command, ChemDoc* doc, bool result);

    const Command& GetCommand() const { return *m_command; }

protected:
    // Wraps a copy of the command; the caller keeps its own.
    explicit CommandDecorator(const Command& command);
    CommandDecorator(const CommandDecorator& other);
    void ReplaceCommand(const Command& command);

private:
    std::unique_ptr<Command> m_command;
};

class UpdateDecorator : public CommandDecorator {
public:
    explicit UpdateDecorator(const Command& command);
    UpdateDecorator(const UpdateDecorator& other) = default;
    UpdateDecorator& operator=(const UpdateDecorator& other);

    std::unique_ptr<Command> Copy() const override;
    // After a successful run with a hint other than UpdateNothing, broadcasts the hint.
    void EndCommand(Command& command, ChemDoc* doc, bool result) override;
};

} // namespace Halcyne
