// The host's language choice, kept from one run to the next in the user's own settings (QSettings:
// organisation and application "Lodrix", key "Language", "1" English, "0" Chinese). A missing or
// unreadable value means Chinese. Every host dialog reads it when it opens.
#pragma once

#include "host/engine/HostText.h"

#include <cstdint>

namespace Lodrix {

Language LoadLanguageSetting();
void StoreLanguageSetting(Language language);

// The largest file the host reads, from the same settings (key "InputFileLimitMB", a positive
// count of MiB, kept by hand); 1 GiB when missing or not a positive number.
uint64_t StoredInputFileLimit();

}  // namespace Lodrix
