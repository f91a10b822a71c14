// Fixed-decimal texts must be printf's "%.Nf" digit for digit, whole numbers (written without
// printf) included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "system/text.hpp"

namespace {

TEST(TextFixed, SameAsPrintf) {
  const double values[] = {0.0,       -0.0,   1.0,    -1.0,   512.0, 1023.0,   1e14,      -1e14,
                           1e15,      9.9e15, 1e300,  0.125,  1.125, 2.675,    0.005,     -0.005,
                           1048576.0, 12.345, 99.995, 1e-300, -7.5,  INFINITY, -INFINITY, NAN};
  for (double v : values) {
    for (int decimals : {0, 1, 2, 3}) {
      char want[512];
      std::snprintf(want, sizeof want, "%.*f", decimals, v);
      EXPECT_EQ(qv::fixed(v, decimals), want) << v << " with " << decimals;
    }
  }
}

}  // namespace
