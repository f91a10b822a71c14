#pragma once
// Naming the graphics card through the Vulkan loader, opened at run time.
#include <functional>
#include <optional>
#include <string>

namespace qv {

// The name Vulkan gives its first physical device; "No GPU found" when it lists none, nothing
// when the loader or an instance is unavailable.
using VulkanNamer = std::function<std::optional<std::string>()>;
std::optional<std::string> vulkan_first_device_name();

}  // namespace qv
