#pragma once
// The program's fixed description, the same in the launcher and in the window.

namespace qv::app {

inline constexpr char kPackageName[] = "quorvane";
inline constexpr char kVersion[] = QV_VERSION;  // the build's project version
inline constexpr char kDescription[] = "Quorvane";
inline constexpr char kApplicationId[] = "com.quorvane.dev";

}  // namespace qv::app
