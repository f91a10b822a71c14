// The byte counters of a network interface (/sys/class/net/eth0/statistics/rx_bytes and
// tx_bytes), read twice. The input is the four texts joined with NULs: received and
// transmitted of the first reading, then of the second.
#include "fuzz_support.hpp"
#include "network/interfaces.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  static const std::vector<const char*> names = {"rx_bytes", "tx_bytes"};
  auto& scratch = fuzz::ScratchRoot::get();
  auto pieces = fuzz::split_at_nul(fuzz::as_text(data, size));
  const std::string dir = "/sys/class/net/eth0/statistics";
  scratch.write(dir, names, {pieces.begin(), pieces.begin() + std::min<size_t>(2, pieces.size())});
  auto list = NetworkInterfaces::read(scratch.root());
  if (pieces.size() > 2) {
    scratch.write(dir, names, {pieces.begin() + 2, pieces.end()});
    list.refresh(scratch.root());
  }
  for (const auto& [name, counters] : list.interfaces()) {
    fuzz::require(counters.received() <= counters.rx_bytes, "no more received than counted");
    fuzz::require(counters.transmitted() <= counters.tx_bytes, "no more sent than counted");
  }
  return 0;
}
