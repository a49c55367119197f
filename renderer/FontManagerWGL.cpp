// Fonts as display lists from FreeType glyphs: bitmap lists from monochrome rendering, outline
// lists from the glyph outline flattened and tessellated by GLU, as the Windows font-list calls
// made them.
#include "renderer/FontManagerWGL.h"

#include "core/Point2d.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

using Halcyne::Font;
using Halcyne::Point2d;

namespace {

// Turns points into pixels: at 96 dpi a 12-point font has an em of 12 × 96 / 72 = 16 pixels.
constexpr int kDpi = 96;
// Largest distance between a curve and its chords, in em units.
constexpr double kChordalDeviation = 0.4;
// What every machine has (fonts-dejavu-core), for when fontconfig finds nothing at all.
constexpr const char* kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FontFile {
    std::string path;
    int index = 0; // the face within a collection file
};

// The file fontconfig chooses for a face name and style, with the substitutions of the
// machine's configuration (Arial to a sans-serif face, Courier New to a monospaced one, ...).
FontFile MatchFontFile(const std::string& face, bool bold, bool italic)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, FontFile> cache;
    // Held over the lookup, the match and the insertion, so the cache and the shared fontconfig
    // configuration are used by one thread at a time.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_tuple(face, bold, italic);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;

    // Starting from the fallback means that a failure in any step below still leaves a usable
    // path. That result is cached too, so a face is matched once per style for the life of the
    // process.
    FontFile file{kFallbackFile, 0};
    static FcConfig* const config = FcInitLoadConfigAndFonts();
    if (FcPattern* pattern = config != nullptr ? FcPatternCreate() : nullptr) {
        if (!face.empty())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Both substitutions must run before FcFontMatch: the first applies the configured
        // aliases, the second fills in the properties that the pattern leaves open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
                // The path belongs to the match pattern, so it is copied into the string before
                // that pattern is destroyed.
                file.path = reinterpret_cast<const char*>(path);
                file.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    cache.emplace(key, file);
    return file;
}

// One FreeType library for the process; faces are opened per font made and closed after.
FT_Library Library()
{
    // Initialised on first use. A failure is remembered as null, and MakeGlyphs then makes no
    // lists.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

// Closes the face on whichever return path MakeGlyphs takes; the library itself stays open.
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Rounds 26.6 fixed point up to whole pixels: 64 gives 1, and 65 gives (65 + 63) >> 6 = 2.
int CeilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// Outline of one glyph, flattened into closed contours in em units.
class OutlineFlattener {
public:
    explicit OutlineFlattener(double unitsPerEm) : m_scale(1.0 / unitsPerEm) {}

    // FreeType walks the outline and calls back through plain function pointers, so the lambdas
    // capture nothing and find the object through the user pointer. Moving the result out leaves
    // m_contours unspecified, which is why each call begins by clearing it.
    std::vector<std::vector<Point2d>> Flatten(FT_Outline* outline)
    {
        m_contours.clear();
        // Zeroing the structure also sets FreeType's shift and delta to 0, so points arrive
        // unaltered in font units and Em does all the scaling.
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) { return Self(user).MoveTo(*to); };
        funcs.line_to = [](const FT_Vector* to, void* user) { return Self(user).LineTo(*to); };
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
            return Self(user).ConicTo(*c, *to);
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
            return Self(user).CubicTo(*c1, *c2, *to);
        };
        FT_Outline_Decompose(outline, &funcs, this);
        return std::move(m_contours);
    }

private:
    static OutlineFlattener& Self(void* user) { return *static_cast<OutlineFlattener*>(user); }
    Point2d Em(const FT_Vector& v) const { return Point2d(v.x * m_scale, v.y * m_scale); }

