// /proc/stat's processor lines, parsed once, and what each reader takes from them: the
// all-processor line (the head's busy share and the samplers' total) and the per-processor
// lines. The input is one reading, or two joined by a NUL (before and after), from which the
// shares are computed.
#include "fuzz_support.hpp"
#include "machine/cpu_times.hpp"
#include "machine/total_usages.hpp"
#include "processes/sampling.hpp"
#include "system/stat_cpu_lines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  auto pieces = fuzz::split_at_nul(fuzz::as_text(data, size));
  const StatCpuLines before = parse_stat_cpu_lines(pieces[0]);
  const StatCpuLines after = parse_stat_cpu_lines(pieces.size() > 1 ? pieces[1] : pieces[0]);

  auto first = cpu_times_of(before);
  auto second = cpu_times_of(after);
  fuzz::require(first.times.has_value() != !first.error.empty(), "times or an error");
  if (first.times && second.times) {
    fuzz::require(cpu_usage_percentage(*first.times, *second.times) <= 100, "at most 100 %");
  }
  auto total = total_cpu_time_of(after);
  fuzz::require(total.total.has_value() != !total.error.empty(), "a total or an error");

  for (float usage : cpu_usages(processor_times_of(before), processor_times_of(after))) {
    fuzz::require(usage >= 0 && usage <= 100, "a processor is 0 to 100 % busy");
  }
  return 0;
}
