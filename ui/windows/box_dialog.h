#pragma once

// The parts of the Win32 box, by control id, so a test can find them. Button i has the id
// kBoxFirstButtonId + i. Ids below 100 keep clear of IDOK and IDCANCEL, which the dialog manager
// sends for Enter and Escape.
namespace tonquil {

inline constexpr int kBoxIconId = 90;
inline constexpr int kBoxTextId = 91;
inline constexpr int kBoxFirstButtonId = 100;

}  // namespace tonquil
