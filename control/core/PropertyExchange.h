// Persisted properties: the property bag a container keeps them in (names in the order they
// were written, each with a Variant), the one list of persisted properties with their stored
// names, DISPIDs and accessors, and the pieces of the exchange that LoadNewFile shares.
//
// Stored names in order: "_Version" (0x00050000), "Source", "Mouse", "BackColor",
// "LightColor", "DepthCue", "FastRender", "Projection", "GraphicsQuality", "SplitStereo",
// "StereoAngle", "ShowContextMenu", "SelectionMode", "Spin", "LineWidth", "Convert2Dto3D",
// "AutoAddHydrogens", "DisplayUnitCell", "UseAtomChargesFromFile", "UsePDBSecondaryStruct",
// "PerceiveAromaticity", "Animate", "AnimationPeriod", "HideModel", "AtomDefaultStyle",
// "ProteinDefaultStyle", "DNADefaultStyle", "LockInput", "PrintDocument".
#pragma once

#include "control/core/Variant.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CqvxVeskCtrl;

inline constexpr int32_t kPersistedVersion = 0x00050000; // 5.0
inline constexpr const char* kVersionKey = "_Version";
inline constexpr const char* kPrintDocumentKey = "PrintDocument";

class PropertyBag {
public:
    // A missing name gives nothing.
    std::optional<Variant> Read(const std::string& name) const;
    // Replaces the value of a name already there (keeping its place), else appends.
    void Write(const std::string& name, const Variant& value);
    void Clear() { m_entries.clear(); }
    const std::vector<std::pair<std::string, Variant>>& Entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, Variant>> m_entries;
};

// When a stored value is applied on loading.
enum class ApplyRule { WhenDifferent, WhenLineWidthMoved };

struct PersistedProperty {
    const char* storedName;
    int32_t dispid;
    Variant::Kind kind;
    Variant (*get)(const CqvxVeskCtrl& control);
    void (*set)(CqvxVeskCtrl& control, const Variant& value);
    ApplyRule rule;
};

// Source to LockInput, in their stored order ("PrintDocument" is handled on its own).
std::span<const PersistedProperty> PersistedProperties();
// The accessor of a persisted property by DISPID; null for any other.
const PersistedProperty* FindPersistedProperty(int32_t dispid);
// The value in the property's stored kind; nothing when it does not convert.
std::optional<Variant> CoerceTo(const Variant& value, Variant::Kind kind);

// LoadNewFile keeps every persisted property but Source the same across a load: the values
// noted before, and their setters run for those that differ afterwards (exactly compared).
std::vector<Variant> NoteLoadKeptProperties(const CqvxVeskCtrl& control);
void RestoreLoadKeptProperties(CqvxVeskCtrl& control, const std::vector<Variant>& noted);
