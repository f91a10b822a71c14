// Naming the graphics card through the Vulkan loader, opened at run time so that the program
// starts on machines without it.
#define VK_NO_PROTOTYPES
#include "hardware/gpu_vulkan.hpp"

#include <dlfcn.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <vector>

#include "system/text.hpp"

namespace qv {

namespace {

// The loader library, its entry point and the instance functions used, resolved in one place;
// the library is unloaded with the object.
class VulkanLoader {
 public:
  VulkanLoader() : library_(::dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) return;
    get_proc_ =
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(::dlsym(library_, "vkGetInstanceProcAddr"));
    if (get_proc_ == nullptr) return;
    create_instance_ =
        reinterpret_cast<PFN_vkCreateInstance>(get_proc_(VK_NULL_HANDLE, "vkCreateInstance"));
  }
  ~VulkanLoader() {
    if (library_ != nullptr) ::dlclose(library_);
  }
  VulkanLoader(const VulkanLoader&) = delete;
  VulkanLoader& operator=(const VulkanLoader&) = delete;

  bool usable() const { return create_instance_ != nullptr; }
  PFN_vkCreateInstance create_instance() const { return create_instance_; }
  template <class F>
  F instance_function(VkInstance instance, const char* name) const {
    return reinterpret_cast<F>(get_proc_(instance, name));
  }

 private:
  void* library_;
  PFN_vkGetInstanceProcAddr get_proc_ = nullptr;
  PFN_vkCreateInstance create_instance_ = nullptr;
};

// Destroys the instance on every way out.
class InstanceGuard {
 public:
  InstanceGuard(VkInstance instance, PFN_vkDestroyInstance destroy)
      : instance_(instance), destroy_(destroy) {}
  ~InstanceGuard() {
    if (destroy_ != nullptr) destroy_(instance_, nullptr);
  }
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

 private:
  VkInstance instance_;
  PFN_vkDestroyInstance destroy_;
};

}  // namespace

std::optional<std::string> vulkan_first_device_name() {
  VulkanLoader loader;
  if (!loader.usable()) return std::nullopt;

  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.pApplicationName = "AMD GPU Detector";
  app.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
  app.pEngineName = "No Engine";
  app.engineVersion = VK_MAKE_VERSION(1, 0, 0);
  app.apiVersion = VK_MAKE_VERSION(1, 0, 0);
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;

  VkInstance instance = VK_NULL_HANDLE;
  if (loader.create_instance()(&info, nullptr, &instance) != VK_SUCCESS) return std::nullopt;
  InstanceGuard guard(
      instance, loader.instance_function<PFN_vkDestroyInstance>(instance, "vkDestroyInstance"));
  auto enumerate = loader.instance_function<PFN_vkEnumeratePhysicalDevices>(
      instance, "vkEnumeratePhysicalDevices");
  auto properties = loader.instance_function<PFN_vkGetPhysicalDeviceProperties>(
      instance, "vkGetPhysicalDeviceProperties");
  if (enumerate == nullptr || properties == nullptr) return std::nullopt;

  std::vector<VkPhysicalDevice> devices;
  VkResult result = VK_INCOMPLETE;
  // The list can grow between the two calls; VK_INCOMPLETE means ask again. Bounded, so a
  // misbehaving driver cannot keep the worker forever.
  for (int attempt = 0; attempt < 8 && result == VK_INCOMPLETE; ++attempt) {
    uint32_t count = 0;
    if (enumerate(instance, &count, nullptr) != VK_SUCCESS) return std::nullopt;
    devices.resize(count);
    if (count == 0) break;
    result = enumerate(instance, &count, devices.data());
    devices.resize(count);
  }
  if (result != VK_SUCCESS && result != VK_INCOMPLETE) return std::nullopt;
  if (devices.empty()) return "No GPU found";

  VkPhysicalDeviceProperties props{};
  properties(devices.front(), &props);
  size_t length = strnlen(props.deviceName, VK_MAX_PHYSICAL_DEVICE_NAME_SIZE);
  return replace_invalid_utf8(std::string_view(props.deviceName, length));
}

}  // namespace qv
