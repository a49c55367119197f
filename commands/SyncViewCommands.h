// Commands for views that follow one another: CmdSyncView copies a whole view (matrix and size)
// into a document, and a drag of them merges into one history entry; CmdSetSyncedView and
// CmdSetUpdateView switch the synchronised-views and update-view flags (not undoable).
#pragma once

#include "commands/CommandRuntime.h"
#include "core/Matrix4x4.h"

#include <memory>

class CmdSyncView : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdSyncView)

public:
    CmdSyncView() = default;
    CmdSyncView(const Halcyne::Matrix4x4& matrix, float viewSize) : m_matrix(matrix), m_viewSize(viewSize) {}
    CmdSyncView(const CmdSyncView&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Fails, changing nothing, for a size that is not positive and finite or a matrix with a
    // non-finite element.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Sync View"; }
    UpdateHint GetUpdateHint() const override { return UpdateViewMatrix; }
    // The newest view wins.
    bool Merge(const Halcyne::Command* next) override;

    const Halcyne::Matrix4x4& GetMatrix() const { return m_matrix; }
    float GetViewSize() const { return m_viewSize; }

private:
    Halcyne::Matrix4x4 m_matrix{Halcyne::Matrix4x4::IdentityMatrix};
    float m_viewSize = 10.0f;
};

class CmdSetSyncedView : public Halcyne::Command {
public:
    CmdSetSyncedView() = default;
    explicit CmdSetSyncedView(int on) : m_on(on) {}
    CmdSetSyncedView(const CmdSetSyncedView&) = default;
    // Off for "off" in any case, on for every other text.
    static std::unique_ptr<CmdSetSyncedView> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Synced View"; }
    bool IsUndoable() const override { return false; }

    int GetSwitch() const { return m_on; }

private:
    int m_on = 0;
};

class CmdSetUpdateView : public Halcyne::Command {
public:
    CmdSetUpdateView() = default;
    explicit CmdSetUpdateView(int on) : m_on(on) {}
    CmdSetUpdateView(const CmdSetUpdateView&) = default;
    // As CmdSetSyncedView::Create.
    static std::unique_ptr<CmdSetUpdateView> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Update View"; }
    // Every bit: the window is redrawn from scratch.
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(0xFF); }
    bool IsUndoable() const override { return false; }

    int GetSwitch() const { return m_on; }

private:
    int m_on = 0;
};
