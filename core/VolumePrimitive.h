// A volume grid shown as translucent coloured slices. The primitive points to a grid that its
// object owns; neither the pointer nor the grid is stored, and a loaded primitive has none.
#pragma once

#include "core/BoolArray.h"
#include "core/ColorArray.h"
#include "core/GraphicsPrimitive.h"

namespace Halcyne {

template <typename T>
class NComponentVolume;

class VolumePrimitive : public UnlitPrimitive {
public:
    // Colours blue and red, transparency 0.3, transfer function (true, true), no grid.
    VolumePrimitive();
    VolumePrimitive(const NComponentVolume<float>* volume, float dataMin, float dataMax, float displayMin,
                    float displayMax, bool clipOutsideRange, const ColorArray& colors, float transparency,
                    const BoolArray& transferFunction, unsigned id);

    const NComponentVolume<float>* GetVolume() const { return m_volume; }
    void SetVolume(const NComponentVolume<float>* volume) { m_volume = volume; }
    float GetDataMin() const { return m_dataMin; }
    void SetDataMin(float v) { m_dataMin = v; }
    float GetDataMax() const { return m_dataMax; }
    void SetDataMax(float v) { m_dataMax = v; }
    float GetDisplayMin() const { return m_displayMin; }
    void SetDisplayMin(float v) { m_displayMin = v; }
    float GetDisplayMax() const { return m_displayMax; }
    void SetDisplayMax(float v) { m_displayMax = v; }
    bool GetClipOutsideRange() const { return m_clipOutsideRange; }
    void SetClipOutsideRange(bool clip) { m_clipOutsideRange = clip; }
    const ColorArray& GetColors() const { return m_colors; }
    ColorArray& GetColors() { return m_colors; }
    void SetColors(const ColorArray& colors) { m_colors = colors; }
    const BoolArray& GetTransferFunction() const { return m_transferFunction; }
    BoolArray& GetTransferFunction() { return m_transferFunction; }
    void SetTransferFunction(const BoolArray& transfer) { m_transferFunction = transfer; }
    float GetTransparency() const { return m_transparency; }
    void SetTransparency(float transparency) { m_transparency = transparency; }

    // u32 ID; f32 data min, data max, display min, display max; u32 clip outside range; u32
    // number of colours and each colour as u32; f32 transparency; u32 number of transfer values
    // and each as u32 (0 or 1). The colour list's name is not stored.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    const NComponentVolume<float>* m_volume = nullptr;
    float m_dataMin = 0;
    float m_dataMax = 0;
    float m_displayMin = 0;
    float m_displayMax = 0;
    bool m_clipOutsideRange = false;
    ColorArray m_colors;
    float m_transparency = 0.3f;
    BoolArray m_transferFunction;
};

} // namespace Halcyne
