// CmdImport: brings structures into a document from a file, a URL or an archive the caller
// opened (the clipboard). Reads into a temporary document, moves its top-level objects under
// the target's root and finishes with the preferences' post-import steps (an animation over
// the molecules read, default display styles, fitting the view). Only ever adds.
#pragma once

#include "datamodel/object/Command.h"
#include "formats/MoleculeIO.h"

#include <memory>
#include <string>

class CArchive;
class CFile;

namespace Halcyne {
class Importer;
class Object;
}

class CmdImport : public Halcyne::Command {
public:
    enum CmdType : int { LoadMolecule = 0, PasteFrom = 1, LoadURL = 2, Paste = 3, PlayScript = 4 };

    // A file name or URL.
    CmdImport(const Halcyne::MoleculeIO& io, const char* source, CmdType kind, bool fit);
    // An open archive read through the registry by the type; the archive stays the caller's.
    CmdImport(const Halcyne::MoleculeIO& io, CArchive* archive, const std::string& type, CmdType kind, bool fit);
    // An open archive read by a copy of the importer.
    CmdImport(const Halcyne::MoleculeIO& io, const Halcyne::Importer& importer, CArchive* archive, CmdType kind,
              bool fit);
    // Carries no archive.
    CmdImport(const CmdImport& other);
    ~CmdImport() override;

    static std::unique_ptr<CmdImport> Create(const char* text, const Halcyne::MoleculeIO& io);
    static std::unique_ptr<CmdImport> CreateLoadUrl(const char* text, const Halcyne::MoleculeIO& io);

    bool IsURL() const { return m_isURL; }

    bool DisplayWaitCursor(Halcyne::ChemDoc* doc) const override;
    UpdateHint GetUpdateHint() const override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }
    std::unique_ptr<Halcyne::Command> Copy() const override;
    // True when something was read. A file that cannot be opened or read gives false with a
    // message and leaves the document as it was; URL-layer errors (CURLException) pass on.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override;

protected:
    // One Animation over the molecules read (those outside queries) when the preference asks
    // and more than one is found.
    void ProcessAnimations(Halcyne::Object* root);

private:
    bool ReadArchive(Halcyne::ChemDoc& into);
    // Reads the source; sets the type determined for it.
    bool ReadSource(Halcyne::ChemDoc& into, std::string& type);
    bool ReadFile(Halcyne::ChemDoc& into, CFile& file, const std::string& type);
    void ApplyDefaultStyles(Halcyne::ChemDoc* doc) const;

    std::string m_source;
    CmdType m_kind;
    CArchive* m_archive = nullptr;
    std::string m_type;
    bool m_isURL = false;
    bool m_fit;
    std::unique_ptr<Halcyne::Importer> m_importer;
    Halcyne::MoleculeIO m_io;
};
