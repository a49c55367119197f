// The crystal cell commands, on the first Cell3d of the document in pre-order:
// CmdCellParameters sets the lattice lengths and angles (putting the whole model into a new
// cell when there is none), CmdCellPreferences rebuilds the crystal with new build settings,
// CmdCellSpacegroup attaches a space group and rebuilds.
#pragma once

#include "datamodel/object/Command.h"
#include "datamodel/structure/crystal/CellBuildSettings.h"

#include <memory>
#include <string>

namespace Halcyne {
class Point3d;
}

class CmdCellParameters : public Halcyne::Command {
public:
    CmdCellParameters() = default;
    CmdCellParameters(const Halcyne::Point3d& angles, const Halcyne::Point3d& lengths, bool keepFractional);
    CmdCellParameters(const CmdCellParameters&) = default;
    // Three lengths, then three angles: absolute values, an unreadable length 10 and angle 90,
    // angles at most 180; keep-fractional on. Null when a word is missing.
    static std::unique_ptr<CmdCellParameters> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Fails with a message, changing nothing, when the lengths and angles make no cell.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Cell Parameters"; }

    float GetLength(int i) const { return m_length[i]; }
    float GetAngle(int i) const { return m_angle[i]; }
    bool GetKeepFractional() const { return m_keepFractional; }

    static constexpr const char* kBadGeometryMessage = "The cell lengths and angles do not make a cell";

private:
    float m_length[3] = {10.0f, 10.0f, 10.0f};
    float m_angle[3] = {90.0f, 90.0f, 90.0f};
    bool m_keepFractional = false;
};

class CmdCellPreferences : public Halcyne::Command {
public:
    CmdCellPreferences() = default;
    explicit CmdCellPreferences(const Halcyne::CellBuildInfo& info) : m_info(info) {}
    CmdCellPreferences(const CmdCellPreferences&) = default;
    // "<packing> <tolerance> <bonding> <na> <nb> <nc>": packing "default", "onecell",
    // "original" or anything else for the own atoms only; tolerance within 0.0001..0.5 (0.001
    // unread); bonding on for "true"; counts within 1..9 (1 unread). Reading stops at the first
    // field that does not read. Null for a word of kMaxWordLength characters or more.
    static std::unique_ptr<CmdCellPreferences> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Cell Preferences"; }

    const Halcyne::CellBuildInfo& GetBuildInfo() const { return m_info; }

private:
    Halcyne::CellBuildInfo m_info;
};

class CmdCellSpacegroup : public Halcyne::Command {
public:
    CmdCellSpacegroup() = default;
    CmdCellSpacegroup(const std::string& name, const std::string& setting) : m_name(name), m_setting(setting) {}
    CmdCellSpacegroup(const CmdCellSpacegroup&) = default;
    // Two words, the group and its setting; null for a word of kMaxWordLength characters or more.
    static std::unique_ptr<CmdCellSpacegroup> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Refuses a group the tables do not know, with a message and the cell untouched.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Cell Spacegroup"; }

    const std::string& GetGroupName() const { return m_name; }
    const std::string& GetSetting() const { return m_setting; }

private:
    std::string m_name;
    std::string m_setting;
};
