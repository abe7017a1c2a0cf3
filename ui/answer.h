#pragma once

namespace tonquil {

// The question box's answer; None when it was closed by its close box.
enum class Answer { Yes, No, None };

}  // namespace tonquil
