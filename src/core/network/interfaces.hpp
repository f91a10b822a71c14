#pragma once
// Network interfaces and their byte counters, from the network class directory
// (/sys/class/net/<name>/statistics/rx_bytes and tx_bytes). A list remembers the counters of
// its previous reading, so the bytes moved between two readings can be asked for.
#include <cstdint>
#include <map>
#include <string>

#include "system/sysroot.hpp"

namespace qv {

struct InterfaceCounters {
  uint64_t rx_bytes = 0;  // received since the interface came up
  uint64_t tx_bytes = 0;  // transmitted since the interface came up
  uint64_t previous_rx_bytes = 0;
  uint64_t previous_tx_bytes = 0;

  // Bytes since the previous reading; 0 when a counter went down (interface reset).
  uint64_t received() const {
    return rx_bytes > previous_rx_bytes ? rx_bytes - previous_rx_bytes : 0;
  }
  uint64_t transmitted() const {
    return tx_bytes > previous_tx_bytes ? tx_bytes - previous_tx_bytes : 0;
  }
};

class NetworkInterfaces {
 public:
  // Reads every interface once. A fresh list counts as refreshed once: its previous values
  // equal its current ones, so every delta is 0.
  static NetworkInterfaces read(const SysRoot& root);

  // Re-reads the counters, keeping the current ones as the previous values. Interfaces that
  // vanished are dropped; new ones start with a delta of 0.
  void refresh(const SysRoot& root);

  // Keyed by name; std::string orders byte by byte, so iteration is in name order.
  const std::map<std::string, InterfaceCounters>& interfaces() const { return interfaces_; }
  std::map<std::string, InterfaceCounters>& interfaces() { return interfaces_; }

 private:
  std::map<std::string, InterfaceCounters> interfaces_;
};

}  // namespace qv
