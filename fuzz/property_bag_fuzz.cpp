// links: dunmere
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp commands/*.cpp renderer/*.cpp control/core/*.cpp control/settings/*.cpp control/dialogs/*.cpp control/image/*.cpp control/dispatch/*.cpp control/transfer/*.cpp control/commands/*.cpp control/options/*.cpp control/styles/*.cpp control/tools/*.cpp control/menu/*.cpp
// packages: libgsf-1 egl gl glu freetype2 fontconfig libpng libjpeg libgif libzstd Qt6Widgets Qt6OpenGLWidgets
//
// A container's stored property set as the control loads it: any names, in any order, with
// values of any kind. Each entry is a name byte (the stored names, then names a container may
// get wrong), a kind byte and the value's bytes. A "Source" text is not taken as a path: its
// bytes become a file in the run's own folder and the path of that file is loaded, so nothing
// outside the folder is read and nothing is fetched. Whatever is loaded, what the control then
// saves must load into a fresh control and save again to the same set.
#include "control/core/PropertyExchange.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/TestApplication.h"

#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

[[noreturn]] void Fail()
{
    __builtin_trap();
}

constexpr std::array<const char*, 34> kNames = {
    "_Version", "Source", "Mouse", "BackColor", "LightColor", "DepthCue", "FastRender", "Projection",
    "GraphicsQuality", "SplitStereo", "StereoAngle", "ShowContextMenu", "SelectionMode", "Spin",
    "LineWidth", "Convert2Dto3D", "AutoAddHydrogens", "DisplayUnitCell", "UseAtomChargesFromFile",
    "UsePDBSecondaryStruct", "PerceiveAromaticity", "Animate", "AnimationPeriod", "HideModel",
    "AtomDefaultStyle", "ProteinDefaultStyle", "DNADefaultStyle", "LockInput", "PrintDocument",
    // What a careless container stores.
    "", "source", "LineWidth ", "_version", "Unknown"};

constexpr std::array<const char*, 8> kSourceExtensions = {".pdb", ".xyz", ".mol", ".sdf", ".cif", ".zlv", ".smi", ""};

// The folder of the run's "Source" files; the tests' application and settings folder come with
// it, so the user's own profile is never read.
const QTemporaryDir& RunFolder()
{
    static controltest::TemporarySettings settings;
    static QTemporaryDir folder;
    return folder;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    template <typename T>
    T Value()
    {
        T v{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes)
            b = Byte();
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }
    std::string Text()
    {
        std::string s;
        for (size_t n = Value<uint16_t>(); n > 0 && More(); --n)
            s.push_back(static_cast<char>(Byte()));
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

Variant ReadValue(Reader& in, const std::string& name)
{
    switch (in.Byte() % 7) {
    case 1:
        return Variant::FromBool((in.Byte() & 1) != 0);
    case 2:
        return Variant::FromInt(in.Value<int32_t>());
    case 3:
        return Variant::FromFloat(in.Value<float>());
    case 4:
        return Variant::FromDouble(in.Value<double>());
    case 5: {
        const uint8_t choice = in.Byte();
        std::string text = in.Text();
        if (name != "Source" || (choice & 0x80) != 0)
            return Variant::FromString(std::move(text));
        const std::string path =
            RunFolder().filePath("source").toStdString() + kSourceExtensions[choice % kSourceExtensions.size()];
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return Variant::FromString(path);
    }
    case 6:
        return Variant::FromColor(in.Value<uint32_t>());
    default:
        return Variant{};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunFolder();
    Reader in(data, size);
    PropertyBag stored;
    while (in.More()) {
        const std::string name = kNames[in.Byte() % kNames.size()];
        stored.Write(name, ReadValue(in, name));
    }

    CqvxVeskCtrl control;
    control.DoPropExchange(stored, true);
    PropertyBag saved;
    control.DoPropExchange(saved, false);
    if (saved.Entries().size() != PersistedProperties().size() + 2)
        Fail();

    // "PrintDocument" names the saving control, which the fresh one must not take for itself.
    CqvxVeskCtrl fresh;
    PropertyBag again = saved;
    fresh.DoPropExchange(again, true);
    PropertyBag resaved;
    fresh.DoPropExchange(resaved, false);
    const std::string printName = kPrintDocumentKey;
    for (size_t i = 0; i < saved.Entries().size(); ++i) {
        if (saved.Entries()[i].first == printName)
            continue;
        if (!(saved.Entries()[i] == resaved.Entries()[i])) {
            std::fprintf(stderr, "\"%s\" did not load back as it was saved\n", saved.Entries()[i].first.c_str());
            Fail();
        }
    }
    return 0;
}
