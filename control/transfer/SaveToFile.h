// SaveToFile: writes what the control shows to a file. Exact picture types ("gif", "jpg",
// "bmp", "png") go through the image writers after an off-screen rendering; every other type
// goes through the format registry's exporters in a command that is not undoable. Nothing is
// written over the target until the whole new content is there, so a refused or failed save
// leaves an existing file as it was. 0 on success, 1 on failure (the user has been told why).
#pragma once

#include "datamodel/object/Command.h"
#include "formats/MoleculeIO.h"

#include <cstdint>
#include <string>

class CArchive;
class CqvxVeskCtrl;

int32_t SaveToFile(CqvxVeskCtrl& control, const std::string& fileName, const std::string& fileType);

// The texts of a failed save.
inline constexpr const char* kOpenForWritingError = "Error: Could not open file for writing:\r\n";
inline constexpr const char* kBadPathText = "All or part of the path is invalid.";
inline constexpr const char* kAccessDeniedText = "The file could not be accessed.";
inline constexpr const char* kDiskFullText = "The disk is full.";
inline constexpr const char* kUnknownFileErrorText = "Unknown file error.";
inline constexpr const char* kPictureNotDrawnText = "The view could not be drawn off screen.";
inline constexpr const char* kPictureNotEncodedText = "The picture could not be encoded.";
inline constexpr const char* kPictureTooLargeText = "The picture is too large: at most 32768 pixels wide and high.";
// Asked before a picture that would take much of the free memory.
inline constexpr const char* kMuchMemoryQuestion =
    "Saving this picture will use much memory and may leave the system unresponsive for a while. Continue?";
// Whether a picture of that many pixels asks first: above 0.3 of the free memory in bytes.
bool PictureNeedsMemoryQuestion(int64_t pixels, double availableBytes);
// The failed export: the file name, then the reason on a line of its own.
std::string CannotCreateFileText(const std::string& fileName, const std::string& reason);

// Writes the document in the type through the registry; never recorded in the history.
class ExportCommand : public Halcyne::Command {
public:
    // The archive stays the caller's; without one the command writes nothing and fails.
    ExportCommand(CArchive* archive, const std::string& fileType, const Halcyne::MoleculeIO& io);
    // Carries no archive.
    ExportCommand(const ExportCommand& other);

    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    UpdateHint GetUpdateHint() const override { return UpdateNothing; }
    bool IsUndoable() const override { return false; }
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Export Molecule"; }
    // The registry's reason when the export failed.
    const Halcyne::MoleculeIO& GetMoleculeIO() const { return m_io; }

private:
    CArchive* m_archive = nullptr;
    std::string m_fileType;
    Halcyne::MoleculeIO m_io;
};
