// ImportPDB: Protein Data Bank text files (pdb, ent), read into models, chains, residues and
// atoms and written back as ATOM lines. Reading is line by line with fields at fixed columns
// (ImportPDB.cpp); the end-of-input steps that bond, mark secondary structure and give chains
// their kinds are in ImportPDBBuild.cpp, the optional records (SEQRES, SITE, SSBOND, CISPEP,
// SLTBRG, HYDBND) in ImportPDBRecords.cpp and the writer in ImportPDBExport.cpp.
#pragma once

#include "formats/Importer.h"
#include "formats/PDBSerialMap.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halcyne {

namespace Protein {
enum SecondaryStructure : int32_t;
}

class Atom;
class Cell3d;
class Chain;
class PDBLabelIndex;

class ImportPDB : public Importer {
public:
    ImportPDB();
    // Copies the options and the secondary-structure flag; no per-import data, no remarks.
    ImportPDB(const ImportPDB& other);
    ImportPDB& operator=(const ImportPDB&) = delete;
    ~ImportPDB() override;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "pdb" || type == "ent"; }
    std::string GetFileType() const override { return "pdb"; }
    std::string GetFilterString() const override { return "Brookhaven PDB Files (*.pdb,*.ent) |*.pdb;*.ent|"; }
    void AppendFileTypeFilter(std::vector<std::string>& types) const override;
    // Whether one of the first 25 lines starts a header, remark, atom, cell or source record.
    bool Test(CArchive& ar) override;
    // Reads the whole text under parent and runs the end-of-input steps; true. A CRYST1
    // record whose cell cannot be made leaves a message and no cell.
    bool Import(CArchive& ar, Object* parent) override;
    // The molecules below root as ATOM lines; false with a message, nothing written, when a
    // coordinate or cell length needs more than its eight columns, or a serial or residue
    // number more than hybrid-36 gives its field.
    bool Export(CArchive& ar, Object* root) override;
    bool IsExporter() const override { return true; }

    virtual bool PDBHasSecondaryStructureRecords() const { return m_hasSecondaryStructureRecords; }

    void SetParseRemarks(bool on) { m_parseRemarks = on; }
    bool GetParseRemarks() const { return m_parseRemarks; }
    void SetReadSeqresRecords(bool on) { m_readSeqresRecords = on; }
    bool GetReadSeqresRecords() const { return m_readSeqresRecords; }
    void SetReadAltLocations(bool on) { m_readAltLocations = on; }
    bool GetReadAltLocations() const { return m_readAltLocations; }
    void SetCollectSITEs(bool on) { m_collectSITEs = on; }
    bool GetCollectSITEs() const { return m_collectSITEs; }
    void SetCollectHETATMs(bool on) { m_collectHETATMs = on; }
    bool GetCollectHETATMs() const { return m_collectHETATMs; }
    void SetCollectSSBONDs(bool on) { m_collectSSBONDs = on; }
    bool GetCollectSSBONDs() const { return m_collectSSBONDs; }
    void SetCollectCISPEPs(bool on) { m_collectCISPEPs = on; }
    bool GetCollectCISPEPs() const { return m_collectCISPEPs; }
    void SetCollectSLTBRGs(bool on) { m_collectSLTBRGs = on; }
    bool GetCollectSLTBRGs() const { return m_collectSLTBRGs; }
    void SetCollectHYDBNDs(bool on) { m_collectHYDBNDs = on; }
    bool GetCollectHYDBNDs() const { return m_collectHYDBNDs; }

    // Appends the strings to the remarks; appends the remarks to the array.
    void SetRemarks(const std::vector<std::string>& remarks);
    void GetRemarks(std::vector<std::string>& remarks) const;

    // A pending entry of SEQRES, SITE, SSBOND or CISPEP: group (site name, else empty), residue
    // text (name and number token, bare name for SEQRES) and chain ID ("" for a blank column).
    struct ResidueEntry {
        std::string group;
        std::string residue;
        std::string chain;
    };
    // A pending entry of SLTBRG or HYDBND.
    struct AtomEntry {
        std::string residue;
        std::string chain;
        std::string atom;
    };

