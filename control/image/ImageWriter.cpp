// The picture writers over libpng, libjpeg and giflib, and the plain BMP writer.
#include "control/image/ImageWriter.h"

#include "platform/Exceptions.h"
#include "platform/SaveFile.h"
#include "renderer/OffscreenPicture.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// One row of the picture as red, green, blue bytes; row 0 is the top row. Only for 24 and 32 bits.
void TopRowRgb(const OffscreenPicture& picture, int topRow, std::vector<uint8_t>& rgb)
{
    // Stored rows run bottom-up with the bytes in blue, green, red order, so this flips the row
    // number and swaps the channels. In a picture 17 rows high, top row 0 is stored row 16. A
    // fourth byte at 32 bits is skipped.
    const int width = picture.GetWidth();
    const int bytesPerPixel = picture.GetBitsPerPixel() / 8;
    const uint8_t* row =
        picture.GetBits() + static_cast<std::size_t>(picture.GetHeight() - 1 - topRow) * picture.GetStride();
    // Resized on each call, so a caller can pass the same buffer for row after row.
    rgb.resize(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
        rgb[3 * x] = p[2];
        rgb[3 * x + 1] = p[1];
        rgb[3 * x + 2] = p[0];
    }
}

bool IsTrueColour(const OffscreenPicture& picture)
{
    // This is the gate for TopRowRgb and EncodeBmp, whose pixel steps of 3 or 4 bytes hold only at
    // these depths.
    return !picture.IsEmpty() && (picture.GetBitsPerPixel() == 24 || picture.GetBitsPerPixel() == 32);
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    // The casts keep the low eight bits, so 0x1234 goes out as 34 12. Bits above the sixteenth are
    // dropped.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low half first: 0x12345678 becomes 78 56 34 12.
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

ImageWriteFailure& Failure()
{
    // One record serves all the writers, and a later failure overwrites an earlier one.
    static ImageWriteFailure failure;
    return failure;
}

// Records the failure and returns the writers' 0, so a caller can leave with a single return
// statement.
int Fail(ImageWriteFailure::Stage stage, int cause, std::string reason = {})
{
    Failure() = ImageWriteFailure{stage, cause, std::move(reason)};
    return 0;
}

// Writes the bytes over the target through a temporary beside it.
int SaveBytes(const std::vector<uint8_t>& bytes, const std::string& path)
{
    // An encoder reports failure as an empty vector, so it surfaces here under the Encoding stage
    // and the target is not touched. The upper bound is there because the length is narrowed to
    // unsigned for Write.
    if (bytes.empty() || bytes.size() > std::numeric_limits<unsigned>::max())
        return Fail(ImageWriteFailure::Stage::Encoding, CFileException::none);
    // Declared outside the try block so that the handler below can still ask it for its failure
    // reason.
    CSaveFile file;
    try {
        CFileException error;
        if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error))
            return Fail(ImageWriteFailure::Stage::Opening, error.m_cause, file.GetFailureReason());
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        // Close stays inside the try block, so an error while finishing the file counts as a
        // failed write and not as a success.
        file.Close();
        return 1;
    } catch (const CFileException& e) {
        return Fail(ImageWriteFailure::Stage::Writing, e.m_cause, file.GetFailureReason());
    } catch (const CException&) {
        return Fail(ImageWriteFailure::Stage::Writing, CFileException::generic);
    }
}

// ---- PNG

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the vector that PngEncodeRows handed to png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush in memory, but the function must exist: given null, libpng uses its
// default flush, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// Kept free of C++ objects with destructors: libpng leaves through longjmp on errors.
bool PngEncodeRows(png_structp png, png_infop info, const OffscreenPicture& picture, std::vector<uint8_t>* out,
                   std::vector<uint8_t>* row)
{
    // Set before the other libpng calls, since an error in one of them jumps back here and comes
    // out as false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.GetWidth()), static_cast<png_uint_32>(picture.GetHeight()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.GetHeight(); ++y) {
        TopRowRgb(picture, y, *row);
        png_write_row(png, row->data());
    }
    png_write_end(png, info);
    return true;
}

// ---- JPEG

