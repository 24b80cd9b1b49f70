// A test fixture that runs routines of the program in-process on files of its own: input files
// are written into a fresh directory, the I/O layer is started with their names as the
// command-line arguments (in the order in which the run first uses each unit), a run that ends
// is caught, and the files that the run writes are read back once every unit is closed. The
// fixture owns its console streams for its whole life, and the I/O layer is on them only while
// the fixture stands: a close of every unit (which flushes the console) never reaches streams
// that are gone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/io.h"
#include "tests/support/scratch_run.h"
#include "tests/support/text.h"

namespace kestrun::test_support {

// The units of the listing and of the cell-by-cell budget records in the package tests.
constexpr std::int32_t LISTUNIT = 4;
constexpr std::int32_t CBCUNIT = 30;

// One cell-by-cell budget record as read back: its header and values.
struct BudgetRecord {
  std::int32_t STEPNO = 0, PERIODNO = 0;
  std::string label;
  std::int32_t NCOLS = 0, NROWS = 0, NLAYERS = 0;
  std::vector<float> values;
};

// The listing's announcement of a cell-by-cell record on unit 30.
inline std::string announcement(const std::string& label, std::int32_t step = 1, std::int32_t period = 1) {
  char tail[64];
  std::snprintf(tail, sizeof tail, " AT END OF TIME STEP%3d, STRESS PERIOD%3d", step, period);
  return " \"" + label + "\" BUDGET VALUES WILL BE SAVED ON UNIT 30" + tail;
}

class RunFixture : public ::testing::Test {
 protected:
  // Every unit is closed while the fixture's console streams still stand, and the I/O layer is
  // handed back to the process's own console, so that nothing run after this test reaches them.
  void TearDown() override {
    io_close_all();
    io_start({});
  }

  std::string path(const std::string& name) const { return dir_ / name; }

  void write_file(const std::string& name, const std::string& contents) const {
    test_support::write_file(path(name), contents);
  }

  // Starts the I/O layer with these files (names in this test's directory) as the arguments.
  void start(const std::vector<std::string>& names) {
    std::vector<std::string> arguments;
    for (const std::string& name : names) arguments.push_back(path(name));
    io_start(arguments, console_);
  }

  // Runs `body`, returning the exit status of the run's end, or -1 when the body returns.
  template <class Body>
  int run(Body body) {
    return run_catching(body);
  }

  // A whole run: on emptied console streams, the I/O layer started with the files `names`, then
  // `body`, then every unit closed. Returns as run(body); what the run wrote to the console is
  // in out_text() and err_text().
  int run(const std::vector<std::string>& names, const std::function<void()>& body) {
    scratch_.reset();
    start(names);
    const int status = run_catching(body);
    io_close_all();
    return status;
  }

  // The bytes of a file, once every unit is closed.
  std::string bytes(const std::string& name) {
    io_close_all();
    return read_file(path(name));
  }

  // The records of a formatted file, each without its CR LF.
  std::vector<std::string> lines(const std::string& name) { return lines_of(bytes(name)); }

  // `count` cell-by-cell records of the file `name`, read back through the unformatted reader in
  // a run of their own once every unit is closed.
  std::vector<BudgetRecord> budget_records(const std::string& name, std::size_t count) {
    io_close_all();
    std::vector<BudgetRecord> records;
    const int status = run({name}, [&] {
      for (std::size_t r = 0; r < count; ++r) {
        BudgetRecord b;
        char label[16];
        io_read_unformatted(CBCUNIT, {item(b.STEPNO), item(b.PERIODNO), chars(label, 16), item(b.NCOLS),
                                      item(b.NROWS), item(b.NLAYERS)});
        b.label.assign(label, 16);
        b.values.assign(static_cast<std::size_t>(b.NCOLS) * b.NROWS * b.NLAYERS, 0.0f);
        io_read_unformatted(CBCUNIT, {real32_run(b.values.data(), static_cast<std::int32_t>(b.values.size()))});
        records.push_back(b);
      }
    });
    EXPECT_EQ(status, -1) << "reading the cell-by-cell file " << name;
    return records;
  }

  std::string out_text() const { return scratch_.out(); }
  std::string err_text() const { return scratch_.err(); }

  ScratchDir dir_;
  ScratchConsole scratch_;
  const Console& console_ = scratch_.console();
};

}  // namespace kestrun::test_support
