// ImportMOL: the MDL connection table in its V2000 form, single MOL records and SD files of
// several records with their data items. The reader makes a Molecule per record with atoms,
// R-group, head and tail markers, bonds, charges, atom-list elements and the 2-D drawing as a
// separate conformation, and the 3-D query features of the "M  $3D" block; the writer writes
// molecules back with their data items, stereo parities, 2-D coordinates and features.
//
// Atom lists and query bonds are not made into query objects yet: the reader keeps the lines
// that describe them (GetUnreadQueryLines) instead of failing on them, and the writer writes
// none.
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

    // The query lines of the last Import that no object could be made for yet: atom lists and
    // query bonds, in file order.
    const std::vector<std::string>& GetUnreadQueryLines() const { return m_unreadQueryLines; }

private:
    struct RecordState;

    bool ReadAtoms(molscan::LineReader& lines, RecordState& record);
    bool ReadBonds(molscan::LineReader& lines, RecordState& record);
    bool ReadAtomLists(molscan::LineReader& lines, RecordState& record);
    bool ReadPropertiesAndData(molscan::LineReader& lines, RecordState& record);
    bool ReadDataItem(molscan::LineReader& lines, std::string_view head, RecordState& record);
    // An atom list's elements: the atom takes the first; the list itself is kept as a line.
    void ApplyAtomList(RecordState& record, int atomNumber, const std::vector<int>& atomicNumbers,
                       std::string_view line);
    void FinishRecord(RecordState& record);
    // "M  $3D" and the features of the object that can be written, numbered from atoms + 1.
    void AppendFeatureBlock(std::string& out, Object& object, intptr_t atoms) const;
    // The feature of the head's type from the body lines that follow; null with the type's
    // message when a line is malformed or a member it needs is missing.
    GeometryMonitor* ReadFeature(molscan::LineReader& lines, RecordState& record, int type, const std::string& name);

    bool m_write2D = true;
    bool m_endOfRecord = false;
    std::vector<std::string> m_unreadQueryLines;
};

} // namespace Halcyne
