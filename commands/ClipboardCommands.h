// CmdCopy and CmdPaste move objects between documents through the viewer's private clipboard
// format "Molecular Viewer Data": a whole document in the document format. The caller opens
// the archive (storing for a copy, loading for a paste) and owns it; the commands never touch
// the clipboard. A copy of either command carries no archive, and without one Do fails.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>

class CArchive;

class CmdCopy : public Halcyne::Command {
public:
    CmdCopy() = default;
    explicit CmdCopy(CArchive* archive) : m_archive(archive) {}

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Writes the selected objects (each selected object at the top, with its selected
    // descendants), or everything when nothing is selected. The document is not changed; a
    // block that cannot be written fails with the writer's message.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Copy"; }
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    UpdateHint GetUpdateHint() const override { return UpdateNothing; }
    // The tree holds an object.
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    bool IsUndoable() const override { return false; }

private:
    CArchive* m_archive = nullptr;
};

class CmdPaste : public Halcyne::Command {
public:
    CmdPaste() = default;
    explicit CmdPaste(CArchive* archive) : m_archive(archive) {}

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Reads the whole clipboard document first: a damaged or foreign one fails with the
    // reader's message and leaves the target as it was, selection included. Then the pasted
    // objects are the selection: loose atoms, bonds, residues and chains go into one new
    // molecule (amino acids into one new AminoAcidChain, nucleotides into one new
    // NucleicAcidChain), everything else to the top of the tree.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Paste"; }
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(UpdateModel | UpdateViewMatrix); }
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }

private:
    CArchive* m_archive = nullptr;
};
