// The plain container's answers that need the control's own windows.
#include "control/core/ControlSite.h"

#include "control/transfer/SaveImageDialog.h"

#include <algorithm>
#include <limits>

namespace {

// Asks the user for a picture size in the save-image dialog and hands it back as 32-bit pixel
// counts, capped at the top, so 3000000000 comes back as 2147483647.
int32_t ToInt32(int64_t value)
{
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

} // namespace

bool ControlSite::ChooseImageSize(int32_t& width, int32_t& height, QWidget* parent)
{
    SaveImageDialog dialog(width, height, parent);
    dialog.SetMessageSink([this](const std::string& text) {
        MessageBox(text, kMessageCaption, MessageBoxFlags::kOk | MessageBoxFlags::kIconExclamation);
    });
    if (dialog.DoModal() != kIdOk)
        return false;
    // Reached only after OK; any other answer returns before either argument is assigned here.
    width = ToInt32(dialog.GetWidthPixels());
    height = ToInt32(dialog.GetHeightPixels());
    return true;
}
