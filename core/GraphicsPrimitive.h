// The roots of the graphics primitives: every primitive carries the identifier of the object
// that drew it (0: not pickable); lit primitives add a material and a representation.
// Primitives are plain values held by value in display lists; only the 2-D annotation kinds,
// whose operations are overridden, have virtual operations.
#pragma once

#include <cstdint>

class CArchive;

namespace Halcyne {

class GraphicsPrimitive {
public:
    GraphicsPrimitive() = default;
    explicit GraphicsPrimitive(unsigned id) : m_ID(id) {}

    unsigned GetID() const { return m_ID; }
    void SetID(unsigned id) { m_ID = id; }

protected:
    // Archive form: u32 ID.
    void SerializeID(CArchive& ar);

    uint32_t m_ID = 0;
};

class LitPrimitive : public GraphicsPrimitive {
public:
    // Stored and handed to the renderer; the core library knows only the defaults.
    enum Material : uint32_t { DefaultMaterial = 0 };
    // 0 draws surfaces filled; any other value draws a mesh as lines.
    enum Representation : uint32_t { Solid = 0, Wire = 1 };

    LitPrimitive() = default;
    explicit LitPrimitive(unsigned id) : GraphicsPrimitive(id) {}

    Material GetMaterial() const { return m_material; }
    void SetMaterial(Material material) { m_material = material; }
    Representation GetRepresentation() const { return m_representation; }
    void SetRepresentation(Representation representation) { m_representation = representation; }

protected:
    // Archive form: u32 ID, u32 material, u32 representation; the representation is read only
    // when the schema, taken as signed, is above 6.
    void SerializeLit(CArchive& ar);
    // Bytes of the stored form that a load reads.
    static unsigned LitLoadSize(const CArchive& ar);

    Material m_material = DefaultMaterial;
    Representation m_representation = Solid;
};

class UnlitPrimitive : public GraphicsPrimitive {
public:
    UnlitPrimitive() = default;
    explicit UnlitPrimitive(unsigned id) : GraphicsPrimitive(id) {}
};

} // namespace Halcyne
