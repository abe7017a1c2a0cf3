#pragma once

#include <QString>

#include "answer.h"

namespace tonquil {

// The information box: one "&OK" button; Enter, Escape and the close box dismiss it.
void ShowInformation(const QString& text);

// The question box: "&Yes" (default) and "&No"; Escape answers No, the close box gives None.
Answer AskQuestion(const QString& text, const QString& caption);

// The error report's box: "&OK" (default) and "Cancel"; Escape and the close box mean Cancel.
// True when the user chose OK.
bool AskToIgnoreError(const QString& text);

// The caption of the boxes: the program file's name without its last extension.
QString BoxCaption();

}  // namespace tonquil