    // Starts a new contour and records its first point, from which the next line or curve begins.
    // Here, as in the other callbacks, returning 0 tells FreeType to go on; another value would
    // stop the walk.
    int MoveTo(const FT_Vector& to)
    {
        m_contours.emplace_back();
        m_contours.back().push_back(Em(to));
        m_last = Em(to);
        return 0;
    }
    int LineTo(const FT_Vector& to)
    {
        Add(Em(to));
        return 0;
    }
    // Number of equal parameter steps for a curve whose second derivative is at most bend. A chord
    // over a step of 1/n strays by at most bend / (8n²), and solving for n gives the root. With a
    // deviation of 0.4 the divisor is 3.2: a bend of 12.8 gives sqrt(4) = 2 steps, and one of 3.2
    // or less gives a single chord.
    static int Segments(double bend)
    {
        return std::max(1, static_cast<int>(std::ceil(std::sqrt(bend / (8 * kChordalDeviation)))));
    }
    int ConicTo(const FT_Vector& control, const FT_Vector& to)
    {
        const Point2d p0 = m_last, p1 = Em(control), p2 = Em(to);
        const double bend = std::hypot(p0.GetX() - 2 * p1.GetX() + p2.GetX(), p0.GetY() - 2 * p1.GetY() + p2.GetY());
        // The second derivative of a quadratic curve is constant, twice this second difference,
        // hence the factor 2.
        const int n = Segments(2 * bend);
        // Counts from 1 because p0 is already in the contour as the end of the previous piece. The
        // last step has t = 1, so the curve ends exactly on its end point.
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            Add(Point2d(u * u * p0.GetX() + 2 * u * t * p1.GetX() + t * t * p2.GetX(),
                        u * u * p0.GetY() + 2 * u * t * p1.GetY() + t * t * p2.GetY()));
        }
        return 0;
    }
    int CubicTo(const FT_Vector& c1, const FT_Vector& c2, const FT_Vector& to)
    {
        const Point2d p0 = m_last, p1 = Em(c1), p2 = Em(c2), p3 = Em(to);
        const double b1 = std::hypot(p0.GetX() - 2 * p1.GetX() + p2.GetX(), p0.GetY() - 2 * p1.GetY() + p2.GetY());
        const double b2 = std::hypot(p1.GetX() - 2 * p2.GetX() + p3.GetX(), p1.GetY() - 2 * p2.GetY() + p3.GetY());
        // The second derivative of a cubic runs linearly from 6 × its first second difference to 6
        // × its second, so the larger one bounds the whole curve.
        const int n = Segments(6 * std::max(b1, b2));
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            Add(Point2d(a * p0.GetX() + b * p1.GetX() + c * p2.GetX() + d * p3.GetX(),
                        a * p0.GetY() + b * p1.GetY() + c * p2.GetY() + d * p3.GetY()));
        }
        return 0;
    }
    // Lines and curves go through here so that m_last stays the current pen position, which the
    // next curve takes as its first control point.
    void Add(const Point2d& p)
    {
        if (m_contours.empty())
            m_contours.emplace_back();
        m_contours.back().push_back(p);
        m_last = p;
    }

    double m_scale;
    Point2d m_last;
    std::vector<std::vector<Point2d>> m_contours;
};

// Tessellates contours into the list being compiled; GLU calls glBegin/glVertex/glEnd.
class OutlineTessellator {
public:
    OutlineTessellator() : m_tess(gluNewTess())
    {
        if (!m_tess)
            return;
        using Callback = void (*)();
        // GLU calls these OpenGL functions directly, so whatever Draw produces goes into the list
        // that is open at that moment.
        gluTessCallback(m_tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&glBegin));
        gluTessCallback(m_tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&glVertex3dv));
        gluTessCallback(m_tess, GLU_TESS_END, reinterpret_cast<Callback>(&glEnd));
        // With an edge-flag callback GLU emits independent triangles only. Mesa's selection
        // mode crashed on what glyphs with holes ("A", "4") compiled into otherwise.
        gluTessCallback(m_tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<Callback>(&glEdgeFlag));
        // The _DATA form also receives the polygon pointer, which Draw sets to this; Combine needs
        // it to reach m_vertices.
        gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Combine));
        // Contours in opposite directions cancel: inside the hole of an "O" the winding is 1 - 1 =
        // 0, so it stays empty, while overlapping strokes in the same direction add up to 2 and
        // stay filled.
        gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        // States the plane outright, so GLU need not work out a normal from the points and the
        // orientation is the same for all glyphs.
        gluTessNormal(m_tess, 0, 0, 1);
    }
    ~OutlineTessellator()
    {
        if (m_tess)
            gluDeleteTess(m_tess);
    }
    // A copy would delete the same GLU tessellator a second time.
    OutlineTessellator(const OutlineTessellator&) = delete;
    OutlineTessellator& operator=(const OutlineTessellator&) = delete;

    void Draw(const std::vector<std::vector<Point2d>>& contours)
    {
        if (!m_tess || contours.empty())
            return;
        m_vertices.clear(); // a deque keeps the addresses that GLU holds
        gluTessBeginPolygon(m_tess, this);
        for (const auto& contour : contours) {
            // Fewer than three points enclose no area.
            if (contour.size() < 3)
                continue;
            gluTessBeginContour(m_tess);
            for (const Point2d& p : contour) {
                m_vertices.push_back({p.GetX(), p.GetY(), 0.0});
                // The array is passed twice: as the position that GLU reads now and as the data
                // that it later hands to glVertex3dv. It must therefore live until
                // gluTessEndPolygon returns.
                gluTessVertex(m_tess, m_vertices.back().data(), m_vertices.back().data());
            }
            gluTessEndContour(m_tess);
        }
        gluTessEndPolygon(m_tess);
    }

