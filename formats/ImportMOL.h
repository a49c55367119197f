// ImportMOL: the MDL connection table in its V2000 form, single MOL records and SD files of
// several records with their data items. The reader makes a Molecule per record with atoms,
// R-group, head and tail markers, bonds, charges, atom-list elements and the 2-D drawing as a
// separate conformation, and the query terms: atom lists as query atoms, query bond types as
// query bonds, and the 3-D query features of the "M  $3D" block. The writer writes molecules
// back with their data items, stereo parities, 2-D coordinates and query terms.
#pragma once

#include "formats/Importer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyne {

class Atom;
class Bond;
class Color;
class GeometryMonitor;
class Molecule;
class QueryAtom;

namespace molscan {
class LineReader;
}

class ImportMOL : public Importer {
public:
    // Lines are read in pieces of at most this many characters.
    static constexpr std::size_t kLineLimit = 1023;
    // The counts line holds three digits: larger molecules are refused by the writer.
    static constexpr int kMaxAtoms = 999;
    static constexpr int kMaxBonds = 999;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override;
    std::string GetFileType() const override { return "mol"; }
    std::string GetFilterString() const override
    {
        return "MDL MOL Files (*.mol,*.sdf,*.sd,*.mdl) |*.mol;*.sdf;*.sd;*.mdl|";
    }
    void AppendFileTypeFilter(std::vector<std::string>& types) const override;
    // Whether the second line has "2D" (else "3D") first at index 20.
    bool Test(CArchive& ar) override;
    // Every record into a molecule under parent, then PostProcess. False when a record fails
    // (the records before it stay, and what the failing one built); running out of text where
    // a record would begin is the normal end, so empty text succeeds.
    bool Import(CArchive& ar, Object* parent) override;
    // One record per query, then per molecule with atoms; false when a record was refused (the
    // others are still written).
    bool Export(CArchive& ar, Object* root) override;
    bool IsExporter() const override { return true; }

    // One record; false with the message on the first bad line.
    virtual bool ImportMol(molscan::LineReader& lines, Object* target);
    // One record of the object; count is the number of records of the whole export.
    virtual bool ExportMol(CArchive& ar, Object* object, int count);
    // Atom-block charge code to formal charge (1 → +3, 2 → +2, 3 → +1, 5 → −1, 6 → −2, 7 → −3).
    virtual void InterpretChargeAndSet(Atom* atom, int code);
    virtual int InterpretChargeAndGet(const Atom* atom) const;
    virtual int GetMDLBondOrder(const Bond* bond) const;
    virtual int GetWedgeValue(int wedge) const;
    // The parity of the atom's four neighbours by their numbers in the record being written.
    virtual int GetStereoParity(Atom* atom) const;

    // The feature type code of the "M  $3D" block (PointOffset -1 to -3, Line -4, Plane -5,
    // Centroid and Point -7, Normal -8, Distance -9, Angle -12, Dihedral -15, Exclusion -16,
    // Location -17); 0 for what is not written.
    virtual int GetMDLFeature(const GeometryMonitor* feature) const;
    // Whether every monitored item already has its number in the record being written (at most
    // 83 of them, each at most 999, as the three-character fields hold).
    virtual bool CanWriteFeature(const GeometryMonitor* feature) const;
    // The feature's body lines after its head line.
    virtual bool WriteFeature(std::string& out, const GeometryMonitor* feature, int type) const;
    virtual int GetMDLColor(const Color& color) const;

    // One record and the rest of its lines up to its "$$$$".
    bool ImportNextMolecule(molscan::LineReader& lines, Object* target);

    void SetWrite2D(bool on) { m_write2D = on; }
    bool GetWrite2D() const { return m_write2D; }

    // A query bond on the bond for MDL bond type 5 ("Single Double"), 6 ("Single Aromatic"),
    // 7 ("Double Aromatic") or any other ("Any").
    void MakeQueryBond(Bond* bond, int type);
    // The bonds below the object whose MDL type is a query type (above 4).
    virtual int GetNumValidQueryBonds(Object* object) const;
    // The query atom's list words (split at blanks and commas) appended; their number, at most 5.
    virtual int GetAtomListArray(const QueryAtom* query, std::vector<std::string>& entries) const;

private:
    struct RecordState;

    bool ReadAtoms(molscan::LineReader& lines, RecordState& record);
    bool ReadBonds(molscan::LineReader& lines, RecordState& record);
    bool ReadAtomLists(molscan::LineReader& lines, RecordState& record);
    bool ReadPropertiesAndData(molscan::LineReader& lines, RecordState& record);
    bool ReadDataItem(molscan::LineReader& lines, std::string_view head, RecordState& record);
    // An atom list's elements: the atom takes the first and carries a query atom listing them
    // all, excluding them when the flag begins with "T".
    void ApplyAtomList(RecordState& record, int atomNumber, const std::vector<int>& atomicNumbers,
                       std::string_view flag);
    void FinishRecord(RecordState& record);
    // The atom-list block of the query atoms, in its old form and then as "M  ALS" lines.
    void AppendAtomLists(std::string& out, const std::vector<QueryAtom*>& queries) const;
    // "M  $3D" and the features of the object that can be written, numbered from atoms + 1.
    void AppendFeatureBlock(std::string& out, Object& object, intptr_t atoms) const;
    // The feature of the head's type from the body lines that follow; null with the type's
    // message when a line is malformed or a member it needs is missing.
    GeometryMonitor* ReadFeature(molscan::LineReader& lines, RecordState& record, int type, const std::string& name);

    bool m_write2D = true;
    bool m_endOfRecord = false;
};

} // namespace Halcyne
