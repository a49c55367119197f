// The "Set Options" command.
#include "control/commands/CmdOptions.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/surface/Surface.h"

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::DataModelOptions;

// Applies a set of data model options to a document as a command that keeps its own copy of them.
// Do hands them to the document and, when the graphics quality changed, calls ApplyDisplayQuality
// to pass the new level to chains and surfaces.
CMD_IMPLEMENT_DYNAMIC(CmdOptions, &Command::classCommand)

CmdOptions::CmdOptions(const DataModelOptions& options, const char* name)
    : m_options(options), m_name(name != nullptr ? name : kDefaultName)
{
}

std::unique_ptr<Command> CmdOptions::Copy() const
{
    return std::make_unique<CmdOptions>(*this);
}

bool CmdOptions::Do(ChemDoc* doc)
{
    if (doc == nullptr)
        return false;
    DataModelOptions current;
    // The old quality must be read before UpdateOptions writes the new options to the document.
    doc->GetOptions(current);
    const int before = current.GetGraphicsQuality();
    m_options.UpdateOptions(*doc);
    if (m_options.GetGraphicsQuality() != before)
        ApplyDisplayQuality(*doc, m_options.GetGraphicsQuality());
    return true;
}

bool CmdOptions::Merge(const Command* next)
{
    const auto* newer = dynamic_cast<const CmdOptions*>(next);
    if (newer == nullptr)
        return false;
    // Only these two values are taken over; the rest of the newer command's options, quality
    // included, are not.
    m_options.SetZFarAdj(newer->m_options.GetZFarAdj());
    m_options.SetZNearAdj(newer->m_options.GetZNearAdj());
    return true;
}

void CmdOptions::ApplyDisplayQuality(ChemDoc& doc, int quality)
{
    // These static settings are not tied to one document, and they are set even when the tree has
    // no root.
    Halcyne::Chain::SetDisplayQuality(quality);
    Halcyne::Surface::SetDisplayQuality(quality);
    const Halcyne::TreeRoot* root = doc.GetTreeRoot();
    if (root == nullptr)
        return;
    Halcyne::OrdCollection surfaces;
    root->GetApplicableObjects(surfaces, Halcyne::Surface::classType);
    for (int i = 0; i < surfaces.GetSize(); ++i)
        if (auto* surface = dynamic_cast<Halcyne::Surface*>(surfaces.GetAt(i)))
            surface->SetRegenerate(true);
}
