// Font: a face name and a size in points, as texts and annotations carry them.
#pragma once

#include <string>

class CArchive;

namespace Halcyne {

class Font {
public:
    Font() : m_face("Arial"), m_size(12) {}
    Font(std::string face, int size) : m_face(std::move(face)), m_size(size) {}

    const std::string& GetFace() const { return m_face; }
    void SetFace(const std::string& face) { m_face = face; }
    int GetSize() const { return m_size; }
    // Sizes of 0 and below are ignored.
    void SetSize(int size)
    {
        if (size > 0)
            m_size = size;
    }

    static Font DefaultFont() { return Font("Arial", 12); }
    static Font DefaultBigFont() { return Font("Arial", 16); }

    // Archive form: the face as a string, the size as i32.
    void Serialize(CArchive& ar);

    // The face and size of a text primitive: always stored as a string and a u32 size; loaded
    // as a string from schema 10 on (or with the schema unset), else as a face code.
    void StoreFace(CArchive& ar) const;
    void LoadFace(CArchive& ar);

private:
    std::string m_face;
    int m_size;
};

inline bool operator==(const Font& a, const Font& b) { return a.GetFace() == b.GetFace() && a.GetSize() == b.GetSize(); }
inline bool operator!=(const Font& a, const Font& b) { return !(a == b); }

} // namespace Halcyne
