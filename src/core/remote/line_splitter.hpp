#pragma once
// Cuts a byte stream into lines at line feeds, with a limit on the length of one line: the rest
// of a longer line is skipped up to its line feed and reported once, so one runaway line costs
// a bounded amount of memory and the lines after it are read as usual.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qv::remote {

class LineSplitter {
 public:
  // `on_line` gets each line without its line feed (a carriage return before it is dropped);
  // `on_overlong` is called once for each line longer than `max_line` bytes.
  LineSplitter(size_t max_line, std::function<void(std::string_view)> on_line,
               std::function<void()> on_overlong);
  void feed(std::string_view bytes);
  // The end of the stream: a last line without a line feed counts as a line.
  void finish();

 private:
  void emit();
  size_t max_line_;
  std::function<void(std::string_view)> on_line_;
  std::function<void()> on_overlong_;
  std::string pending_;
  bool skipping_ = false;
};

}  // namespace qv::remote
