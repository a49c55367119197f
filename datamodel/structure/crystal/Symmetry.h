// The space group of a periodic cell: table number, names, qualifier and choice of the loaded
// setting, the ordered operator list (other objects refer to operators by index), and a flag
// that records edits of the list. Filled from the built-in tables through SpaceGroupBuilder.
#pragma once

#include "datamodel/object/Base.h"
#include "datamodel/object/ClassRegistration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class Cell;
class SymmetryOp;
class SymTableEntry;

class Symmetry : public Base {
    HALCYNE_DECLARE_CLASS(Symmetry)

    enum SymNameType : int32_t { Name = 0, LongName = 1, AltName = 2 };
    enum SymQualifier : int32_t {
        Origin1 = 0,
        Origin2 = 1,
        AUnique = 2,
        BUnique = 3,
        CUnique = 4,
        Hexagonal = 5,
        Rhombohedral = 6,
    };
    // Stored and copied, but given no meaning by the data model.
    enum LatticeType : int32_t {};
    enum SymCenterType : int32_t {};
    // GetSymmetryIndex lists the space groups for SpaceGroups and the plane groups otherwise.
    enum SymType : int32_t { SpaceGroups = 3 };

    // Longest texts the load operations take as a symbol or a setting; longer ones name nothing.
    static constexpr std::size_t kMaxGroupWord = 123;
    static constexpr std::size_t kMaxSettingText = 123;
    static constexpr std::size_t kMaxName = 39;

    Symmetry();
    // Copies the static data only; the copy has no operators.
    Symmetry(const Symmetry& other);
    // Copies the static data and every operator.
    Symmetry& operator=(const Symmetry& other);
    ~Symmetry() override;

    // Old documents: the cell, six 32-bit values, the three names and the operator array.
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    virtual int GetTableNumber() const;
    virtual void SetName(const std::string& name);
    virtual std::string GetName() const;
    virtual void SetLongName(const std::string& name);
    virtual std::string GetLongName() const;
    virtual void SetAltName(const std::string& name);
    virtual std::string GetAltName() const;
    // Names 0, 1 and 2 in index order.
    virtual void GetAllSymmetryNames(std::string names[3]) const;
    virtual void SetLatticeType(LatticeType type);
    virtual LatticeType GetLatticeType() const;
    virtual void SetCenterType(SymCenterType type);
    virtual SymCenterType GetCenterType() const;
    // "B-Unique", or with withChoice "B-Unique Choice: 2": the setting text that the text form
    // of LoadSpaceGroup reads back.
    virtual std::string QualifierString(bool withChoice) const;
    virtual int GetNumSymmetryOps() const;

    // Text form: a group number or symbol, and a setting text such as "C-Unique Choice: 2".
    // False (nothing changed) when the group text holds neither a number nor a word.
    virtual bool LoadSpaceGroup(const std::string& groupText, const std::string& settingText);
    // Name form: a symbol or a text that begins with a group number.
    virtual bool LoadSpaceGroup(const std::string& name, const std::string& qualifier, int choice);
    // Number form: 1..230, others are taken as 1.
    virtual bool LoadSpaceGroup(int number, const std::string& qualifier, int choice);

    // Takes ownership of the operator.
    virtual void AddSymmetryOp(std::unique_ptr<SymmetryOp> op);
    // Deletes operator i and sets the changed flag; nothing for an index out of range.
    virtual void RemoveSymmetryOp(int i);
    // Copies name and matrix of op into operator i and sets the changed flag.
    virtual void ReplaceSymmetryOp(int i, const SymmetryOp& op);
    // Operator i, or null for an index out of range.
    virtual SymmetryOp* GetSymmetryOp(int i) const;

    virtual std::string InfoText(bool unused) const;
    virtual std::string OperatorText() const;
    virtual void ClearSymmetryOps();
    virtual void CopyStaticData(const Symmetry& other);
    virtual void CopyOperatorData(const Symmetry& other);
    // Reads "<qualifier word> <word> <choice>": sets the qualifier (0 for an unknown word) and,
    // when the choice is above 1, the choice.
    virtual void EncodeQualifiers(const std::string& text);
    virtual void SetSymmetryName(SymNameType type, const std::string& name);
    virtual const std::string& GetSymmetryName(SymNameType type) const;
    virtual void GetSymmetryName(SymNameType type, std::string& name) const;

    void SetQualifier(SymQualifier qualifier) { m_qualifier = qualifier; }
    SymQualifier GetQualifier() const { return m_qualifier; }
    int GetChoice() const { return m_choice; }
    bool IsChanged() const { return m_changed != 0; }
    void SetCell(Cell* cell) { m_cell = cell; }
    Cell* GetCell() const { return m_cell; }

    // Copies a found setting in; false (nothing changed) for an entry without operators.
    bool LoadTableEntry(const SymTableEntry& entry);
    // Replaces the operator list by the built operators, in order.
    void LoadOperators(const SymTableEntry& entry);

    // "14   P21/C" for the space groups, "1  P1" for the plane groups; returns the line count.
    static int GetSymmetryIndex(std::vector<std::string>& lines, SymType type);
    // "B-Unique Choice: 1", ... for a group text; returns the line count.
    static int GetSymmetryQualifiers(const std::string& groupText, std::vector<std::string>& lines);
    // The qualifier words by value: "Origin-1" ... "Rhombohedral".
    static const std::vector<std::string>& QualifierWords();

    // Whether the text form of LoadSpaceGroup would load the group asked for: false when it
    // would fall back to P1 (an unknown symbol, a symbol whose setting does not exist, a number
    // outside 1..230) or load nothing. Callers that must not apply P1 by mistake ask this first.
    static bool IsKnownSpaceGroup(const std::string& groupText, const std::string& settingText);

private:
    static const PropertyList<Symmetry> kProperties;

    int32_t m_tableNumber = 0;
    std::string m_names[3];
    LatticeType m_latticeType{};
    SymCenterType m_centerType{};
    SymQualifier m_qualifier = Origin1;
    int32_t m_choice = 1;
    std::vector<std::unique_ptr<SymmetryOp>> m_ops;
    uint8_t m_changed = 0;
    Cell* m_cell = nullptr;  // the owning cell
    bool m_loadingOps = false; // the stored operator array is being read into m_ops
};

}  // namespace Halcyne
