/*
 * Chooses which processes an instant keeps. mark_highest ranks the indexes of the whole list by
 * one figure, highest first with ties going to the lower pid, and adds the top n with a positive
 * figure to a shared set. busiest_processes runs it for four figures, so a process that is high in
 * several is kept once. It then moves the kept entries out of its own copy of the list and sorts
 * them.
 */
#include "history/busiest.hpp"

#include <algorithm>
#include <unordered_set>

namespace qv::history {

namespace {

// The indexes of the `n` highest entries by `key`, zero figures left out.
template <typename Key>
void mark_highest(const std::vector<ProcessFigures>& all, size_t n, Key key,
                  std::unordered_set<size_t>& kept) {
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto by_key = [&](size_t a, size_t b) {
    double ka = key(all[a]);
    double kb = key(all[b]);
    if (ka != kb) return ka > kb;
    return all[a].pid < all[b].pid;
  };
  // A list shorter than `n` is ranked whole.
  size_t count = std::min(n, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(),
                    by_key);
  for (size_t i = 0; i < count; ++i) {
    // A zero inside the top `n` is still left out, so fewer than `n` may be kept.
    if (key(all[order[i]]) > 0) kept.insert(order[i]);
  }
}

}  // namespace

std::vector<ProcessFigures> busiest_processes(std::vector<ProcessFigures> all, size_t per_figure) {
  std::unordered_set<size_t> kept;
  mark_highest(
      all, per_figure, [](const ProcessFigures& p) { return p.cpu; }, kept);
  mark_highest(
      all, per_figure, [](const ProcessFigures& p) { return static_cast<double>(p.memory); }, kept);
  mark_highest(
      all, per_figure, [](const ProcessFigures& p) { return p.read + p.write; }, kept);
  mark_highest(
      all, per_figure, [](const ProcessFigures& p) { return p.gpu; }, kept);
  std::vector<ProcessFigures> out;
  out.reserve(kept.size());
  // The set's order does not matter because the sort below fixes it. Moving is possible because
  // `all` is this function's own copy.
  for (size_t i : kept) out.push_back(std::move(all[i]));
  std::sort(out.begin(), out.end(), [](const ProcessFigures& a, const ProcessFigures& b) {
    if (a.cpu != b.cpu) return a.cpu > b.cpu;
    if (a.memory != b.memory) return a.memory > b.memory;
    return a.pid < b.pid;
  });
  return out;
}

}  // namespace qv::history
