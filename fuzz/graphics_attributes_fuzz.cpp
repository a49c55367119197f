// links: dunmere
// sources: platform/*.cpp core/*.cpp control/settings/GraphicsAttributesImage.cpp
//
// Arbitrary bytes as a stored "Graphics Attributes" value: anything but 296 bytes of finite
// numbers is refused; what is taken packs back into an image that reads the same again.
#include "control/settings/GraphicsAttributesImage.h"
#include "core/GraphicsAttributes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> image(data, data + size);
    const std::optional<Halcyne::GraphicsAttributes> attributes = UnpackGraphicsAttributes(image);
    if (!attributes)
        return 0;
    if (size != kGraphicsAttributesImageSize || attributes->GetQuality() < 0 || attributes->GetQuality() > 3)
        std::abort();
    const std::vector<uint8_t> packed = PackGraphicsAttributes(*attributes);
    const std::optional<Halcyne::GraphicsAttributes> again = UnpackGraphicsAttributes(packed);
    if (!again || PackGraphicsAttributes(*again) != packed)
        std::abort();
    return 0;
}
