// The control's clipboard members and their menu states: Copy puts the copied objects on the
// clipboard in "Molecular Viewer Data" and, when MOL text can hold them, "MDLCT"; Cut copies
// and deletes; Paste reads the preferred format the clipboard offers through PasteData.
#pragma once

#include <cstdint>

class CqvxVeskCtrl;

// SCODE 0 (also for an empty document).
int32_t ClipboardCopy(CqvxVeskCtrl& control);
// Copy, then Delete's answer when the copy succeeded.
int32_t ClipboardCut(CqvxVeskCtrl& control);
// 1 with input locked, with no usable format, or when the block could not be pasted (the last
// with the message "Error with clipboard format"); else 0.
int32_t ClipboardPaste(CqvxVeskCtrl& control);

// Copy, Cut and Delete: the tree root has a child. Paste: input not locked and a format there.
bool IsCopyEnabled(CqvxVeskCtrl& control);
bool IsPasteEnabled(CqvxVeskCtrl& control);
