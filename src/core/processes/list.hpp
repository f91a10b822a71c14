#pragma once
// The process table: every process's row, with the sampled CPU shares and disk speeds as
// numbers; the answer's text writes them with the unit texts.
#include <string>
#include <vector>

#include "processes/record.hpp"
#include "processes/sampling.hpp"
#include "processes/snapshot.hpp"
#include "system/sysroot.hpp"

namespace qv {

// Fills one row per listed id from the process files and the sampled figures; a process whose
// status cannot be read (or lacks a name, parent or known user) is left out. `totals`, the
// snapshot after the wait, gives the state (from its reading of stat) and the disk totals; both
// are read afresh for a process it does not hold.
std::vector<ProcessRow> build_process_rows(const SysRoot& root, const std::vector<std::string>& ids,
                                           std::vector<CpuShare> cpu, std::vector<DiskSpeed> reads,
                                           std::vector<DiskSpeed> writes,
                                           const sysinfo::ProcessSnapshot& totals);

// The rows as the JSON array the page receives, written straight to text.
std::string to_json_text(const std::vector<ProcessRow>& rows);

}  // namespace qv
