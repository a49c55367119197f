// The host's language choice, kept from one run to the next in the user's own settings (QSettings:
// organisation and application "Lodrix", key "Language", "1" English, "0" Chinese). A missing or
// unreadable value means Chinese. Every host dialog reads it when it opens.
#pragma once

#include "host/engine/HostText.h"

namespace Lodrix {

Language LoadLanguageSetting();
void StoreLanguageSetting(Language language);

}  // namespace Lodrix
