// The view synchronisation commands.
#include "commands/SyncViewCommands.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"

#include <cmath>

using Halcyne::ChemDoc;
using Halcyne::Command;

// Carries a view, or an on/off switch, into the documents. A view is a matrix and a size that are
// checked together and then written together, and successive views collapse into the latest one
// through the runtime class defined here. The switch commands turn their text into 0 or 1 on
// creation; running one passes that value either to a flag shared by all documents or to the one
// document given.
CMD_IMPLEMENT_DYNAMIC(CmdSyncView, &Command::classCommand)

namespace {

bool SyncViewMatrixIsFinite(const Halcyne::Matrix4x4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.Get(i, j)))
                return false;
    return true;
}

int SyncViewSwitchFromText(const char* text)
{
    // Null text counts as on: "OFF" gives 0, while "no" or null gives 1.
    return Halcyne::cmdtext::EqualsNoCase(text != nullptr ? text : "", "off") ? 0 : 1;
}

} // namespace

std::unique_ptr<Command> CmdSyncView::Copy() const
{
    return std::make_unique<CmdSyncView>(*this);
}

bool CmdSyncView::Do(ChemDoc* doc)
{
    // All checks precede both setters, so a refused view never leaves a new matrix beside an old
    // size. The isfinite test is needed for NaN, which passes the <= 0 comparison.
    if (doc == nullptr || !std::isfinite(m_viewSize) || m_viewSize <= 0 || !SyncViewMatrixIsFinite(m_matrix))
        return false;
    doc->SetMatrix(m_matrix);
    doc->SetViewSize(m_viewSize);
    return true;
}

bool CmdSyncView::Merge(const Command* next)
{
    // This test makes the static_cast below valid; on refusal this command keeps its own view.
    if (next == nullptr || !next->IsKindOf(RUNTIME_CLASS(CmdSyncView)))
        return false;
    const auto* other = static_cast<const CmdSyncView*>(next);
    m_matrix = other->m_matrix;
    m_viewSize = other->m_viewSize;
    return true;
}

std::unique_ptr<CmdSetSyncedView> CmdSetSyncedView::Create(const char* text)
{
    return std::make_unique<CmdSetSyncedView>(SyncViewSwitchFromText(text));
}

std::unique_ptr<Command> CmdSetSyncedView::Copy() const
{
    return std::make_unique<CmdSetSyncedView>(*this);
}

// The flag is static, so a null document succeeds too.
bool CmdSetSyncedView::Do(ChemDoc*)
{
    ChemDoc::SetSyncronizedViews(m_on != 0);
    return true;
}

std::unique_ptr<CmdSetUpdateView> CmdSetUpdateView::Create(const char* text)
{
    return std::make_unique<CmdSetUpdateView>(SyncViewSwitchFromText(text));
}

std::unique_ptr<Command> CmdSetUpdateView::Copy() const
{
    return std::make_unique<CmdSetUpdateView>(*this);
}

bool CmdSetUpdateView::Do(ChemDoc* doc)
{
    if (doc == nullptr)
        return false;
    doc->SetUpdateView(m_on != 0);
    return true;
}
