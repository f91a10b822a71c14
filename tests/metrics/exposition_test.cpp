// The Prometheus text of one instant: names, labels, units and the family layout.
#include "metrics/exposition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "metrics/latest_sample.hpp"

namespace {

TEST(Exposition, MachineFiguresBecomeGaugeFamiliesInBaseUnits) {
  // As the recorder names them, in its order; "processes/..." and an unknown series are left out.
  const std::vector<qv::metrics::Figure> figures = {
      {"cpu", 37.5},
      {"cpu/0", 50},
      {"cpu/1", 25},
      {"memory/used", 8123456789},
      {"memory/available", 4e9},
      {"disk/nvme0n1/read", 1048576},
      {"disk/nvme0n1/write", 0},
      {"disk/sda/read", 512.25},
      {"net/wlp2s0/down", 1200},
      {"net/wlp2s0/up", 300},
      {"gpu/temperature", 61},
      {"sensors/hottest", 72.5},
      {"cpu/0/extra", 1},
      {"frobs", 3},
  };
  // Samples of a family are gathered under one HELP and TYPE pair, even where the input
  // interleaves them: disk/nvme0n1/write sits between the two reads. The middle path segment
  // becomes the label, as with cpu="0" and device="sda". Percentages become ratios, so 37.5 gives
  // 0.375. "down" maps to receive and "up" to transmit. "cpu/0/extra" and "frobs" match no known
  // shape and yield nothing. The timestamp family comes last: time_ms 1765800000123 is written as
  // 1765800000.123 seconds.
  EXPECT_EQ(
      qv::metrics::exposition_text(1765800000123, figures),
      "# HELP quorvane_cpu_busy_ratio Share of the time all processors were busy, from 0 to 1.\n"
      "# TYPE quorvane_cpu_busy_ratio gauge\n"
      "quorvane_cpu_busy_ratio 0.375\n"
      "# HELP quorvane_cpu_core_busy_ratio Share of the time one logical processor was busy, from "
      "0 to 1.\n"
      "# TYPE quorvane_cpu_core_busy_ratio gauge\n"
      "quorvane_cpu_core_busy_ratio{cpu=\"0\"} 0.5\n"
      "quorvane_cpu_core_busy_ratio{cpu=\"1\"} 0.25\n"
      "# HELP quorvane_memory_used_bytes Memory in use: total less available.\n"
      "# TYPE quorvane_memory_used_bytes gauge\n"
      "quorvane_memory_used_bytes 8123456789\n"
      "# HELP quorvane_memory_available_bytes Memory available for new programs without swapping.\n"
      "# TYPE quorvane_memory_available_bytes gauge\n"
      "quorvane_memory_available_bytes 4000000000\n"
      "# HELP quorvane_disk_read_bytes_per_second Bytes read from the disk per second.\n"
      "# TYPE quorvane_disk_read_bytes_per_second gauge\n"
      "quorvane_disk_read_bytes_per_second{device=\"nvme0n1\"} 1048576\n"
      "quorvane_disk_read_bytes_per_second{device=\"sda\"} 512.25\n"
      "# HELP quorvane_disk_write_bytes_per_second Bytes written to the disk per second.\n"
      "# TYPE quorvane_disk_write_bytes_per_second gauge\n"
      "quorvane_disk_write_bytes_per_second{device=\"nvme0n1\"} 0\n"
      "# HELP quorvane_network_receive_bytes_per_second Bytes received on the network interface "
      "per second.\n"
      "# TYPE quorvane_network_receive_bytes_per_second gauge\n"
      "quorvane_network_receive_bytes_per_second{interface=\"wlp2s0\"} 1200\n"
      "# HELP quorvane_network_transmit_bytes_per_second Bytes sent on the network interface per "
      "second.\n"
      "# TYPE quorvane_network_transmit_bytes_per_second gauge\n"
      "quorvane_network_transmit_bytes_per_second{interface=\"wlp2s0\"} 300\n"
      "# HELP quorvane_gpu_temperature_celsius Temperature of the graphics card.\n"
      "# TYPE quorvane_gpu_temperature_celsius gauge\n"
      "quorvane_gpu_temperature_celsius 61\n"
      "# HELP quorvane_sensor_hottest_celsius The highest temperature any hardware sensor "
      "reports.\n"
      "# TYPE quorvane_sensor_hottest_celsius gauge\n"
      "quorvane_sensor_hottest_celsius 72.5\n"
      "# HELP quorvane_sample_timestamp_seconds When the figures above were sampled, in seconds "
      "since the Unix epoch.\n"
      "# TYPE quorvane_sample_timestamp_seconds gauge\n"
      "quorvane_sample_timestamp_seconds 1765800000.123\n");
}

TEST(Exposition, OddLabelValuesAndNumbersAreWrittenAsTheFormatReadsThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::string text = qv::metrics::exposition_text(
      0, {{"disk/a\"b\\c/read", std::nan("")}, {"net/x\ny/up", inf}, {"net/x\ny/down", -inf}});
  // The label value is escaped (a\"b\\c), and NaN is spelled as the format reads it, with that
  // exact casing.
  EXPECT_NE(text.find("quorvane_disk_read_bytes_per_second{device=\"a\\\"b\\\\c\"} NaN\n"),
            std::string::npos)
      << text;
  // A positive infinity is written with its sign as +Inf; the newline in the interface name
  // becomes the two characters \n.
  EXPECT_NE(text.find("quorvane_network_transmit_bytes_per_second{interface=\"x\\ny\"} +Inf\n"),
            std::string::npos)
      << text;
  // The "down" figure of the same interface carries the same escaped label, with -Inf as its
  // value.
  EXPECT_NE(text.find("{interface=\"x\\ny\"} -Inf\n"), std::string::npos) << text;
  // An interface whose name is not UTF-8 gets U+FFFD, as in the JSON answers.
  EXPECT_NE(qv::metrics::exposition_text(0, {{"net/w\xfflan/up", 1}})
                .find("{interface=\"w\xef\xbf\xbdlan\"} 1\n"),
            std::string::npos);
  // Without figures only the timestamp is left.
  EXPECT_EQ(qv::metrics::exposition_text(0, {}).find("quorvane_cpu"), std::string::npos);
}

TEST(Exposition, KernelCountersBecomeCounterFamilies) {
  const std::vector<qv::metrics::Figure> figures = {
      {"cpu_seconds/user", 47055.56},
      {"cpu_seconds/idle", 594354.58},
      {"disk/nvme0n1/read_bytes", 7432371200},
      {"disk/nvme0n1/written_bytes", 11574439936},
      {"net/wlp2s0/received_bytes", 1873501552},
      {"net/wlp2s0/transmitted_bytes", 204761034},
      {"net/wlp2s0/down", 100000},
  };
  // The counter families take names ending in _total and TYPE counter, with mode, device or
  // interface labels from the path. The "down" rate on the same interface stays a separate gauge
  // family.
  const std::string text = qv::metrics::exposition_text(0, figures);
  const std::string counters =
      "# HELP quorvane_cpu_seconds_total Processor time of the whole machine since boot, in "
      "seconds, by mode.\n"
      "# TYPE quorvane_cpu_seconds_total counter\n"
      "quorvane_cpu_seconds_total{mode=\"user\"} 47055.56\n"
      "quorvane_cpu_seconds_total{mode=\"idle\"} 594354.58\n"
      "# HELP quorvane_disk_read_bytes_total Bytes read from the disk since boot.\n"
      "# TYPE quorvane_disk_read_bytes_total counter\n"
      "quorvane_disk_read_bytes_total{device=\"nvme0n1\"} 7432371200\n"
      "# HELP quorvane_disk_written_bytes_total Bytes written to the disk since boot.\n"
      "# TYPE quorvane_disk_written_bytes_total counter\n"
      "quorvane_disk_written_bytes_total{device=\"nvme0n1\"} 11574439936\n"
      "# HELP quorvane_network_receive_bytes_total Bytes received on the network interface since "
      "it came up.\n"
      "# TYPE quorvane_network_receive_bytes_total counter\n"
      "quorvane_network_receive_bytes_total{interface=\"wlp2s0\"} 1873501552\n"
      "# HELP quorvane_network_transmit_bytes_total Bytes sent on the network interface since it "
      "came up.\n"
      "# TYPE quorvane_network_transmit_bytes_total counter\n"
      "quorvane_network_transmit_bytes_total{interface=\"wlp2s0\"} 204761034\n"
      "# HELP quorvane_sample_timestamp_seconds";
  // After the gauges (the receive rate stays a gauge of its own), before the timestamp.
  const size_t at = text.find("# HELP quorvane_cpu_seconds_total");
  ASSERT_NE(at, std::string::npos) << text;
  // The expected prefix ends at the timestamp's HELP line, so this proves two things at once: the
  // counter families are contiguous, and they sit immediately before the timestamp.
  EXPECT_EQ(text.substr(at, counters.size()), counters);
  EXPECT_NE(text.find("# TYPE quorvane_network_receive_bytes_per_second gauge\n"
                      "quorvane_network_receive_bytes_per_second{interface=\"wlp2s0\"} 100000\n"),
            std::string::npos)
      << text;
  // The receive rate gauge appears before the first counter family, which shows gauges come first.
  EXPECT_LT(text.find("quorvane_network_receive_bytes_per_second"), at);
}

TEST(Exposition, LabelValuesAreValidUtf8AndEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"wlp2s0", "wlp2s0"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                // valid UTF-8 stays
      {"\xff", "\xef\xbf\xbd"},                      // a byte that starts nothing
      {"e\xc3", "e\xef\xbf\xbd"},                    // cut in the middle of a character
      {"\xc3(", "\xef\xbf\xbd("},                    // a lead byte without its follower
      {"\xe2\x82\xff", "\xef\xbf\xbd\xef\xbf\xbd"},  // one per invalid sequence
      {"a\"b\\c\nd", "a\\\"b\\\\c\\nd"},             // the three escapes
      {"\xff\"\n", "\xef\xbf\xbd\\\"\\n"},           // replaced, then escaped
  };
  for (const auto& [raw, written] : cases) {
    // Invalid UTF-8 is first replaced with U+FFFD, one per invalid sequence. In "\xe2\x82\xff",
    // the truncated two-byte start gives one replacement and the stray 0xff gives another. Only
    // then are quote, backslash and newline escaped, so a replacement is never itself escaped.
    EXPECT_EQ(qv::metrics::escape_label_value(raw), written) << raw;
  }
}

}  // namespace

