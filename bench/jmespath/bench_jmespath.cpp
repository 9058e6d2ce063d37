// Parse and search time of every expression of the JMESPath compliance suite.
//
// Usage: bench_jmespath [--all] [suite-dir]
// For each case that parses, runs parse alone and parse+search (a fresh parse
// every time, as the system does) enough times to fill ~2 ms, and reports the
// time per expression: a per-file summary, the slowest expressions, and with
// --all every expression.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/jmespath/convert.hpp"
#include "lib/jmespath/expression.hpp"
#include "lib/json/parse.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The times of one expression, in nanoseconds, grouped in the summary by the stem of its suite
// file.
struct Sample {
  std::string file;
  std::string expression;
  double parse_ns = 0;
  double full_ns = 0;
};

template <class F>
double time_per_call(F&& f) {
  // Calibrate the repeat count so that one measurement takes ~2 ms, then keep
  // the best of three measurements to damp noise from other processes.
  size_t reps = 16;
  double best = 0;
  for (;;) {
    auto start = Clock::now();
    for (size_t i = 0; i < reps; ++i) f();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // The cap ends calibration for a call too fast to fill 2 ms in 2^24 repeats, which would
    // otherwise loop on.
    if (ns > 2e6 || reps > (1u << 24)) {
      best = ns / static_cast<double>(reps);
      break;
    }
    reps *= 4;
  }
  // Two more runs at the calibrated count are made, and the smallest per-call time of the three is
  // kept.
  for (int round = 0; round < 2; ++round) {
    auto start = Clock::now();
    for (size_t i = 0; i < reps; ++i) f();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    best = std::min(best, ns / static_cast<double>(reps));
  }
  return best;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Newlines become spaces so each expression prints on one line. Text over 60 characters is cut to
// 57 and given "...", keeping it at 60.
std::string shorten(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\n') ? ' ' : c;
  return out.size() > 60 ? out.substr(0, 57) + "..." : out;
}

}  // namespace

int main(int argc, char** argv) {
  bool all = false;
  // Any argument other than --all is taken as the directory, and the last one given wins.
  std::string dir = QUORUM_TEST_DATA_DIR "/jmespath";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--all") {
      all = true;
    } else {
      dir = a;
    }
  }
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == ".json") files.push_back(e.path());
  }
  // Sorting fixes the order of the per-file summary.
  std::sort(files.begin(), files.end());

  std::vector<Sample> samples;
  for (const auto& file : files) {
    auto doc = json::parse(read_file(file));
    if (!doc.ok()) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    for (const json::Value& suite : doc->as_array()) {
      // The suite's document is converted once and shared by all its cases.
      auto given = jmespath::from_json(*suite.as_object().find("given"));
      if (!given.ok()) return 1;
      for (const json::Value& c : suite.as_object().find("cases")->as_array()) {
        const std::string& text = c.as_object().find("expression")->as_string();
        // Only parsing expressions are sampled, so every count and mean below covers those alone.
        if (!jmespath::Expression::parse(text).ok()) continue;  // syntax-error cases
        Sample s;
        s.file = file.stem().string();
        s.expression = text;
        s.parse_ns = time_per_call([&] {
          auto e = jmespath::Expression::parse(text);
          if (!e.ok()) std::abort();
        });
        s.full_ns = time_per_call([&] {
          auto e = jmespath::Expression::parse(text);
          // The search outcome is not checked, so cases whose search fails are timed as well.
          auto r = e->search(*given);
          (void)r;
        });
        samples.push_back(std::move(s));
      }
    }
  }

  std::printf("%-16s %6s %14s %14s %14s\n", "file", "exprs", "mean parse ns", "mean full ns",
              "max full ns");
  // The files are walked again in sorted order, matching samples by stem.
  for (const auto& file : files) {
    std::string stem = file.stem().string();
    double p = 0, f = 0, mx = 0;
    size_t n = 0;
    for (const Sample& s : samples) {
      if (s.file != stem) continue;
      p += s.parse_ns;
      f += s.full_ns;
      mx = std::max(mx, s.full_ns);
      ++n;
    }
    // A file all of whose cases failed to parse prints no row.
    if (n) std::printf("%-16s %6zu %14.0f %14.0f %14.0f\n", stem.c_str(), n, p / n, f / n, mx);
  }
  std::vector<double> full;
  for (const Sample& s : samples) full.push_back(s.full_ns);
  std::sort(full.begin(), full.end());
  double total = 0, total_parse = 0;
  for (const Sample& s : samples) {
    total += s.full_ns;
    total_parse += s.parse_ns;
  }
  // The percentiles index the sorted times. For example, with 11 samples the median is full[5] and
  // p90 is full[9].
  std::printf(
      "\n%zu expressions: parse+search mean %.0f ns, median %.0f ns, p90 %.0f ns, "
      "max %.0f ns; parse alone mean %.0f ns\n",
      samples.size(), total / samples.size(), full[full.size() / 2], full[full.size() * 9 / 10],
      full.back(), total_parse / samples.size());

  // The pointers stay valid because samples is not changed after this point.
  std::vector<const Sample*> order;
  for (const Sample& s : samples) order.push_back(&s);
  std::sort(order.begin(), order.end(),
            [](const Sample* a, const Sample* b) { return a->full_ns > b->full_ns; });
  std::printf("\nslowest:\n");
  // At most ten are shown, fewer when there are fewer samples.
  for (size_t i = 0; i < std::min<size_t>(10, order.size()); ++i) {
    std::printf("  %10.0f ns  %-12s %s\n", order[i]->full_ns, order[i]->file.c_str(),
                shorten(order[i]->expression).c_str());
  }
  if (all) {
    std::printf("\nall (parse ns, parse+search ns):\n");
    for (const Sample& s : samples) {
      std::printf("  %8.0f %8.0f  %-12s %s\n", s.parse_ns, s.full_ns, s.file.c_str(),
                  shorten(s.expression).c_str());
    }
  }
  return 0;
}
