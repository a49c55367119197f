// The control's picture writers: WriteBmp, WriteGif, WriteJpeg and WritePng turn an off-screen
// picture into a file (GIF from an 8-bit picture with its colour table, the others from 24 or
// 32 bits). Each encodes into memory first and saves through a temporary file in the target's
// folder, so a failure leaves an existing target as it was. 1 on success, 0 on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OffscreenPicture;

using ImageWriterFunction = int (*)(const OffscreenPicture& picture, const std::string& path);

int WriteBmp(const OffscreenPicture& picture, const std::string& path);
int WriteGif(const OffscreenPicture& picture, const std::string& path);
int WriteJpeg(const OffscreenPicture& picture, const std::string& path);
int WritePng(const OffscreenPicture& picture, const std::string& path);

inline constexpr int kDefaultJpegQuality = 92;

// The encoders behind the writers; empty on failure (an empty picture, a wrong depth).
std::vector<uint8_t> EncodeBmp(const OffscreenPicture& picture);
std::vector<uint8_t> EncodeGif(const OffscreenPicture& picture);
std::vector<uint8_t> EncodeJpeg(const OffscreenPicture& picture, int quality = kDefaultJpegQuality);
std::vector<uint8_t> EncodePng(const OffscreenPicture& picture);

// Why the last failed write of these writers failed: the picture could not be encoded, or the
// file could not be opened (made beside the target) or written, with the file cause
// (CFileException's). Reset by ResetImageWriteFailure; a writer that succeeds leaves it alone.
struct ImageWriteFailure {
    enum class Stage { None, Encoding, Opening, Writing };
    Stage stage = Stage::None;
    int cause = 0;
    std::string reason; // the save's own words (CSaveFile's), when it has any
};
const ImageWriteFailure& GetImageWriteFailure();
void ResetImageWriteFailure();

// The process-wide entry points by picture type ("gif", "jpg", "bmp", "png", compared exactly),
// with the depth each type is rendered at. All four are bound at start; a test may clear one
// (null) or put another in its place.
struct ImageWriterEntry {
    const char* type;
    ImageWriterFunction write;
    int bitsPerPixel;
};
// Null when the type is not a picture type or its entry point is empty.
const ImageWriterEntry* FindImageWriter(const std::string& type);
void SetImageWriter(const std::string& type, ImageWriterFunction write);
