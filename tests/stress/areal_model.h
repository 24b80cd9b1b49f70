// What the tests of the two areal packages share: a model's shared grid arrays with the package's
// layers in a work array of their own, array-control records and listing lines written out by
// hand, and a run fixture that reads the listing and the cell-by-cell records back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "basepkg/budget.h"
#include "io/io.h"
#include "tests/bcf/bcf_model.h"
#include "tests/util/util_run.h"

namespace kestrun::areal_test {

using namespace kestrun::testing;
using bcf_test::Model;

constexpr std::int32_t LISTUNIT = 4;
constexpr std::int32_t INUNIT = 18;
constexpr std::int32_t CBCUNIT = 30;

// The shared grid arrays of a model (every cell variable-head, DELR and DELC 1, BUFF apart from
// RHS) and a work array for the package's layers: `layers` layers of NCOLS x NROWS from element 1.
struct ArealModel {
  ArealModel(Dims d, std::int32_t layers)
      : grid(d, std::vector<std::int32_t>(static_cast<std::size_t>(d.NLAYERS), 0)),
        P(static_cast<std::int32_t>(layers * d.NCOLS * d.NROWS)) {}
  // Start index of layer n (from 1) of the package's work array.
  std::int32_t start(std::int32_t n) const { return 1 + (n - 1) * grid.dims.NCOLS * grid.dims.NROWS; }
  bcf_test::Model grid;
  WorkArray P;
};

// Sets a layer row by row, column fastest.
template <class T, class V>
void set_layer(Layer<T> layer, const std::vector<V>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    layer.values().set(static_cast<std::int64_t>(i + 1), static_cast<T>(values[i]));
}
template <class T>
std::vector<T> layer_values(const Layer<T>& layer) {
  std::vector<T> out;
  for (std::int64_t i = 1; i <= layer.values().size(); ++i) out.push_back(layer.values()(i));
  return out;
}

// Fields of 10 columns, right-justified.
inline std::string i10(long long v) { return right(std::to_string(v), 10); }
inline std::string fields(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) out += i10(v);
  return out + "\r\n";
}

// An array-control record: source, constant or multiplier and print code right-justified in their
// 10 columns, the format left-justified in 20.
inline std::string control(const std::string& source, const std::string& mult, const std::string& format = "",
                           const std::string& print = "-1") {
  std::string f = format;
  f.resize(20, ' ');
  return right(source, 10) + right(mult, 10) + f + right(print, 10) + "\r\n";
}

// The reader's announcement of a layer that is a constant (layer number 0: no layer named).
inline std::string constant_line(const std::string& title, const std::string& field) {
  return "0" + blanks(52) + title + " =" + field;
}

// The announcement of a layer read as text on unit `unit` under `format`.
inline std::vector<std::string> text_announcement(const std::string& title, int unit, std::string format) {
  format.resize(20, ' ');
  return {"0", "", "", blanks(30) + title + " WILL BE READ ON UNIT" + right(std::to_string(unit), 3) +
                           " USING FORMAT: " + format,
          blanks(30) + repeat('-', 83)};
}

// The listing's announcement of a cell-by-cell record on unit 30.
inline std::string announcement(const std::string& label, int step, int period) {
  char tail[64];
  std::snprintf(tail, sizeof tail, " AT END OF TIME STEP%3d, STRESS PERIOD%3d", step, period);
  return " \"" + label + "\" BUDGET VALUES WILL BE SAVED ON UNIT 30" + tail;
}

// The four values of budget entry L.
inline std::vector<float> entry(const BudgetTable& table, std::int32_t L) {
  return {table.BUDVALS(1, L), table.BUDVALS(2, L), table.BUDVALS(3, L), table.BUDVALS(4, L)};
}
inline std::string name(const BudgetTable& table, std::int32_t L) { return std::string(table.BUDNAMES(L), 16); }

class ArealRun : public UtilRun {
 protected:
  // A run as UtilRun's, after which the I/O layer is started afresh on the process's own console:
  // the run's scratch console is gone once it returns, and a later close of every unit (at the
  // fixture's end) must not reach its streams.
  int run(const std::vector<std::string>& names, const std::function<void()>& body) {
    const int status = UtilRun::run(names, body);
    io_start({});
    return status;
  }

  // The records of a formatted file, each without its CR LF.
  std::vector<std::string> lines(const std::string& file) const {
    const std::string text = read_file(file);
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        out.push_back(text.substr(at));
        break;
      }
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }

  // `count` cell-by-cell records of the file `file`, read back through the unformatted reader.
  std::vector<bcf_test::BudgetRecord> budget_records(const std::string& file, std::size_t count) {
    std::vector<bcf_test::BudgetRecord> records;
    const int status = run({file}, [&] {
      for (std::size_t r = 0; r < count; ++r) {
        bcf_test::BudgetRecord b;
        char label[16];
        io_read_unformatted(CBCUNIT, {item(b.STEPNO), item(b.PERIODNO), chars(label, 16), item(b.NCOLS),
                                      item(b.NROWS), item(b.NLAYERS)});
        b.label.assign(label, 16);
        b.values.assign(static_cast<std::size_t>(b.NCOLS) * b.NROWS * b.NLAYERS, 0.0f);
        io_read_unformatted(CBCUNIT, {real32_run(b.values.data(), static_cast<std::int32_t>(b.values.size()))});
        records.push_back(b);
      }
    });
    EXPECT_EQ(status, -1) << "reading the cell-by-cell file";
    return records;
  }
};

}  // namespace kestrun::areal_test