private:
    // Called where edges cross and GLU needs a vertex that no contour supplied. The position is
    // all that is drawn, so the neighbours and their weights are ignored. The new point goes into
    // the same deque, which keeps its address valid for the vertex callback.
    static void Combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* self)
    {
        auto& vertices = static_cast<OutlineTessellator*>(self)->m_vertices;
        vertices.push_back({coords[0], coords[1], coords[2]});
        *out = vertices.back().data();
    }

    GLUtesselator* m_tess;
    std::deque<std::array<double, 3>> m_vertices;
};

// Bitmap glyph rows bottom-up, one byte aligned, as glBitmap takes them.
void MakeBitmapList(FT_GlyphSlot slot, std::vector<unsigned char>& rows)
{
    const FT_Bitmap& bm = slot->bitmap;
    const int width = static_cast<int>(bm.width);
    const int height = static_cast<int>(bm.rows);
    // One bit per pixel, rounded up to whole bytes: a glyph 9 pixels wide takes 2 bytes a row.
    const int rowBytes = (width + 7) / 8;
    rows.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // FreeType's pitch may include padding, so the source advances by pitch while rowBytes are
        // copied. Row 0 is the top one and lands last: with 10 rows it goes to row 9.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::memcpy(&rows[static_cast<std::size_t>((height - 1 - y) * rowBytes)], src,
                    static_cast<std::size_t>(rowBytes));
    }
    const float advance = static_cast<float>(slot->advance.x) / 64.0f;
    // The origin is measured from the bitmap's lower left corner, so 12 rows with the top 9 above
    // the baseline put it 3 rows up. A blank such as the space has no pixels, but the call still
    // moves the raster position by the advance.
    glBitmap(width, height, static_cast<float>(-slot->bitmap_left), static_cast<float>(height - slot->bitmap_top),
             advance, 0, rows.empty() ? nullptr : rows.data());
}

