#pragma once

#include <string>

#include "ui/answer.h"

namespace tonquil {

// Texts are UTF-8. The information box and the error report are captioned ApplicationTitle().

// The information box: one "&OK" button; Enter, Escape and the close box dismiss it.
void ShowInformation(const std::string& text);

// The question box: "&Yes" (default) and "&No"; Escape answers No, the close box gives None.
Answer AskQuestion(const std::string& text, const std::string& caption);

// The error report's box: "&OK" (default) and "Cancel"; Escape and the close box mean Cancel.
// True when the user chose OK.
bool AskToIgnoreError(const std::string& text);

}  // namespace tonquil
