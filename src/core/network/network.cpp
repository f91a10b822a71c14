/*
 * Turns an interface list into command answers. Interfaces are selected by name prefix. Each
 * selected interface's window deltas are paired with machine-wide totals, which are summed over
 * every interface in the list.
 */
#include "network/network.hpp"

namespace qv {

Json to_json(const Network& n) {
  Json j = Json::object();
  j["interface"] = n.interface;
  // The window deltas go out as decimal strings, while the totals stay JSON numbers.
  j["upload"] = std::to_string(n.upload);
  j["download"] = std::to_string(n.download);
  j["total_upload"] = n.total_upload;
  j["total_download"] = n.total_download;
  return j;
}

bool is_listed_interface(std::string_view name) {
  // "enp3s0", "eth0" and "wlan0" pass; "lo" and "docker0" match none of the prefixes.
  return name.starts_with("wl") || name.starts_with("en") || name.starts_with("eth");
}

std::vector<std::string> listed_interfaces(const NetworkInterfaces& list) {
  std::vector<std::string> names;
  for (const auto& [name, counters] : list.interfaces()) {
    if (is_listed_interface(name)) names.push_back(name);
  }
  return names;
}

std::vector<Network> network_records(const NetworkInterfaces& list) {
  uint64_t total_up = 0;
  uint64_t total_down = 0;
  // The totals are the cumulative counters, not window deltas, of every interface, listed or not.
  // For example, lo tx 100 plus eth0 tx 50 gives a total_upload of 150 on each record.
  for (const auto& [name, c] : list.interfaces()) {
    total_up += c.tx_bytes;
    total_down += c.rx_bytes;
  }
  std::vector<Network> records;
  for (const auto& [name, c] : list.interfaces()) {
    if (!is_listed_interface(name)) continue;
    records.push_back({name, c.transmitted(), c.received(), total_up, total_down});
  }
  return records;
}

}  // namespace qv