// Fills the entry's metrics and lists from the face; leaves bases 0 and metrics 0 on failure.
void MakeGlyphs(CFontManagerWGL::FontStruct& entry)
{
    FT_Library lib = Library();
    if (!lib)
        return;
    const FontFile file = MatchFontFile(entry.face, false, false);
    FT_Face raw = nullptr;
    // A matched file that FreeType cannot open is replaced by the fallback; if that fails too, the
    // entry keeps its zero bases.
    if (FT_New_Face(lib, file.path.c_str(), file.index, &raw) != 0 &&
        FT_New_Face(lib, kFallbackFile, 0, &raw) != 0)
        return;
    const FacePtr face(raw);
    // Sizes are in 1/64 point, hence the factor 64; the width of 0 means the same as the height.
    if (FT_Set_Char_Size(raw, 0, static_cast<FT_F26Dot6>(entry.pointsMade) * 64, kDpi, kDpi) != 0)
        return;

    const GLuint bitmaps = glGenLists(CFontManagerWGL::kCodes);
    const GLuint outlines = glGenLists(CFontManagerWGL::kCodes);
    // Both ranges or neither: the one that was obtained is released, so an entry does not end up
    // with half its lists.
    if (bitmaps == 0 || outlines == 0) {
        if (bitmaps)
            glDeleteLists(bitmaps, CFontManagerWGL::kCodes);
        if (outlines)
            glDeleteLists(outlines, CFontManagerWGL::kCodes);
        return;
    }

    const FT_Size_Metrics& sm = raw->size->metrics;
    CFontManagerWGL::TextMetrics& tm = entry.metrics;
    tm.ascent = CeilPixels(sm.ascender);
    // FreeType gives the descender as a negative number below the baseline; negated, it becomes a
    // positive depth before rounding up.
    tm.descent = CeilPixels(-sm.descender);
    tm.height = tm.ascent + tm.descent;
    tm.externalLeading = std::max(0, CeilPixels(sm.height) - tm.height);

    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    // The rows are packed without padding, whereas the default alignment of 4 would make OpenGL
    // skip bytes between them. glBitmap reads its data while the list is compiled, so the caller's
    // setting can be restored right after the loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<unsigned char> rows;
    for (int code = 0; code < CFontManagerWGL::kCodes; ++code) {
        // A list is compiled even when the glyph cannot be loaded. It is then empty with an
        // advance of 0, and base + code stays valid for all 256 codes.
        glNewList(bitmaps + static_cast<GLuint>(code), GL_COMPILE);
        if (FT_Load_Char(raw, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            MakeBitmapList(raw->glyph, rows);
            entry.advance[static_cast<std::size_t>(code)] = static_cast<int>((raw->glyph->advance.x + 32) >> 6);
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);

    // Guards the divisions below against faces that state no units per em.
    const double upem = raw->units_per_EM > 0 ? raw->units_per_EM : 2048.0;
    OutlineFlattener flattener(upem);
    OutlineTessellator tessellator;
    for (int code = 0; code < CFontManagerWGL::kCodes; ++code) {
        CFontManagerWGL::GlyphMetrics& gm = entry.glyphs[static_cast<std::size_t>(code)];
        glNewList(outlines + static_cast<GLuint>(code), GL_COMPILE);
        // Unscaled loading gives font units, so dividing by upem yields em units whatever the
        // point size: an advance of 1024 at 2048 units per em becomes 0.5.
        if (FT_Load_Char(raw, static_cast<FT_ULong>(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
            raw->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            const FT_Glyph_Metrics& m = raw->glyph->metrics;
            gm.blackBoxX = static_cast<float>(m.width / upem);
            gm.blackBoxY = static_cast<float>(m.height / upem);
            gm.originX = static_cast<float>(m.horiBearingX / upem);
            gm.originY = static_cast<float>(m.horiBearingY / upem);
            gm.cellIncX = static_cast<float>(m.horiAdvance / upem);
            tessellator.Draw(flattener.Flatten(&raw->glyph->outline));
            // Moves the modelview origin to the next glyph's start, so calling the lists one after
            // another sets out a line of text. The caller has to save and restore the matrix.
            glTranslatef(gm.cellIncX, gm.cellIncY, 0);
        }
        glEndList();
    }
    // Set last, so a nonzero base means that all 256 lists have been compiled.
    entry.bitmapBase = bitmaps;
    entry.outlineBase = outlines;
}

} // namespace

std::string CFontManagerWGL::FontFileForFace(const std::string& face, bool bold, bool italic)
{
    return MatchFontFile(face, bold, italic).path;
}

// Releases the entries but makes no OpenGL call, since no context need be current here. Deleting
// the lists is the job of Reset, which must run earlier.
CFontManagerWGL::~CFontManagerWGL() = default;

// Matches size and face exactly and moves a hit to the front. splice relinks the node without
// copying it, so pointers to entries handed out before stay valid.
CFontManagerWGL::FontStruct* CFontManagerWGL::FindFont(const Font& font)
{
    for (auto it = m_fonts.begin(); it != m_fonts.end(); ++it) {
        if ((*it)->size == font.GetSize() && (*it)->face == font.GetFace()) {
            if (it != m_fonts.begin())
                m_fonts.splice(m_fonts.begin(), m_fonts, it);
            return m_fonts.front().get();
        }
    }
    return nullptr;
}

void CFontManagerWGL::CreateFont(const Font& font, float scale)
{
    // The scale is not part of the key: a font already cached keeps the glyphs of its first scale
    // until Reset or Forget empties the cache.
    if (FindFont(font))
        return;
    auto entry = std::make_unique<FontStruct>();
    entry->face = font.GetFace();
    entry->size = font.GetSize();
    // Whole points first (truncated), then the range that FreeType and the lists can take.
    double points = std::trunc(static_cast<double>(font.GetSize()) * static_cast<double>(scale));
    // Written as a negation so that NaN, which fails every comparison, also ends at the minimum.
    // For example 10 × 1.25 = 12.5 is truncated to 12, and 4 × 0.2 = 0.8 becomes 0 and is raised
    // to 1.
    if (!(points >= kMinPoints))
        points = kMinPoints;
    entry->pointsMade = static_cast<int>(std::min(points, double(kMaxPoints)));
    MakeGlyphs(*entry);
    if (entry->bitmapBase == 0)
        entry->metrics = TextMetrics{};
    // Cached even when no lists could be made, so later calls return early instead of repeating
    // the attempt.
    m_fonts.push_front(std::move(entry));
}

int CFontManagerWGL::GetHeight(const Font& font)
{
    const FontStruct* f = FindFont(font);
    return f ? f->metrics.height + f->metrics.externalLeading : 0;
}

int CFontManagerWGL::GetDescent(const Font& font)
{
    const FontStruct* f = FindFont(font);
    return f ? f->metrics.descent : 0;
}

int CFontManagerWGL::GetAscent(const Font& font)
{
    const FontStruct* f = FindFont(font);
    return f ? f->metrics.ascent : 0;
}

void CFontManagerWGL::GetStringRectangle(const Font& font, const char* text, Point2d& lowerLeft, Point2d& upperRight,
                                         float& scale)
{
    const FontStruct* f = FindFont(font);
    if (!f)
        return;
    // Read as unsigned so that codes 128 to 255 index the upper half of the tables and not a
    // negative position; null counts as an empty text.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    int cx = 0;
    double outlineWidth = 0;
    for (const unsigned char* p = bytes; *p; ++p) {
        cx += f->advance[*p];
        outlineWidth += f->glyphs[*p].cellIncX;
    }
    // The outline width starts at the first glyph's ink, so its left bearing is taken off. With
    // advances adding up to 1.8 em, a bearing of 0.1 and a bitmap width of 34 pixels, the scale is
    // 34 / 1.7 = 20.
    if (*bytes)
        outlineWidth -= f->glyphs[*bytes].originX;
    const int cy = f->metrics.height;
    lowerLeft = Point2d(0, -f->metrics.descent);
    // Height less descent is the ascent, so with a height of 19 and a descent of 4 the rectangle
    // runs from -4 to 15 around the baseline.
    upperRight = Point2d(cx, cy - f->metrics.descent);
    // No outline width (an empty text, or glyphs without outlines) scales to nothing.
    scale = outlineWidth > 0 ? static_cast<float>(cx / outlineWidth) : 0.0f;
}

unsigned CFontManagerWGL::GetBitmapDisplayList(const Font& font)
{
    const FontStruct* f = FindFont(font);
    return f ? f->bitmapBase : 0;
}

unsigned CFontManagerWGL::GetPolygonDisplayList(const Font& font)
{
    const FontStruct* f = FindFont(font);
    return f ? f->outlineBase : 0;
}

void CFontManagerWGL::Reset()
{
    // Each base stands for a run of kCodes lists that are deleted together; a base of 0 marks an
    // entry that has none.
    for (const auto& f : m_fonts) {
        if (f->bitmapBase)
            glDeleteLists(f->bitmapBase, kCodes);
        if (f->outlineBase)
            glDeleteLists(f->outlineBase, kCodes);
    }
    m_fonts.clear();
}