protected:
    void SetPDBHasSecondaryStructureRecords(bool on) { m_hasSecondaryStructureRecords = on; }
    void EmptyRemarksArray() { m_remarks.clear(); }
    // The clock of the writer's "Created:" remark.
    virtual std::chrono::system_clock::time_point Now() const { return std::chrono::system_clock::now(); }

    // The element symbol the atom name of columns 13-14 implies (at most two characters).
    static std::string ExtractElement(const std::string& line);
    // The atom name of columns 13-16, a leading digit moved behind (1HG2 gives HG21).
    static std::string ExtractAtomName(const std::string& line);
    static Residue* CreateResidue(Object* parent, const std::string& name, const std::string& label, int id);
    // The cell of a CRYST1 line under parent, or null: no cell for unreadable values, the
    // placeholder 1 1 1 90 90 90 or a non-positive angle; a cell that refuses its group or
    // geometry is discarded with the message "Unrecognizable CRYST1 record.".
    Cell3d* ParseCrystRecord(const std::string& line, Object* parent);

    void ParseSeqresRecord(const std::string& line);
    void ParseSiteRecord(const std::string& line);
    void ParseSSBondRecord(const std::string& line);
    void ParseCISPEPRecord(const std::string& line);
    void ParseSLTBRGRecord(const std::string& line);
    void ParseHYDBNDRecord(const std::string& line);

    // End-of-input steps over the target.
    bool ProcessSecondary(Object* target);
    bool AssignHelix(Object* target, const std::string& line);
    bool AssignSheet(Object* target, const std::string& line);
    bool AssignTurn(Object* target, const std::string& line);
    void ProcessChains(Object* target);
    static void ReparentTheChildren(Chain* from, Chain* to);
    void ProcessSeqRes(Object* target);
    void ProcessActiveSite(Object* target);
    void ProcessSSBonds(Object* target);
    void ProcessCisPeptides(Object* target);
    void ProcessSaltBridges(Object* target);
    void ProcessHydbnds(Object* target);
    void Cleanup();

    const std::vector<ResidueEntry>& GetSeqresEntries() const { return m_seqres; }

private:
    // What the line loop keeps between lines (ImportPDB.cpp).
    struct ReadState;
    void ReadAtomRecord(ReadState& state, const std::string& line);
    void ReadConnectivity(const std::string& line);
    void ReadHeaderRecord(ReadState& state, const std::string& line);
    void ReadModelRecord(ReadState& state, const std::string& line);
    // The next model's or entry's molecule under the target (or the cell) becomes current.
    void StartMolecule(ReadState& state);
    // Pending alternate locations into a "Conformation B" of the last residue.
    void FlushAlternates(ReadState& state);
    void FinishInput(ReadState& state, Object* target);

    // The residue range of a HELIX, SHEET or TURN line marked with the value.
    struct Range;
    bool MarkRange(Object* target, const Range& range, Protein::SecondaryStructure value, bool endFallsBackToStart);
    bool AssignHelixOrTurn(Object* target, const std::string& line, Protein::SecondaryStructure value,
                           bool endFallsBackToStart);
    // The index of labels, built on first use after the tree last changed shape.
    PDBLabelIndex& Labels(Object* target);
    Residue* FindEntryResidue(Object* target, const std::string& chain, const std::string& residue);
    NamedCollection* MakeGroup(Object* target, const std::string& name);
    void CollectResidues(Object* target, const std::vector<ResidueEntry>& entries, const char* name);
    void CollectAtoms(Object* target, const std::vector<AtomEntry>& entries, const char* name);

    PDBSerialMap m_serialMap;
    std::vector<std::string> m_secondaryLines;
    std::vector<ResidueEntry> m_sites;
    std::vector<ResidueEntry> m_seqres;
    std::vector<ResidueEntry> m_ssbonds;
    std::vector<ResidueEntry> m_cispeps;
    std::vector<AtomEntry> m_sltbrgs;
    std::vector<AtomEntry> m_hydbnds;
    bool m_parseRemarks = false;
    std::vector<std::string> m_remarks;
    bool m_readSeqresRecords = false;
    bool m_readAltLocations = false;
    bool m_collectSITEs = false;
    bool m_collectHETATMs = false;
    bool m_collectSSBONDs = false;
    bool m_collectCISPEPs = false;
    bool m_collectSLTBRGs = false;
    bool m_collectHYDBNDs = false;
    bool m_hasSecondaryStructureRecords = false;
    std::unique_ptr<PDBLabelIndex> m_labels;
};

} // namespace Halcyne