namespace {

TEST(RecorderMetrics, OnlyTheSamplesMachineFiguresAreExported) {
  qv::history::Sample sample;
  sample.time_ms = 2000;
  sample.machine = {{"memory/used", 5e9}, {"cpu", 12}};
  sample.counters = {{"disk/sda/read_bytes", 1024}};
  qv::history::ProcessFigures busy;
  busy.pid = 42;
  busy.name = "busy";
  busy.cpu = 99;
  sample.processes = {busy};
  // machine_figures draws on the sample's machine figures (2) and its counters (1), but not on its
  // processes; hence 3.
  const auto figures = qv::metrics::machine_figures(sample);
  ASSERT_EQ(figures.size(), 3u);
  const std::string text = qv::metrics::exposition_text(sample.time_ms, figures);
  EXPECT_NE(text.find("quorvane_disk_read_bytes_total{device=\"sda\"} 1024\n"), std::string::npos);
  EXPECT_NE(text.find("quorvane_memory_used_bytes 5000000000\n"), std::string::npos);
  // A cpu figure of 12 (a percentage) becomes the ratio 0.12.
  EXPECT_NE(text.find("quorvane_cpu_busy_ratio 0.12\n"), std::string::npos);
  EXPECT_EQ(text.find("busy\""), std::string::npos);
  // Neither the process name nor its pid of 42 may appear anywhere in the text.
  EXPECT_EQ(text.find("42"), std::string::npos);
}

}  // namespace
