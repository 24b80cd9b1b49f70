// Whole runs with SOR1, alone and after SIP1, through the driver in-process: a confined strip
// between two constant heads stands on the straight line, every budget balances to within what
// the closure criterion allows, and with both solvers the listing shows each one's blocks in
// order with SOR1's shared values in force.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

void program() { kestrun_main(50000); }

// A field of 10 columns: an integer as written, a real with four decimals.
std::string field(double v, bool integer) {
  char text[32];
  if (integer) std::snprintf(text, sizeof text, "%10d", static_cast<int>(v));
  else std::snprintf(text, sizeof text, "%10.4f", v);
  return text;
}
// A record of integer fields.
std::string ints(std::initializer_list<int> values) {
  std::string record;
  for (int v : values) record += field(v, true);
  return record + "\n";
}

constexpr int kCols = 11;
constexpr int kRows = 3;

// Which solvers the run has, and the strip's time discretisation.
struct Strip {
  bool sip = false;
  bool sor = true;
  bool transient = false;
  int NSTEPS = 1;
  double PERIODLEN = 1.0;
  int sor_itermax = 50;
};

class Sor1Run : public RunFixture {
 protected:
  // Runs the strip: heads 10 in column 1 and 0 in column 11 held constant, 5 elsewhere at the
  // start, transmissivity 1 and cells of width 1; heads saved at every step on unit 30.
  int run_strip(const Strip& m) {
    std::string unit_table = " 11  0  0  0  0  0  0  0";
    unit_table += m.sip ? " 19" : "  0";
    unit_table += "  0";
    unit_table += m.sor ? " 21" : "  0";
    unit_table += " 22  0  0  0  0  0  0  0  0  0  0  0  0";
    std::string basic = "STRAIGHT LINE WITH SOR1\nTHREE ROWS BETWEEN TWO CONSTANT HEADS\n" +
                        ints({1, kRows, kCols, 1, 4}) + unit_table + "\n" + ints({0, 0}) +
                        "         1         1(40I3)                      -1\n";
    for (int i = 1; i <= kRows; ++i) basic += " -1  1  1  1  1  1  1  1  1  1 -1\n";
    basic += field(0.0, false) + "\n" + "         1    1.0000(11F5.0)                    -1\n";
    for (int i = 1; i <= kRows; ++i) basic += "  10.   5.   5.   5.   5.   5.   5.   5.   5.   5.   0.\n";
    basic += field(m.PERIODLEN, false) + field(m.NSTEPS, true) + field(1.0, false) + "\n";
    write_file("basic.txt", basic);

    // Layer type 0; anisotropy, DELR and DELC 1; the storage coefficient when transient; the
    // transmissivity 1.
    const std::string one = "         0    1.0000\n";
    write_file("bcf.txt", ints({m.transient ? 0 : 1, 0}) + " 0\n" + one + one + one +
                              (m.transient ? "         0    0.0100\n" : "") + one);
    write_file("sip.txt", ints({60, 5}) + "    1.0000   1.0E-03         1    0.0000         0\n");
    write_file("sor.txt", ints({m.sor_itermax}) + "    1.2000   1.0E-05         0\n");
    std::string oc = ints({-1, 0, 30, 0});
    for (int n = 1; n <= m.NSTEPS; ++n) oc += ints({0, 1, 1, 0}) + ints({0, 0, 1, 0});
    write_file("oc.txt", oc);

    std::vector<std::string> names = {"listing.txt", "basic.txt", "bcf.txt"};
    if (m.sip) names.push_back("sip.txt");
    if (m.sor) names.push_back("sor.txt");
    names.push_back("oc.txt");
    names.push_back("heads.sav");
    std::vector<std::string> arguments;
    for (const std::string& name : names) arguments.push_back(path(name));
    return io_run_program(arguments, program, console_);
  }

  // The heads of the last saved step, read back through the unformatted reader.
  std::vector<float> last_heads(int NSTEPS) {
    io_close_all();
    start({"heads.sav"});
    std::vector<float> heads(kCols * kRows);
    for (int n = 1; n <= NSTEPS; ++n) {
      io_read_unformatted(30, {});
      io_read_unformatted(30, {real32_run(reinterpret_cast<std::byte*>(heads.data()), kCols * kRows)});
    }
    io_close_all();
    return heads;
  }

  // Every percent discrepancy of the listing's budget tables.
  std::vector<double> discrepancies() {
    std::vector<double> found;
    for (const std::string& line : lines("listing.txt"))
      for (std::size_t at = line.find("PERCENT DISCREPANCY ="); at != std::string::npos;
           at = line.find("PERCENT DISCREPANCY =", at + 1))
        found.push_back(std::atof(line.c_str() + at + 21));
    return found;
  }

