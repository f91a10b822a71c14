#pragma once
// AMD cards from the DRM class directory (/sys/class/drm/cardN/device and its hwmon
// directories), named through the Vulkan loader.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/gpu.hpp"
#include "hardware/gpu_vulkan.hpp"

namespace qv {

// True when <card_dir>/device/vendor holds AMD's PCI vendor id 0x1002; false when unreadable.
// `card_dir` is a path inside the root such as /sys/class/drm/card0.
bool is_amd_gpu(const SysRoot& root, const std::string& card_dir);

// The first directory entry of /sys/class/drm named card… that is an AMD card, taking the
// entries in natural name order (card2 before card10).
std::optional<std::string> find_amd_card(const SysRoot& root);
bool has_amd_gpu(const SysRoot& root);

struct AmdAttempt {
  std::optional<GpuInformations> info;
  std::string failure;  // "No AMD GPU found" when the card is gone
};
AmdAttempt get_amd_gpu_informations(const SysRoot& root,
                                    const VulkanNamer& name = vulkan_first_device_name);

}  // namespace qv
