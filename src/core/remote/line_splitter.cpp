/*
 * Keeps a partial line in pending_ across feed calls and hands each finished line to on_line_.
 * skipping_ remembers, between calls, that the bytes belong to an overlong line.
 */
#include "remote/line_splitter.hpp"

namespace qv::remote {

LineSplitter::LineSplitter(size_t max_line, std::function<void(std::string_view)> on_line,
                           std::function<void()> on_overlong)
    : max_line_(max_line), on_line_(std::move(on_line)), on_overlong_(std::move(on_overlong)) {}

void LineSplitter::emit() {
  std::string_view line = pending_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  on_line_(line);
  pending_.clear();
}

void LineSplitter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (skipping_) {
      // The tail of an overlong line: dropped up to its line feed.
    } else if (pending_.size() + piece.size() > max_line_) {
      skipping_ = true;
      pending_.clear();
      pending_.shrink_to_fit();
      on_overlong_();
    } else {
      pending_.append(piece);
    }
    if (end == std::string_view::npos) return;
    if (skipping_) {
      skipping_ = false;
    } else {
      emit();
    }
    bytes.remove_prefix(end + 1);
  }
}

void LineSplitter::finish() {
  if (!skipping_ && !pending_.empty()) emit();
  skipping_ = false;
  pending_.clear();
}

}  // namespace qv::remote
