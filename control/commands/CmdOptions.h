// CmdOptions: the control's own undoable command that applies a whole set of document options.
// The options sheet and every property setter that changes a document option run it, so each
// such change is one undo step; a change of the drawing quality also reaches the process-wide
// quality of chains and surfaces and has the surfaces made again.
#pragma once

#include "commands/CommandRuntime.h"
#include "datamodel/object/DataModelOptions.h"

#include <memory>
#include <string>

class CmdOptions : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdOptions)

public:
    // The name the command carries when the caller gives none.
    static constexpr const char* kDefaultName = "Set Options";

    // A null name gives the default one.
    explicit CmdOptions(const Halcyne::DataModelOptions& options, const char* name = nullptr);
    CmdOptions(const CmdOptions&) = default;
    CmdOptions& operator=(const CmdOptions&) = delete;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return m_name.c_str(); }
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(kAllHintBits); }
    bool IsUndoable() const override { return true; }
    // Takes a newer CmdOptions's clipping adjustments and keeps everything else.
    bool Merge(const Halcyne::Command* next) override;
    HowBadly WantsCheckpoint() const override { return NoCheckpoint; }
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return false; }

    const Halcyne::DataModelOptions& GetOptions() const { return m_options; }

    // Sets the process-wide drawing quality of chains and surfaces and marks every applicable
    // surface of the document for regeneration.
    static void ApplyDisplayQuality(Halcyne::ChemDoc& doc, int quality);

private:
    static constexpr int kAllHintBits = 255;

    Halcyne::DataModelOptions m_options;
    std::string m_name;
};
