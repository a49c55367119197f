// The dispatch members that style, colour, surface, monitor and label the selected parts of the
// model by English words (compared without regard to case). Each runs one command (merging off,
// view update on). SCODE 1 for an unknown word (nothing runs) or a command that failed.
#pragma once

#include <cstdint>
#include <string>

class CqvxVeskCtrl;

// "Atom", "Protein", "DNA", "Label" or "Surface", then that kind's word.
int32_t SetDisplayStyle(CqvxVeskCtrl& control, const std::string& objectType, const std::string& style);
int32_t SetAtomDisplayStyle(CqvxVeskCtrl& control, const std::string& atomStyle);
int32_t SetProteinDisplayStyle(CqvxVeskCtrl& control, const std::string& proteinStyle);
int32_t SetDNADisplayStyle(CqvxVeskCtrl& control, const std::string& naStyle);
int32_t SetLabelDisplayStyle(CqvxVeskCtrl& control, const std::string& labelStyle);
int32_t SetSurfaceDisplayStyle(CqvxVeskCtrl& control, const std::string& surfaceStyle);
// Red in the low byte, then green, blue, and the high byte as the colour's fourth byte; the
// value is taken as it is, not as an OLE colour.
int32_t SetColor(CqvxVeskCtrl& control, uint32_t olecolor);
// "Atom", "Protein", "DNA" or "Surface", then a scheme that kind offers.
int32_t SetColorScheme(CqvxVeskCtrl& control, const std::string& objectType, const std::string& scheme);
int32_t SetAtomColorScheme(CqvxVeskCtrl& control, const std::string& scheme);
int32_t SetProteinColorScheme(CqvxVeskCtrl& control, const std::string& scheme);
int32_t SetDNAColorScheme(CqvxVeskCtrl& control, const std::string& scheme);
int32_t SetSurfaceColorScheme(CqvxVeskCtrl& control, const std::string& scheme);
// A soft surface on the selection.
int32_t SurfaceCreate(CqvxVeskCtrl& control);
int32_t SurfacesRemove(CqvxVeskCtrl& control);
// "Distance", "Angle", "Torsion", "Chirality", "HBond" or "Bump".
int32_t MonitorCreate(CqvxVeskCtrl& control, const std::string& monitorType);
int32_t MonitorsRemove(CqvxVeskCtrl& control);
int32_t SetLabelSystemFontDisplayStyle(CqvxVeskCtrl& control, const std::string& fontFace, int32_t fontSize);