struct JpegErrorManager {
    // Must stay the first member: JpegErrorExit gets a pointer to this base and casts it back to
    // the whole struct to reach the jump buffer.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    // libjpeg does not expect error_exit to return, and its default ends the process. The jump
    // lands in JpegEncodeRows, whose setjmp then yields 1.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Replaces the default that prints warnings and trace messages to stderr.
void JpegSilent(j_common_ptr, int) {}

// Kept free of C++ objects with destructors: errors leave through longjmp. The memory
// destination's buffer comes back in *buffer (to be freed by the caller) even on failure.
bool JpegEncodeRows(jpeg_compress_struct* cinfo, JpegErrorManager* errors, const OffscreenPicture& picture,
                    int quality, unsigned char** buffer, unsigned long* size, std::vector<uint8_t>* row)
{
    // Comes before jpeg_create_compress because that call can already raise an error.
    if (setjmp(errors->jump))
        return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, buffer, size);
    cinfo->image_width = static_cast<JDIMENSION>(picture.GetWidth());
    cinfo->image_height = static_cast<JDIMENSION>(picture.GetHeight());
    // The component count and colour space go in before jpeg_set_defaults, which picks the file's
    // own colour space from them.
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    // Follows jpeg_set_defaults, which would otherwise put its own quality back. TRUE keeps the
    // quantisation values within the baseline range.
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and names the top row
    // to fetch.
    while (cinfo->next_scanline < cinfo->image_height) {
        TopRowRgb(picture, static_cast<int>(cinfo->next_scanline), *row);
        JSAMPROW rows[1] = {row->data()};
        jpeg_write_scanlines(cinfo, rows, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// ---- GIF

int GifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the vector passed to EGifOpen. Returning the full length tells giflib that
    // nothing was cut short.
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// The picture-type table; entries are bound at start.
std::array<ImageWriterEntry, 4>& Writers()
{
    // The depth of an entry has to match what its encoder accepts: EncodeGif takes only 8 bits,
    // the others 24 or 32.
    static std::array<ImageWriterEntry, 4> writers = {{
        {"gif", &WriteGif, 8},
        {"jpg", &WriteJpeg, 24},
        {"bmp", &WriteBmp, 24},
        {"png", &WritePng, 24},
    }};
    return writers;
}

} // namespace

std::vector<uint8_t> EncodeBmp(const OffscreenPicture& picture)
{
    if (!IsTrueColour(picture))
        return {};
    constexpr uint32_t kFileHeaderSize = 14;
    constexpr uint32_t kInfoHeaderSize = 40;
    constexpr uint32_t kPixelsPerMeter = 3780; // 96 dpi
    // Rows are padded to a multiple of four bytes. A width of 33 gives 99 bytes, rounded up to
    // 100; a width of 64 gives 192 and needs no padding. The sums are done in 64 bits so that the
    // limit below sees the true size.
    const uint64_t stride = (static_cast<uint64_t>(picture.GetWidth()) * 3 + 3) & ~uint64_t{3};
    const uint64_t imageSize = stride * static_cast<uint64_t>(picture.GetHeight());
    const uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    // The header stores the file size in 32 bits, so a larger picture is refused.
    if (fileSize > std::numeric_limits<uint32_t>::max())
        return {};
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<uint32_t>(fileSize));
    PutLe32(out, 0);
    // Offset of the pixels, 14 + 40 = 54, as no colour table lies between the headers and the
    // rows.
    PutLe32(out, kFileHeaderSize + kInfoHeaderSize);
    PutLe32(out, kInfoHeaderSize);
    PutLe32(out, static_cast<uint32_t>(picture.GetWidth()));
    PutLe32(out, static_cast<uint32_t>(picture.GetHeight())); // positive: rows bottom-up
    PutLe16(out, 1);
    PutLe16(out, 24);
    PutLe32(out, 0); // no compression
    PutLe32(out, static_cast<uint32_t>(imageSize));
    PutLe32(out, kPixelsPerMeter);
    PutLe32(out, kPixelsPerMeter);
    PutLe32(out, 0);
    PutLe32(out, 0);
    const int bytesPerPixel = picture.GetBitsPerPixel() / 8;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        // The file's rows also run bottom-up, so they are taken in stored order without a flip.
        const uint8_t* row = picture.GetBits() + static_cast<std::size_t>(y) * picture.GetStride();
        for (int x = 0; x < picture.GetWidth(); ++x) {
            // The stored blue, green, red order is the file's own. Copying three bytes drops the
            // fourth of a 32-bit pixel.
            const uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
            out.insert(out.end(), p, p + 3);
        }
        out.resize(out.size() + (stride - static_cast<uint64_t>(picture.GetWidth()) * 3), 0);
    }
    return out;
}

