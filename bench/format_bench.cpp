// Cost per record of the format engine on the listing's busiest formats: a wrapped row of ten
// values, a usage line, a budget line, and the read of a row of ten F10.0 values.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "io/format.h"

namespace {

using namespace kestrun;

class NullSink : public RecordSink {
 public:
  // Records are counted here, at the sink, because one statement can put more than one record when
  // its format holds a slash.
  void put_record(std::string_view record, bool) override {
    benchmark::DoNotOptimize(record.data());
    ++records;
  }
  std::int64_t records = 0;
};

// Seconds per record, shown with its SI prefix ("n" for nanoseconds).
void count_records(benchmark::State& state, std::int64_t records) {
  // A rate divides the count by elapsed seconds and the invert flag flips it: 2,000,000 records in
  // 0.5 s is 4,000,000 per second, shown as 250n.
  state.counters["time_per_record"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Writes the statement once per iteration.
void write_statements(benchmark::State& state, const Format& format, std::span<const Item> items) {
  NullSink sink;
  for (auto _ : state) format_write(format, items, sink);
  count_records(state, sink.records);
}

class RepeatSource : public RecordSource {
 public:
  explicit RepeatSource(std::string record) : record_(std::move(record)) {}
  // Hands out the same record every time, so the input never runs out; the view points into
  // record_ and is good only while this object lives.
  std::string_view next_record() override { return record_; }
  void end_statement(std::size_t, bool) override {}

 private:
  std::string record_;
};

void BM_WriteRowOfTenG11_4(benchmark::State& state) {
  // The format and items are set up before the timed loop, so only the writing is measured.
  const Format& format = FMT("('0',I3,2X,1P,G11.4,9(1X,G11.4),/,(5X,10(1X,G11.4)))");
  std::int32_t row = 12;
  std::vector<float> values = {1.2345f, -0.0123f, 98765.4f, 0.0f, 3.0e-7f, 12.5f, -450.25f, 1.0e20f, 7.0f, 0.5f};
  Item items[] = {item(row), real32_run(values.data(), 10)};
  write_statements(state, format, items);
}
BENCHMARK(BM_WriteRowOfTenG11_4);

void BM_WriteUsageLine(benchmark::State& state) {
  const Format& format = FMT("(1X,I6,' ELEMENTS OF X ARRAY USED OUT OF',I7)");
  std::int32_t used = 12345, size = 50000;
  Item items[] = {item(used), item(size)};
  write_statements(state, format, items);
}
BENCHMARK(BM_WriteUsageLine);

void BM_WriteBudgetLine(benchmark::State& state) {
  const Format& format = FMT("(1X,18X,4A4,' =',G14.5,39X,4A4,' =',G14.5)");
  // Sixteen characters, three of them leading blanks, to fill the four A4 fields as four items of
  // 4.
  const char label[] = "   CONSTANT HEAD";
  float volume = 123456.7f, rate = 0.0625f;
  Item items[] = {chars(label, 4, 4), item(volume), chars(label, 4, 4), item(rate)};
  write_statements(state, format, items);
}
BENCHMARK(BM_WriteBudgetLine);

void BM_ReadRowOfTenF10_0(benchmark::State& state) {
  const Format& format = FMT("(10F10.0)");
  std::string record;
  for (const char* field : {"1.25", "-3.5E2", "0.001234", "100.0", "1.0E-3", "12.5", "99999.99", "-0.5", "7", "123.45"}) {
    // Right-justifies each number in 10 columns: "1.25" gets 6 blanks. A field longer than 10
    // would make the unsigned subtraction wrap.
    record += std::string(10 - std::string_view(field).size(), ' ') + field;
  }
  RepeatSource source(record);
  std::vector<float> values(10);
  Item items[] = {real32_run(values.data(), 10)};
  for (auto _ : state) {
    format_read(format, items, source);
    benchmark::DoNotOptimize(values.data());
  }
  // Ten values fill the ten fields of one record, so iterations equal records here.
  count_records(state, static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadRowOfTenF10_0);

}  // namespace

BENCHMARK_MAIN();
