// CFontManagerWGL: text as OpenGL display lists. Per font (face and point size) it makes 256
// bitmap lists (one glBitmap per Latin-1 code, fast and pixel-exact) and 256 outline lists
// (tessellated glyph outlines in em units, which produce selection hits where bitmaps do not),
// caches them most recently used first and answers metrics and string extents. Glyphs come
// from FreeType at 96 dpi over the file that fontconfig chooses for the face name; DejaVu Sans
// (fonts-dejavu-core, on every machine) when it chooses none.
// Operations that make lists need the renderer's context current.
#pragma once

#include "core/Font.h"

#include <array>
#include <list>
#include <memory>
#include <string>

namespace Halcyne {
class Point2d;
}

class CFontManagerWGL {
public:
    // Point sizes outside this range are clamped before glyphs are made.
    static constexpr int kMinPoints = 1;
    static constexpr int kMaxPoints = 512;
    static constexpr int kCodes = 256;

    struct TextMetrics {
        int height = 0; // ascent + descent, pixels
        int ascent = 0;
        int descent = 0;
        int externalLeading = 0;
    };
    // Outline glyph metrics in em units.
    struct GlyphMetrics {
        float blackBoxX = 0;
        float blackBoxY = 0;
        float originX = 0;
        float originY = 0;
        float cellIncX = 0;
        float cellIncY = 0;
    };
    struct FontStruct {
        std::string face;
        int size = 0;         // the font's own size, the cache key with the face
        int pointsMade = 0;   // the size the glyphs were made at (size × scale, clamped)
        unsigned bitmapBase = 0;  // first of 256 lists; 0 when none could be made
        unsigned outlineBase = 0; // first of 256 lists; 0 when none could be made
        TextMetrics metrics;
        std::array<GlyphMetrics, kCodes> glyphs{};
        std::array<int, kCodes> advance{}; // bitmap advance in pixels
    };

    CFontManagerWGL() = default;
    // A copy starts with an empty cache; assignment copies nothing (lists belong to a context).
    CFontManagerWGL(const CFontManagerWGL&) {}
    CFontManagerWGL& operator=(const CFontManagerWGL&) { return *this; }
    ~CFontManagerWGL();

    // Makes sure the font is cached; glyphs at trunc(size × scale) points.
    void CreateFont(const Halcyne::Font& font, float scale);
    // Height plus external leading, descent, ascent in pixels; 0 for a font not cached.
    int GetHeight(const Halcyne::Font& font);
    int GetDescent(const Halcyne::Font& font);
    int GetAscent(const Halcyne::Font& font);
    // The text's rectangle relative to the start of its baseline, and the scale that gives
    // outline text the bitmap text's width (0 when the text has no outline width). A font not
    // cached leaves the outputs unchanged.
    void GetStringRectangle(const Halcyne::Font& font, const char* text, Halcyne::Point2d& lowerLeft,
                            Halcyne::Point2d& upperRight, float& scale);
    // First list of the font's 256, 0 for a font not cached or without lists.
    unsigned GetBitmapDisplayList(const Halcyne::Font& font);
    unsigned GetPolygonDisplayList(const Halcyne::Font& font);
    // The cached entry, moved to the front, or null.
    const FontStruct* Find(const Halcyne::Font& font) { return FindFont(font); }
    int GetNumFonts() const { return static_cast<int>(m_fonts.size()); }
    // Frees every list and entry; the context that made them must be current.
    void Reset();
    // Forgets every entry without touching OpenGL, for when the context has gone already.
    void Forget() { m_fonts.clear(); }

    // The font file that fontconfig chooses for a face name and style (DejaVu Sans when it
    // finds none).
    static std::string FontFileForFace(const std::string& face, bool bold = false, bool italic = false);

private:
    FontStruct* FindFont(const Halcyne::Font& font);

    std::list<std::unique_ptr<FontStruct>> m_fonts; // most recently used first
};
