// CViewerDocument: the control's document with its undo history and redo list. Every command
// runs through Execute; undo restores the newest stored checkpoint (the whole document, held as
// its stored bytes) and runs again the commands recorded after it. CHistoryEntry holds one
// recorded command and, at times, the checkpoint of the state after it; CHistoryList owns
// entries, newest first.
#pragma once

#include "datamodel/object/DataModelOptions.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
class ChemDoc;
class Command;
} // namespace Halcyne

// The state of a whole document kept for undo: its stored bytes (what a save writes), zstd
// compressed as they are written, and the options those leave out: about a tenth of the live
// tree, so that a load keeps one live document. A document the store refuses (too deeply
// nested to load again) is kept as a full copy instead.
class CDocumentCheckpoint {
public:
    // A block of the compressed bytes.
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };

    // Null when memory runs out.
    static std::unique_ptr<CDocumentCheckpoint> Take(const Halcyne::ChemDoc& doc);
    CDocumentCheckpoint(const CDocumentCheckpoint&) = delete;
    CDocumentCheckpoint& operator=(const CDocumentCheckpoint&) = delete;
    ~CDocumentCheckpoint();

    // Replaces the document's tree, matrix and options with the kept ones; false, changing
    // nothing, when they cannot be read back.
    bool RestoreInto(Halcyne::ChemDoc& doc) const;
    // Bytes held beyond the object itself.
    std::size_t GetHeldBytes() const;
    // The stored bytes before compression.
    uint64_t GetStoredBytes() const { return m_storedBytes; }
    bool IsFullCopy() const { return m_copy != nullptr; }

private:
    CDocumentCheckpoint() = default;

    // The compressed bytes in blocks: growing never copies what was written, nor holds it twice.
    std::vector<Block> m_blocks;
    uint64_t m_storedBytes = 0;
    Halcyne::DataModelOptions m_options;
    std::unique_ptr<Halcyne::ChemDoc> m_copy;
};

// Commands recorded between forced checkpoints, and the trimming depth of the history.
inline constexpr int kDefaultHistoryDepth = 15;

class CHistoryEntry {
public:
    // A recorded command: a copy of it, and a checkpoint of the document (which already holds
    // the command's effect) when the command wants one.
    CHistoryEntry(const Halcyne::Command& command, const Halcyne::ChemDoc& doc);
    // A base checkpoint of the document, without a command.
    explicit CHistoryEntry(const Halcyne::ChemDoc& doc);
    virtual ~CHistoryEntry();
    CHistoryEntry(const CHistoryEntry&) = delete;
    CHistoryEntry& operator=(const CHistoryEntry&) = delete;

    // The stored command's name, else "Checkpoint".
    virtual std::string GetName() const;
    // The entry becomes a pure checkpoint.
    virtual void DropCommand();
    // Restores the checkpoint, else runs the stored command; false without either.
    virtual bool Apply(Halcyne::ChemDoc& doc);
    // Restores the checkpoint (and runs the stored command again when replay is on).
    virtual bool Restore(Halcyne::ChemDoc& doc);
    // Folds the newer command into the stored one. Nothing changes unless the whole merge is
    // accepted, so a refused merge never leaves a stored command that absorbed the newer one.
    virtual bool Merge(const Halcyne::Command& newer, Halcyne::ChemDoc& doc);
    virtual bool RetakeCheckpoint(const Halcyne::ChemDoc& doc);

    bool HasCheckpoint() const { return m_checkpoint != nullptr; }
    bool HasCommand() const { return m_command != nullptr; }
    bool GetReplayCommand() const { return m_replayCommand; }
    const CDocumentCheckpoint* GetCheckpoint() const { return m_checkpoint.get(); }
    const Halcyne::Command* GetCommand() const { return m_command.get(); }
    // A merge asked for a fresh checkpoint, which is taken once the gesture ends rather than at
    // every step of a drag (see TakePendingCheckpoint).
    bool IsCheckpointPending() const { return m_checkpointPending; }
    // Takes the checkpoint that merges left pending; the document must be in this entry's state.
    void TakePendingCheckpoint(const Halcyne::ChemDoc& doc);
    // The pending checkpoint can no longer be taken: the entry replays its command instead.
    void ForgetPendingCheckpoint();

private:
    std::unique_ptr<CDocumentCheckpoint> m_checkpoint;
    std::unique_ptr<Halcyne::Command> m_command;
    bool m_replayCommand = false;
    bool m_checkpointPending = false;
};

