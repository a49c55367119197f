// What the command tests share: a command processor with undo and redo as the viewer control
// runs one (merging into the newest entry, checkpoints for commands that ask for them, undo by
// restoring the newest checkpoint and replaying the later commands), and a canonical dump of a
// document (tree, classes, properties, flags, coordinates, view) that compares documents
// without looking at object identifiers.
#pragma once

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"

#include <memory>
#include <string>
#include <vector>

namespace commandtest {

class CommandHistory {
public:
    // Commands since the last checkpoint that force one.
    static constexpr int kForcedCheckpointInterval = 15;

    // Starts with one checkpoint of the document as it is.
    explicit CommandHistory(Halcyne::ChemDoc& doc);

    // Runs the command's Do; a failed Do changes no history. With merge, the newest entry may
    // absorb it; otherwise an undoable command records its copy (and a checkpoint when it asks
    // for one) and clears the redo list.
    bool Run(Halcyne::Command& command, bool merge = false);
    bool Undo();
    bool Redo();

    int GetNumEntries() const { return static_cast<int>(m_entries.size()); }
    int GetNumRedo() const { return static_cast<int>(m_redo.size()); }
    // The newest entry's command, or null.
    const Halcyne::Command* Newest() const;

private:
    struct Entry {
        std::unique_ptr<Halcyne::Command> command;
        std::unique_ptr<Halcyne::ChemDoc> checkpoint;
    };

    void Replay(std::size_t from);

    Halcyne::ChemDoc& m_doc;
    std::unique_ptr<Halcyne::ChemDoc> m_base;
    std::vector<Entry> m_entries;
    std::vector<Entry> m_redo;
    int m_sinceCheckpoint = 0;
};

// One line per object in pre-order (depth, class, label, identifier, flags, style, colour,
// scheme, properties, position) and the view (matrix, view size, stereo).
std::string DumpDocument(const Halcyne::ChemDoc& doc);

} // namespace commandtest
