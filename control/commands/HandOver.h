// Hand-over to the professional viewer: the model goes to the clipboard, and a program the user
// named in the settings (an absolute path under "Hand-over/Program"; none by default) starts on
// its own with the document name as its one argument. No shell and no search path are used.
#pragma once

#include <cstdint>
#include <string>

class CqvxVeskCtrl;

namespace Halcyne {
class ChemDoc;
}

inline constexpr const char* kHandOverProgramKey = "Hand-over/Program";

// The label of the first molecule in depth-first order, or "Temp" when there is none.
std::string HandOverDocumentName(const Halcyne::ChemDoc& doc);
// The configured program; empty when unset, relative or not an executable file.
std::string HandOverProgram();
// Copy's answer (0); the program starts only after a copy that succeeded.
int32_t LaunchInViewer(CqvxVeskCtrl& control);