// Entries, index 0 the head (newest). Owns them.
class CHistoryList {
public:
    CHistoryList() = default;
    virtual ~CHistoryList() = default;
    CHistoryList(const CHistoryList&) = delete;
    CHistoryList& operator=(const CHistoryList&) = delete;

    // Deletes the oldest entries until at most count remain.
    virtual void Truncate(int count);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    CHistoryEntry* GetHead() const { return m_entries.empty() ? nullptr : m_entries.front().get(); }
    CHistoryEntry* GetAt(int index) const { return m_entries[static_cast<std::size_t>(index)].get(); }
    void AddHead(std::unique_ptr<CHistoryEntry> entry) { m_entries.push_front(std::move(entry)); }
    std::unique_ptr<CHistoryEntry> RemoveHead();

private:
    std::deque<std::unique_ptr<CHistoryEntry>> m_entries;
};

// Told of document changes that the history makes (code 1: a checkpoint was restored).
class CDocumentObserver {
public:
    virtual ~CDocumentObserver() = default;
    virtual bool WantsNotification(int code) = 0;
    virtual void Notify(Halcyne::ChemDoc& doc, int code) = 0;
};

class CViewerDocument {
public:
    // The depth is the history's process-wide setting; a depth of 0 or less records nothing.
    explicit CViewerDocument(int historyDepth = kDefaultHistoryDepth);
    virtual ~CViewerDocument();
    CViewerDocument(const CViewerDocument&) = delete;
    CViewerDocument& operator=(const CViewerDocument&) = delete;

    Halcyne::ChemDoc& GetDoc() { return *m_doc; }
    const Halcyne::ChemDoc& GetDoc() const { return *m_doc; }

    // Makes the current document the only undo state.
    virtual void ResetHistory();
    // Runs the command's Do; on success folds it into the newest entry (merge set and the
    // entry accepts it) or records it. A failing command changes no history.
    virtual bool Execute(Halcyne::Command& command, bool merge);
    virtual void CheckpointNow();
    // Empty text when there is nothing to name.
    virtual std::string GetRedoName() const;
    virtual std::string GetUndoName() const;
    virtual bool CanRedo() const;
    virtual bool CanUndo() const;
    virtual bool Redo();
    virtual bool Undo();
    virtual void AddObserver(CDocumentObserver* observer);
    virtual void RemoveObserver(CDocumentObserver* observer);
    virtual void NotifyObservers(int code);
    // Takes the checkpoint a merged gesture left pending; the control calls it when a drag
    // ends. Every other operation of the history takes it first as well.
    void EndGesture();

    const CHistoryList& GetUndoList() const { return m_undoList; }
    const CHistoryList& GetRedoList() const { return m_redoList; }
    int GetCommandsSinceCheckpoint() const { return m_commandsSinceCheckpoint; }
    int GetHistoryDepth() const { return m_historyDepth; }

protected:
    virtual bool MergeIntoNewest(const Halcyne::Command& command);
    virtual bool ReplayToNewest();
    virtual void ForceCheckpointIfDue();
    virtual void Record(const Halcyne::Command& command);
    virtual void TrimHistory();

private:
    // Whether the newest entry would take the command, tried on a copy of its command.
    bool NewestWouldMerge(const Halcyne::Command& command) const;
    // After a failed replay: the newest checkpoint becomes the document and the entries above it
    // (the one being undone first) wait on the redo list, so nothing is lost and the document
    // is exactly a recorded state.
    void RecoverFromFailedReplay(std::unique_ptr<CHistoryEntry> undone);

    std::unique_ptr<Halcyne::ChemDoc> m_doc;
    int m_commandsSinceCheckpoint = 0;
    int m_historyDepth = kDefaultHistoryDepth;
    CHistoryList m_redoList;
    CHistoryList m_undoList;
    std::vector<CDocumentObserver*> m_observers;
};
