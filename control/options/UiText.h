// The English text of a key as a Qt string, for the option pages and the dialogs.
#pragma once

#include "control/core/EnglishTexts.h"

#include <QString>

inline QString UiText(std::string_view key)
{
    const std::string_view text = EnglishText(key);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
