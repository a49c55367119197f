// Packing and unpacking of the 296-byte image of GraphicsAttributes.
#include "control/settings/GraphicsAttributesImage.h"

#include "core/GraphicsAttributes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using Halcyne::Color;
using Halcyne::GraphicsAttributes;
using Halcyne::LightSource;
using Halcyne::Matrix4x4;
using Halcyne::Point3d;

namespace {

// Byte offsets into the image. The lights fill 20 + 4 * 24 = 116, exactly where the next field
// starts, so a fifth light would overwrite it. Bytes 0 to 7 and 164 to 167 belong to no field here
// and stay zero when packing.
constexpr std::size_t kViewSizeAt = 8;
constexpr std::size_t kQualityAt = 12;
constexpr std::size_t kProjectionAt = 16;
constexpr std::size_t kLightsAt = 20;
constexpr std::size_t kLightSize = 24;
constexpr std::size_t kDepthCueAt = 116;
constexpr std::size_t kStereoAt = 120;
constexpr std::size_t kStereoAngleAt = 124;
constexpr std::size_t kSeparationAt = 128;
constexpr std::size_t kSkewAt = 132;
constexpr std::size_t kPerspectiveAt = 136;
constexpr std::size_t kBackgroundAt = 140;
constexpr std::size_t kLineWidthAt = 144;
constexpr std::size_t kFontScaleAt = 148;
constexpr std::size_t kFastRenderAt = 152;
constexpr std::size_t kFarAt = 156;
constexpr std::size_t kNearAt = 160;
// Sixteen doubles follow from here: 168 + 16 * 8 = 296, the full size of the image.
constexpr std::size_t kMatrixAt = 168;
constexpr int kMaxQuality = 3;

// Writes values in little-endian order by shifting, so the image does not depend on the byte order
// of the machine. It refers to the caller's vector and does not check offsets: the vector must
// already have its full size and must outlive the writer.
class ImageWriter {
public:
    explicit ImageWriter(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    void U32(std::size_t at, uint32_t v)
    {
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void I32(std::size_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
    // The value is narrowed to float before its bits are stored, so a double such as 0.1 comes
    // back only with float precision. F64 keeps all bits and is used for the matrix.
    void F32(std::size_t at, double v) { U32(at, std::bit_cast<uint32_t>(static_cast<float>(v))); }
    void F64(std::size_t at, double v)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            m_bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    void Rgba(std::size_t at, const Color& c)
    {
        m_bytes[at] = c.GetR();
        m_bytes[at + 1] = c.GetG();
        m_bytes[at + 2] = c.GetB();
        m_bytes[at + 3] = c.GetA();
    }
    void Byte(std::size_t at, uint8_t v) { m_bytes[at] = v; }

private:
    std::vector<uint8_t>& m_bytes;
};

// The counterpart of ImageWriter, with the same byte order and the same lack of offset checks.
// Reading a floating-point field also updates m_finite, which never returns to true, so the caller
// can read everything first and ask AllFinite() once.
class ImageReader {
public:
    explicit ImageReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint32_t U32(std::size_t at) const
    {
        uint32_t v = 0;
        // Each byte is widened to unsigned before the shift; left as a promoted int, a byte of 128
        // or more shifted by 24 would run into the sign bit. F64 widens to 64 bits for the same
        // reason, as it shifts by up to 56.
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{m_bytes[at + i]} << (8 * i);
        return v;
    }
    int32_t I32(std::size_t at) const { return static_cast<int32_t>(U32(at)); }
    // Notes a number that is not finite.
    float F32(std::size_t at)
    {
        const float v = std::bit_cast<float>(U32(at));
        m_finite = m_finite && std::isfinite(v);
        return v;
    }
    double F64(std::size_t at)
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= uint64_t{m_bytes[at + i]} << (8 * i);
        const double v = std::bit_cast<double>(bits);
        m_finite = m_finite && std::isfinite(v);
        return v;
    }
    Color Rgba(std::size_t at) const { return Color(m_bytes[at], m_bytes[at + 1], m_bytes[at + 2], m_bytes[at + 3]); }
    uint8_t Byte(std::size_t at) const { return m_bytes[at]; }
    bool AllFinite() const { return m_finite; }

private:
    const std::vector<uint8_t>& m_bytes;
    bool m_finite = true;
};

} // namespace

std::vector<uint8_t> PackGraphicsAttributes(const GraphicsAttributes& a)
{
    // Starting from zeros gives the gaps between the fields a fixed content, so equal attributes
    // produce equal images.
    std::vector<uint8_t> bytes(kGraphicsAttributesImageSize, 0);
    ImageWriter w(bytes);
    w.F32(kViewSizeAt, a.GetViewSize());
    w.I32(kQualityAt, a.GetQuality());
    w.I32(kProjectionAt, a.GetProjection());
    for (int i = 0; i < GraphicsAttributes::kNumLights; ++i) {
        const LightSource light = a.GetLight(i);
        // Light 2, for example, starts at 20 + 24 * 2 = 68, with x at 72, colour at 84 and the
        // enabled byte at 88. The first four bytes of the record and the three after the enabled
        // byte stay zero.
        const std::size_t at = kLightsAt + kLightSize * static_cast<std::size_t>(i);
        w.F32(at + 4, light.GetPosition().GetX());
        w.F32(at + 8, light.GetPosition().GetY());
        w.F32(at + 12, light.GetPosition().GetZ());
        w.Rgba(at + 16, light.GetColor());
        w.Byte(at + 20, light.GetEnabled() ? 1 : 0);
    }
    w.I32(kDepthCueAt, a.GetFog() ? 1 : 0);
    w.I32(kStereoAt, a.GetStereo() ? 1 : 0);
    w.F32(kStereoAngleAt, a.GetStereoAngle());
    w.F32(kSeparationAt, a.GetStereoSeparationFactor());
    w.F32(kSkewAt, a.GetStereoSkewFactor());
    w.F32(kPerspectiveAt, a.GetPerspectiveAngle());
    w.Rgba(kBackgroundAt, a.GetBkColor());
    w.F32(kLineWidthAt, a.GetLineWidth());
    w.F32(kFontScaleAt, a.GetFontScale());
    w.I32(kFastRenderAt, a.GetFastRender() ? 1 : 0);
    w.F32(kFarAt, a.GetZFarAdj());
    w.F32(kNearAt, a.GetZNearAdj());
    // The matrix is stored row by row: element (1, 2) goes to 168 + 8 * 6 = 216, and the last one,
    // (3, 3), to 288. UnpackGraphicsAttributes() must use the same formula.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            w.F64(kMatrixAt + 8 * static_cast<std::size_t>(4 * i + j), a.GetMatrix().Get(i, j));
    return bytes;
}

// Returns nothing for an image of the wrong size or with any infinite or NaN number; the result is
// all or nothing. Other odd values are accepted: quality is clamped, any nonzero flag counts as
// true, and the projection is passed on as read.
std::optional<GraphicsAttributes> UnpackGraphicsAttributes(const std::vector<uint8_t>& image)
{
    // This has to come before any read, since the reader indexes the vector without checking.
    if (image.size() != kGraphicsAttributesImageSize)
        return std::nullopt;
    ImageReader r(image);
    GraphicsAttributes a;
    a.SetViewSize(r.F32(kViewSizeAt));
    // A quality of 7 becomes 3 and -1 becomes 0, so an odd value here does not cost the rest of
    // the image.
    a.SetQuality(std::clamp(r.I32(kQualityAt), 0, kMaxQuality));
    a.SetProjection(r.I32(kProjectionAt));
    for (int i = 0; i < GraphicsAttributes::kNumLights; ++i) {
        const std::size_t at = kLightsAt + kLightSize * static_cast<std::size_t>(i);
        const float x = r.F32(at + 4), y = r.F32(at + 8), z = r.F32(at + 12);
        a.SetLight(i, LightSource(Point3d(x, y, z), r.Rgba(at + 16), r.Byte(at + 20) != 0));
    }
    a.SetFog(r.I32(kDepthCueAt) != 0);
    a.SetStereo(r.I32(kStereoAt) != 0);
    a.SetStereoAngle(r.F32(kStereoAngleAt));
    a.SetStereoSeparationFactor(r.F32(kSeparationAt));
    a.SetStereoSkewFactor(r.F32(kSkewAt));
    a.SetPerspectiveAngle(r.F32(kPerspectiveAt));
    a.SetBkColor(r.Rgba(kBackgroundAt));
    a.SetLineWidth(r.F32(kLineWidthAt));
    a.SetFontScale(r.F32(kFontScaleAt));
    a.SetFastRender(r.I32(kFastRenderAt) != 0);
    a.SetZFarAdj(r.F32(kFarAt));
    a.SetZNearAdj(r.F32(kNearAt));
    Matrix4x4 matrix;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            matrix.Set(i, j, r.F64(kMatrixAt + 8 * static_cast<std::size_t>(4 * i + j)));
    a.SetMatrix(matrix);
    // Asked only after the matrix, the last field, has been read, because the flag covers just
    // what was read so far. The half-checked values sit in a local object until then, so the
    // caller never sees them.
    if (!r.AllFinite())
        return std::nullopt;
    return a;
}
