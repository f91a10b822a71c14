#include "network/interfaces.hpp"

#include <optional>

#include "system/text.hpp"

namespace qv {

namespace {

// One counter file such as /sys/class/net/eth0/statistics/rx_bytes: a decimal number and a
// line feed.
std::optional<uint64_t> read_counter(const SysRoot& root, const std::string& name,
                                     const char* counter) {
  auto text = root.read("/sys/class/net/" + name + "/statistics/" + counter);
  if (!text) return std::nullopt;
  return to_u64(trim(*text));
}

}  // namespace

NetworkInterfaces NetworkInterfaces::read(const SysRoot& root) {
  NetworkInterfaces list;
  // Every interface is new to an empty list, so the first reading is its own previous one.
  list.refresh(root);
  return list;
}

void NetworkInterfaces::refresh(const SysRoot& root) {
  auto names = root.list("/sys/class/net");
  std::map<std::string, InterfaceCounters> next;
  if (names) {
    for (const auto& name : *names) {
      auto old = interfaces_.find(name);
      bool known = old != interfaces_.end();
      auto rx = read_counter(root, name, "rx_bytes");
      auto tx = read_counter(root, name, "tx_bytes");
      // Entries without counters (bonding_masters, stray files) are not interfaces.
      if (!known && !rx && !tx) continue;
      InterfaceCounters c;
      // A counter that cannot be read this time keeps its last value: no traffic is invented.
      c.rx_bytes = rx.value_or(known ? old->second.rx_bytes : 0);
      c.tx_bytes = tx.value_or(known ? old->second.tx_bytes : 0);
      c.previous_rx_bytes = known ? old->second.rx_bytes : c.rx_bytes;
      c.previous_tx_bytes = known ? old->second.tx_bytes : c.tx_bytes;
      next.emplace(name, c);
    }
  }
  interfaces_ = std::move(next);
}

}  // namespace qv