std::vector<uint8_t> EncodePng(const OffscreenPicture& picture)
{
    if (!IsTrueColour(picture))
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct(png);
    // The vectors live here and not in PngEncodeRows, so that a longjmp there skips no destructor.
    std::vector<uint8_t> out;
    std::vector<uint8_t> row;
    const bool ok = info != nullptr && PngEncodeRows(png, info, picture, &out, &row);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // After an error the vector may hold the start of a file, so an empty one is returned instead.
    return ok ? out : std::vector<uint8_t>();
}

std::vector<uint8_t> EncodeJpeg(const OffscreenPicture& picture, int quality)
{
    if (!IsTrueColour(picture))
        return {};
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    // The error manager goes in before jpeg_create_compress, which keeps this pointer while
    // clearing the rest of the struct.
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegSilent;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    const bool ok = JpegEncodeRows(&cinfo, &errors, picture, quality, &buffer, &size, &row);
    // Runs after a failure too. As cinfo starts zeroed, this does nothing if creation failed
    // before the memory manager was set up.
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out;
    if (ok && buffer != nullptr)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> EncodeGif(const OffscreenPicture& picture)
{
    constexpr int kColours = 256;
    const std::vector<Halcyne::Color>& table = picture.GetColorTable();
    // GIF stores its dimensions in 16 bits, hence the 0xFFFF limit. The table must have exactly
    // 256 entries because the loop below reads that many.
    if (picture.IsEmpty() || picture.GetBitsPerPixel() != 8 || table.size() != kColours ||
        picture.GetWidth() > 0xFFFF || picture.GetHeight() > 0xFFFF)
        return {};
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (gif == nullptr)
        return {};
    ColorMapObject* map = GifMakeMapObject(kColours, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        for (int i = 0; i < kColours; ++i) {
            map->Colors[i].Red = table[static_cast<std::size_t>(i)].GetR();
            map->Colors[i].Green = table[static_cast<std::size_t>(i)].GetG();
            map->Colors[i].Blue = table[static_cast<std::size_t>(i)].GetB();
        }
        // The colours go in as the global map, and the image passes null for a local one, so it
        // uses the global.
        ok = EGifPutScreenDesc(gif, picture.GetWidth(), picture.GetHeight(), 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, picture.GetWidth(), picture.GetHeight(), false, nullptr) == GIF_OK;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(picture.GetWidth()));
    for (int y = 0; ok && y < picture.GetHeight(); ++y) {
        const uint8_t* row =
            picture.GetBits() + static_cast<std::size_t>(picture.GetHeight() - 1 - y) * picture.GetStride();
        // EGifPutLine takes a writable line, so the const picture row is copied first. Only the
        // width is copied, which leaves out the padding of the stride.
        std::memcpy(line.data(), row, line.size());
        ok = EGifPutLine(gif, line.data(), picture.GetWidth()) == GIF_OK;
    }
    GifFreeMapObject(map);
    // Closing also writes the trailer and frees the gif, so it is called after a failure as well,
    // and its own failure makes the result empty.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? out : std::vector<uint8_t>();
}

int WriteBmp(const OffscreenPicture& picture, const std::string& path)
{
    return SaveBytes(EncodeBmp(picture), path);
}

int WriteGif(const OffscreenPicture& picture, const std::string& path)
{
    return SaveBytes(EncodeGif(picture), path);
}

int WriteJpeg(const OffscreenPicture& picture, const std::string& path)
{
    return SaveBytes(EncodeJpeg(picture), path);
}

int WritePng(const OffscreenPicture& picture, const std::string& path)
{
    return SaveBytes(EncodePng(picture), path);
}

const ImageWriteFailure& GetImageWriteFailure()
{
    // The reference follows the live record, so copy it if it must outlast another write or a
    // reset.
    return Failure();
}

void ResetImageWriteFailure()
{
    Failure() = ImageWriteFailure{};
}

const ImageWriterEntry* FindImageWriter(const std::string& type)
{
    for (const ImageWriterEntry& entry : Writers()) {
        // A cleared entry gives null just as an unknown type does. Otherwise the pointer leads
        // into the static table and shows later SetImageWriter changes.
        if (type == entry.type)
            return entry.write != nullptr ? &entry : nullptr;
    }
    return nullptr;
}

void SetImageWriter(const std::string& type, ImageWriterFunction write)
{
    // A type that is not in the table changes nothing and is not reported.
    for (ImageWriterEntry& entry : Writers()) {
        if (type == entry.type)
            entry.write = write;
    }
}