  static long count(const std::vector<std::string>& listing, const std::string& text) {
    return std::count_if(listing.begin(), listing.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  static std::ptrdiff_t first(const std::vector<std::string>& listing, const std::string& text) {
    const auto at = std::find_if(listing.begin(), listing.end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return at == listing.end() ? -1 : at - listing.begin();
  }
};

TEST_F(Sor1Run, StripStandsOnTheStraightLineAndEveryBudgetBalances) {
  const struct {
    const char* what;
    Strip strip;
  } cases[] = {
      {"SOR1 alone, steady", {false, true, false, 1, 1.0}},
      {"SOR1 alone, transient", {false, true, true, 4, 400.0}},
      {"SIP1 then SOR1, steady", {true, true, false, 1, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_strip(c.strip), 0) << err_text();
    const std::vector<double> found = discrepancies();
    ASSERT_FALSE(found.empty());
    // A closure criterion of 1E-5 leaves the flows through the strip, of 1 per row, within a few
    // criteria of balance: far below a hundredth of a percent.
    for (double d : found) EXPECT_LE(std::fabs(d), 0.01);
    const std::vector<float> heads = last_heads(c.strip.NSTEPS);
    const double tolerance = c.strip.transient ? 1.0e-2 : 1.0e-3;
    for (int i = 1; i <= kRows; ++i)
      for (int j = 1; j <= kCols; ++j)
        EXPECT_NEAR(heads[static_cast<std::size_t>((i - 1) * kCols + j - 1)], 10.0 - (j - 1), tolerance)
            << "row " << i << " column " << j;
  }
}

TEST_F(Sor1Run, BothSolversReadInOrderAndSor1sSharedValuesAreInForce) {
  ASSERT_EQ(run_strip({true, true, false, 1, 1.0}), 0) << err_text();
  const std::vector<std::string> listing = lines("listing.txt");
  // Allotment: SIP1's block shows its own limit, then SOR1's.
  const std::ptrdiff_t sip_banner = first(listing, "SIP1 -- STRONGLY IMPLICIT PROCEDURE SOLUTION PACKAGE");
  const std::ptrdiff_t sor_banner = first(listing, "SOR1 -- SLICE-SUCCESSIVE OVERRELAXATION PACKAGE");
  ASSERT_GE(sip_banner, 0);
  ASSERT_GT(sor_banner, sip_banner);
  EXPECT_EQ(listing[static_cast<std::size_t>(sip_banner + 1)], " MAXIMUM OF  60 ITERATIONS ALLOWED FOR CLOSURE");
  EXPECT_EQ(listing[static_cast<std::size_t>(sor_banner + 1)], "    50 ITERATIONS ALLOWED FOR SOR CLOSURE");
  // Reading: SIP1's heading before SOR1's, and both show SOR1's limit; each shows the
  // accelerator and criterion it read.
  const std::ptrdiff_t sip_heading = first(listing, "SOLUTION BY THE STRONGLY IMPLICIT PROCEDURE");
  const std::ptrdiff_t sor_heading = first(listing, "SOLUTION BY SLICE-SUCCESSIVE OVERRELAXATION");
  ASSERT_GT(sip_heading, sor_banner);
  ASSERT_GT(sor_heading, sip_heading);
  const std::string limit = "0" + blanks(47) + "MAXIMUM ITERATIONS ALLOWED FOR CLOSURE =       50";
  EXPECT_EQ(listing[static_cast<std::size_t>(sip_heading + 2)], limit);
  EXPECT_EQ(listing[static_cast<std::size_t>(sor_heading + 2)], limit);
  EXPECT_EQ(listing[static_cast<std::size_t>(sip_heading + 4)],
            " " + blanks(52) + "HEAD CHANGE CRITERION FOR CLOSURE =     .10000E-02");
  EXPECT_EQ(listing[static_cast<std::size_t>(sor_heading + 3)], " " + blanks(63) + "ACCELERATION PARAMETER =     1.2000    ");
  EXPECT_EQ(listing[static_cast<std::size_t>(sor_heading + 4)],
            " " + blanks(52) + "HEAD CHANGE CRITERION FOR CLOSURE =     .10000E-04");
  // Iteration: SOR1's summary line closes the step, followed by its own table of four columns.
  const std::string sor_columns = "0" + std::string(4, ' ') + "HEAD CHANGE  LAYER,ROW,COL";
  EXPECT_EQ(count(listing, "    HEAD CHANGE  LAYER,ROW,COL    HEAD CHANGE  LAYER,ROW,COL    HEAD CHANGE  LAYER,ROW,COL"
                           "    HEAD CHANGE  LAYER,ROW,COL"),
            1);
  const std::ptrdiff_t sor_table = first(listing, sor_columns);
  ASSERT_GT(sor_table, 1);
  EXPECT_EQ(listing[static_cast<std::size_t>(sor_table - 1)], "0MAXIMUM HEAD CHANGE FOR EACH ITERATION:");
  EXPECT_NE(listing[static_cast<std::size_t>(sor_table - 2)].find(" ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1"),
            std::string::npos);
  EXPECT_EQ(listing[static_cast<std::size_t>(sor_table + 1)], " " + std::string(120, '-'));
}

TEST_F(Sor1Run, AStepThatReachesTheLimitEndsTheRunAfterItsOutput) {
  // Two iterations cannot bring three rows within 1E-5 of the line: the step's output is
  // written, with the table, and the run stops.
  Strip strip;
  strip.sor_itermax = 2;
  ASSERT_EQ(run_strip(strip), 0);
  const std::vector<std::string> listing = lines("listing.txt");
  EXPECT_EQ(count(listing, "     2 ITERATIONS FOR TIME STEP   1 IN STRESS PERIOD  1"), 1);
  EXPECT_EQ(count(listing, "MAXIMUM HEAD CHANGE FOR EACH ITERATION:"), 1);
  EXPECT_EQ(count(listing, "****FAILED TO CONVERGE IN TIME STEP  1 OF STRESS PERIOD  1****"), 1);
}

}  // namespace
}  // namespace kestrun
