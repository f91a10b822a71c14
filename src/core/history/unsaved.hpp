#pragma once
// What the process that records holds of the history beyond the database: the samples it took
// but has not written yet, and why it cannot record. The recorder gives it; the readers take it
// without knowing the recorder (the read side never pulls in the sampler and its collectors).
#include <string>
#include <vector>

#include "history/sample.hpp"

namespace qv::history {

class UnsavedSamples {
 public:
  // Samples taken but not yet written, oldest first. Safe to call from any thread.
  virtual std::vector<Sample> unsaved() const = 0;
  // Why the history cannot be recorded (the directory is read-only, say); empty when it can or
  // when another process records.
  virtual std::string problem() const = 0;

 protected:
  ~UnsavedSamples() = default;
};

}  // namespace qv::history
