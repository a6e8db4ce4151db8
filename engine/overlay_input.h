#pragma once
// The ranks at which the engine's own overlay screens take input.
namespace eng {

inline constexpr int kAlertInputRank = 100;
inline constexpr int kPickerInputRank = 10;

}  // namespace eng
