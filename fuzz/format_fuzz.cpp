// Fuzz target of the format engine: arbitrary bytes as a format held in a variable, the item
// kinds of a statement and the records it reads; the statement is written with values taken
// from the same bytes (any bit pattern, NaN and infinity included) and then read. An EditError is
// an expected outcome; anything else (a crash, a hang, a sanitizer report, a fast decimal form of
// a 32-bit value that differs from the general one) is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/format.h"
#include "io/format_decimal.h"

namespace {

using kestrun::EditError;
using kestrun::Format;
using kestrun::FormatNode;
using kestrun::Item;
using kestrun::ItemKind;

class CountingSink : public kestrun::RecordSink {
 public:
  void put_record(std::string_view record, bool) override { characters += record.size() + 1; }
  std::size_t characters = 0;
};

class VectorSource : public kestrun::RecordSource {
 public:
  std::string_view next_record() override {
    if (next >= records.size()) throw EditError{6501};
    return records[next++];
  }
  void end_statement(std::size_t, bool) override {}
  std::vector<std::string> records;
  std::size_t next = 0;
};

// An upper bound of the characters and steps of one walk through the format. A format may
// legitimately ask for billions of steps ("(9999(9999(9999(1X))))"); such inputs are passed over,
// as they only measure the machine.
double walk_cost(const Format& format) {
  double cost = 0;
  std::vector<double> factor{1.0};
  for (const FormatNode& node : format.nodes()) {
    double times = factor.back();
    switch (node.op) {
      case FormatNode::Op::GroupOpen: factor.push_back(times * node.repeat); break;
      case FormatNode::Op::GroupClose:
        if (factor.size() > 1) factor.pop_back();
        break;
      default:
        cost += times * (1.0 + node.text.size() + (node.n > 0 ? node.n : 0) + (node.w > 0 ? node.w : 0) +
                         (node.d > 0 ? node.d : 0) + (node.e > 0 ? node.e : 0)) *
                (node.repeat > 0 ? node.repeat : 1);
        break;
    }
  }
  return cost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t format_length = std::min<std::size_t>(data[0], size - 2);
  std::uint8_t kinds = data[1];
  std::string_view text(reinterpret_cast<const char*>(data + 2), format_length);
  std::string_view rest(reinterpret_cast<const char*>(data + 2 + format_length), size - 2 - format_length);

  Format format = Format::runtime(text);
  if (walk_cost(format) > 2e5) return 0;

  // Four items whose kinds come from two bits each; their storage starts as bytes of the input.
  alignas(8) unsigned char storage[4][24];
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 24; ++b) storage[i][b] = rest.empty() ? 0 : static_cast<unsigned char>(rest[(i * 24 + b) % rest.size()]);
  }
  Item items[4];
  for (int i = 0; i < 4; ++i) {
    switch ((kinds >> (2 * i)) & 3) {
      case 0: items[i] = kestrun::int32_run(storage[i], 3); break;
      case 1: items[i] = kestrun::real32_run(storage[i], 3); break;
      case 2: items[i] = kestrun::real64_run(storage[i], 2); break;
      default: items[i] = kestrun::chars(reinterpret_cast<char*>(storage[i]), 5, 2); break;
    }
  }

  // The fast decimal form of 32-bit values must give the general conversion's digits.
  for (int i = 0; i < 4; ++i) {
    float value;
    std::memcpy(&value, storage[i], sizeof value);
    value = std::fabs(value);
    if (!std::isfinite(value)) continue;
    kestrun::DecimalForm fast = kestrun::decimal_form_real32(value);
    kestrun::DecimalForm general = kestrun::decimal_form(static_cast<double>(value));
    if (fast.digits != general.digits || fast.x != general.x) {
      __builtin_trap();
    }
  }

  CountingSink sink;
  try {
    kestrun::format_write(format, items, sink);
  } catch (const EditError&) {
  }

  VectorSource source;
  std::size_t start = 0;
  while (start <= rest.size() && source.records.size() < 8) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    source.records.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  try {
    kestrun::format_read(format, items, source);
  } catch (const EditError&) {
  }
  return 0;
}
