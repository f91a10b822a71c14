// /proc/diskstats: sectors read and written per device. The input is one reading, or two joined
// by a NUL; the speeds between them are computed for the disks named in both.
#include "fuzz_support.hpp"
#include "storage/disk.hpp"
#include "system/json_write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  auto pieces = fuzz::split_at_nul(fuzz::as_text(data, size));
  std::string error;
  auto first = parse_diskstats(pieces[0], error);
  fuzz::require(first.has_value() == error.empty(), "statistics or an error");
  if (!first) return 0;
  auto second = pieces.size() > 1 ? parse_diskstats(pieces[1], error) : first;
  if (!second) return 0;
  std::vector<Disk> disks;
  for (const auto& [name, counts] : *second) disks.push_back(Disk{name, counts.read, {}});
  apply_disk_stats(disks, *first, *second);
  for (const Disk& d : disks) {
    fuzz::require(!disk_speed_text(d.read_speed).empty(), "a speed text");
    fuzz::require(!to_json_text(to_json(d)).empty(), "the disk writes as JSON");
  }
  return 0;
}
