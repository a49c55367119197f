// LatticeOffset: a cell of a periodic lattice relative to the home cell, as three wrapping
// 16-bit translations along the cell vectors. Used by cells, image atoms and build settings.
#pragma once

#include <cstdint>

class CArchive;

namespace Halcyne {

class Point3d;

class LatticeOffset {
public:
    LatticeOffset() = default;
    LatticeOffset(int a, int b, int c) { Set(a, b, c); }

    void Set(int a, int b, int c)
    {
        m_v[0] = Low(a);
        m_v[1] = Low(b);
        m_v[2] = Low(c);
    }
    // The index is not checked.
    void SetAt(int i, int value) { m_v[i] = Low(value); }
    void Clear() { m_v[0] = m_v[1] = m_v[2] = 0; }
    int GetAt(int i) const { return m_v[i]; }
    void Get(int* a, int* b, int* c) const
    {
        *a = m_v[0];
        *b = m_v[1];
        *c = m_v[2];
    }

    // Each coordinate truncated toward zero, low 16 bits kept. A coordinate that is not a
    // number gives 0 and one beyond the range of int is clamped to it first.
    LatticeOffset& operator=(const Point3d& p);

    LatticeOffset operator+(const LatticeOffset& o) const
    {
        return LatticeOffset(m_v[0] + o.m_v[0], m_v[1] + o.m_v[1], m_v[2] + o.m_v[2]);
    }
    LatticeOffset operator-(const LatticeOffset& o) const
    {
        return LatticeOffset(m_v[0] - o.m_v[0], m_v[1] - o.m_v[1], m_v[2] - o.m_v[2]);
    }
    LatticeOffset& operator+=(const LatticeOffset& o) { return *this = *this + o; }
    LatticeOffset& operator-=(const LatticeOffset& o) { return *this = *this - o; }
    void Negate() { Set(-m_v[0], -m_v[1], -m_v[2]); }

    // The tests against a number hold only when they hold for all three components.
    bool operator>(int n) const { return IsHigher(n); }
    bool operator<(int n) const { return IsLower(n); }
    bool operator==(int n) const { return IsSame(n); }
    bool IsHigher(int n) const { return m_v[0] > n && m_v[1] > n && m_v[2] > n; }
    bool IsLower(int n) const { return m_v[0] < n && m_v[1] < n && m_v[2] < n; }
    bool IsSame(int n) const { return m_v[0] == n && m_v[1] == n && m_v[2] == n; }
    bool IsSame(const LatticeOffset& o) const
    {
        return m_v[0] == o.m_v[0] && m_v[1] == o.m_v[1] && m_v[2] == o.m_v[2];
    }
    bool operator==(const LatticeOffset& o) const { return IsSame(o); }
    bool IsOpposite(const LatticeOffset& o) const
    {
        return int{m_v[0]} == -int{o.m_v[0]} && int{m_v[1]} == -int{o.m_v[1]} && int{m_v[2]} == -int{o.m_v[2]};
    }
    // Names a cell other than the home cell.
    bool IsPeriodic() const { return m_v[0] != 0 || m_v[1] != 0 || m_v[2] != 0; }

    // Three 4-byte signed integers; loading keeps the low 16 bits of each.
    void Serialize(CArchive& ar);

private:
    static int16_t Low(int v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(v))); }

    int16_t m_v[3] = {0, 0, 0};
};

} // namespace Halcyne
