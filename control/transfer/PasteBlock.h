// The control's three clipboard formats and the reading of one block of them into the
// document: "Molecular Viewer Data" (a serialised document, pasted), "MDLCT" (MOL text records)
// and "MDLSK" (a binary sketch), both imported by appending. Free of windows, so that the
// clipboard, drops and the fuzz target share one reader.
#pragma once

#include <array>
#include <functional>
#include <string>

class CFile;

namespace Halcyne {
class Command;
class MoleculeIO;
} // namespace Halcyne

enum class ClipboardFormat { None, ViewerData, MolText, Sketch };

// The formats in their order of preference.
inline constexpr std::array<ClipboardFormat, 3> kClipboardFormats = {
    ClipboardFormat::ViewerData, ClipboardFormat::MolText, ClipboardFormat::Sketch};

// "Molecular Viewer Data", "MDLCT", "MDLSK"; empty for None.
const char* ClipboardFormatName(ClipboardFormat format);
// The name as Qt carries a registered clipboard format between programs.
std::string ClipboardFormatMime(ClipboardFormat format);

// Runs a command through the caller's command processor; true when it succeeded.
using PasteCommandRunner = std::function<bool(Halcyne::Command&)>;

// Reads the block of that format from the file's position through a loading archive and runs
// the one command it becomes. False, with nothing run, for None; false when the command failed
// or the block was damaged (the processor then records nothing and the document is as it was).
bool PasteBlock(const PasteCommandRunner& run, const Halcyne::MoleculeIO& io, CFile& file, ClipboardFormat format);
