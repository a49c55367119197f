// Importer: the base of every structure-file reader and writer. A format answers which file
// types it takes, recognises its content, reads into and writes from a document tree, and keeps
// the message of its last failure. The process-wide import preferences sit behind static
// accessors here, and PostProcess is the pipeline that ends every successful read.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CArchive;

namespace Halcyne {

class Atom;
class ChemDoc;
class ImportOptions;
class Molecule;
class NamedCollection;
class Object;
class Residue;

class Importer {
public:
    // Cells with more atoms than this are not bonded automatically (Cambridge reader).
    static constexpr int ioCellAutobondLimit = 100;

    Importer() = default;
    Importer(const Importer&) = default;
    Importer& operator=(const Importer&) = default;
    virtual ~Importer();

    // A new importer of the same kind with the same message.
    virtual std::unique_ptr<Importer> Copy() const = 0;
    // Whether the lower-case type word (an extension without its dot) is one of this format's.
    virtual bool IsFileType(const std::string& type) const = 0;
    virtual std::string GetFileType() const = 0;
    // The text of a file dialog's filter list, "Name (*.ext) |*.ext|".
    virtual std::string GetFilterString() const = 0;
    // Appends the format's extensions; by default GetFileType once.
    virtual void AppendFileTypeFilter(std::vector<std::string>& types) const;
    // Whether the content at the archive's position is of this format.
    virtual bool Test(CArchive& ar) = 0;
    // Reads everything under parent; false with a message ("Unimplemented importer" here).
    virtual bool Import(CArchive& ar, Object* parent);
    virtual bool ImportChemDoc(CArchive& ar, ChemDoc& doc);
    virtual bool Export(CArchive& ar, Object* root);
    virtual bool ExportChemDoc(CArchive& ar, ChemDoc& doc);
    virtual bool IsBinary() const { return false; }
    virtual bool IsFileGraphicFormat() const { return false; }
    virtual bool IsExporter() const { return false; }
    // Hides active conformations, adds hydrogens, perceives rings, sets charges, turns 2-D
    // drawings into 3-D, builds the protein collections and shows or hides the unit cells, as
    // the preferences say. Every molecule below parent is taken before anything changes.
    virtual void PostProcess(Object* parent);

    std::string GetErrorMessage() const { return m_errorMessage; }

    // The process-wide preferences.
    static void GetOptions(ImportOptions& options);
    static void SetOptions(const ImportOptions& options);
    static bool GetAddHydrogens();
    static void SetAddHydrogens(bool on);
    static bool GetConvert2DMoleculesTo3D();
    static void SetConvert2DMoleculesTo3D(bool on);
    static bool GetCreateAnimation();
    static void SetCreateAnimation(bool on);
    static bool GetDisplayUnitCell();
    static void SetDisplayUnitCell(bool on);
    static bool GetPerceiveAromaticity();
    static void SetPerceiveAromaticity(bool on);
    static bool GetReadSecondaryStructure();
    static void SetReadSecondaryStructure(bool on);
    static bool GetUseAtomChargesFromFile();
    static void SetUseAtomChargesFromFile(bool on);
    static int GetAtomDisplayStyle();
    static void SetAtomDisplayStyle(int style);
    static int GetProteinDisplayStyle();
    static void SetProteinDisplayStyle(int style);
    static int GetDnaRnaDisplayStyle();
    static void SetDnaRnaDisplayStyle(int style);

protected:
    void SetErrorMessage(const std::string& message) { m_errorMessage = message; }

    // The archive file's name without folders, cut before its last "." and upper-cased; empty
    // without a file.
    static std::string MolNameFromArchive(const CArchive& ar);
    // Fixed-width field copy: at most len - 1 characters of src (which may end early at its
    // terminator), zero-filled, trailing blanks removed. len is the field width plus one; below
    // 2 the result is empty (len 0 writes nothing).
    static void StrTokCopy(char* dst, const char* src, int len);

    // PostProcess's decisions, one per molecule or per import.
    static bool WantsConversionTo3D(const Molecule& molecule);
    static bool WantsHydrogens(const Molecule& molecule);
    bool WantsAromaticity() const;

    // Membership rules of the protein collections; a null candidate joins nothing.
    static void AddToBackboneSet(const Atom* atom, NamedCollection& set);
    static void AddToSidechainSet(const Atom* atom, NamedCollection& set);
    static void AddToHydrophobicSet(const Residue* residue, NamedCollection& set);
    static void AddToHydrophilicSet(const Residue* residue, NamedCollection& set);
    static void AddToAcidicSet(const Residue* residue, NamedCollection& set);
    static void AddToBasicSet(const Residue* residue, NamedCollection& set);

private:
    // The six named collections "Backbone" to "Basic" under the molecule, kept even when empty.
    static void FindNamedCollections(Molecule& molecule);

    std::string m_errorMessage;
};

} // namespace Halcyne
