#pragma once
// What get_interfaces and get_network answer: the wireless and wired Ethernet interfaces, and the
// bytes each moved during one second with machine-wide totals.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/interfaces.hpp"
#include "system/json.hpp"

namespace qv {

struct Network {
  std::string interface;
  uint64_t upload = 0;        // bytes transmitted during the window (written as decimal text)
  uint64_t download = 0;      // bytes received during the window (written as decimal text)
  uint64_t total_upload = 0;  // over every interface of the list, selected or not
  uint64_t total_download = 0;
};
Json to_json(const Network& n);

// Wireless (wl…) and wired Ethernet (en…, eth…) names; lo, docker0, tun0 and the like are not.
bool is_listed_interface(std::string_view name);

// The selected interface names in byte order.
std::vector<std::string> listed_interfaces(const NetworkInterfaces& list);
// One record per selected interface from a list refreshed after the window.
std::vector<Network> network_records(const NetworkInterfaces& list);

}  // namespace qv
