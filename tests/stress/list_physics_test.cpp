// Physics of the list packages, run in-process through the whole program: a strip of a confined
// aquifer between constant heads at its two ends, with a line of wells pumping from its middle
// column or a river losing to the aquifer there. Flow runs along the rows only, so the heads of
// each half of the strip lie on a straight line whose slope is the half of the stress that flows
// that way, and the budget of the step balances.
#include <cmath>
#include <cstdlib>

#include "driver/driver.h"
#include "tests/stress/list_model.h"

namespace kestrun {
namespace {

using namespace test_support;

using namespace test_support::list;

void program() { kestrun_main(50000); }

std::string real_field(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%10.4f", value);
  return text;
}

// A steady one-layer strip of NROWS rows and NCOLS columns, transmissivity 1 and cells of width
// 1, constant heads HEND in the first and last columns, and one stress package (element 2, the
// wells, or 4, the river) whose input file is `stress`.
struct Strip {
  int NROWS = 3;
  int NCOLS = 21;
  double HEND = 0.0;
  int element = 2;
  std::string stress;
};

class ListPhysics : public RunFixture {
 protected:
  int run_strip(const Strip& m) {
    std::string iunit;
    for (int e = 1; e <= 24; ++e) {
      const int unit = e == 1 ? 11 : e == m.element ? 12 : e == 9 ? 19 : e == 12 ? 22 : 0;
      iunit += field(unit, 3);
    }
    std::string basic = "LIST PACKAGE PHYSICS\nA CONFINED STRIP BETWEEN TWO CONSTANT HEADS\n" + field(1) +
                        field(m.NROWS) + field(m.NCOLS) + field(1) + field(4) + "\n" + iunit + "\n" + field(0) +
                        field(0) + "\n" + field(1) + field(1) + "(40I3)" + std::string(14, ' ') + field(-1) + "\n";
    for (int i = 1; i <= m.NROWS; ++i) {
      for (int j = 1; j <= m.NCOLS; ++j) basic += (j == 1 || j == m.NCOLS) ? " -1" : "  1";
      basic += "\n";
    }
    basic += real_field(0.0) + "\n" + field(0) + real_field(m.HEND) + "\n" + real_field(1.0) + field(1) +
             real_field(1.0) + "\n";
    write_file("basic.txt", basic);
    const std::string constant_one = field(0) + real_field(1.0) + "\n";
    write_file("bcf.txt", field(1) + field(0) + "\n 0\n" + constant_one + constant_one + constant_one + constant_one);
    write_file("stress.txt", m.stress);
    write_file("sip.txt", field(500) + field(5) + "\n" + real_field(1.0) + "   1.0E-07" + field(1) + real_field(0.0) +
                              field(0) + "\n");
    // Heads saved on unit 30, the budget printed.
    write_file("oc.txt", field(-1) + field(0) + field(30) + field(0) + "\n" + field(0) + field(1) + field(1) +
                             field(0) + "\n" + field(0) + field(0) + field(1) + field(0) + "\n");
    std::vector<std::string> arguments;
    for (const char* name : {"listing.txt", "basic.txt", "bcf.txt", "stress.txt", "sip.txt", "oc.txt", "heads.sav"})
      arguments.push_back(path(name));
    return io_run_program(arguments, program, console_);
  }

  // The saved heads of the one layer, row by row.
  std::vector<float> heads(const Strip& m) {
    io_close_all();
    io_start({path("heads.sav")}, console_);
    std::int32_t STEPNO, PERIODNO, NCOLS, NROWS, layer;
    float PERIODTIME, SIMTIME;
    char label[16];
    io_read_unformatted(30, {item(STEPNO), item(PERIODNO), item(PERIODTIME), item(SIMTIME), chars(label, 16),
                             item(NCOLS), item(NROWS), item(layer)});
    std::vector<float> values(static_cast<std::size_t>(m.NCOLS * m.NROWS));
    io_read_unformatted(30, {real32_run(values.data(), static_cast<std::int32_t>(values.size()))});
    io_close_all();
    return values;
  }

  // The rates of a budget term as the budget table prints them: in, then out.
  std::vector<double> rates(const std::vector<std::string>& listing, const std::string& name) {
    std::vector<double> found;
    for (const std::string& line : listing) {
      const std::size_t at = line.rfind(name + " =");
      // The rate stands after the second name of an entry line.
      if (at != std::string::npos && at > 20)
        found.push_back(std::strtod(line.c_str() + at + name.size() + 2, nullptr));
    }
    return found;
  }

  // Both percent discrepancies of the table.
  std::vector<double> discrepancies(const std::vector<std::string>& listing) {
    std::vector<double> found;
    const std::string key = "PERCENT DISCREPANCY =";
    for (const std::string& line : listing)
      for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1))
        found.push_back(std::strtod(line.c_str() + at + key.size(), nullptr));
    return found;
  }

  // Every head against the two straight lines from the ends (at HEND) to the middle column (at
  // HMID).
  void expect_two_lines(const Strip& m, double HMID, double tolerance) {
    const std::vector<float> h = heads(m);
    const int middle = (m.NCOLS + 1) / 2;
    for (int i = 1; i <= m.NROWS; ++i)
      for (int j = 1; j <= m.NCOLS; ++j) {
        const double distance = std::abs(j - middle);
        const double exact = HMID + (m.HEND - HMID) * distance / (middle - 1);
        EXPECT_NEAR(h[static_cast<std::size_t>((i - 1) * m.NCOLS + (j - 1))], exact, tolerance)
            << "row " << i << " column " << j;
      }
  }

  // One entry per row in the middle column.
  static std::string entries(const Strip& m, const std::string& values) {
    std::string text = field(m.NROWS) + "\n";
    for (int i = 1; i <= m.NROWS; ++i) text += field(1) + field(i) + field((m.NCOLS + 1) / 2) + values + "\n";
    return text;
  }
};

TEST_F(ListPhysics, WellsPumpingBetweenConstantHeads) {
  // Each well takes 0.4: 0.2 flows in from either end over 10 cells of conductance 1, so the
  // head falls by 2 from the ends at 10 to 8 at the wells.
  Strip m;
  m.HEND = 10.0;
  m.element = 2;
  m.stress = field(3) + field(0) + "\n" + entries(m, "      -0.4");
  ASSERT_EQ(run_strip(m), 0) << err_text();
  expect_two_lines(m, 8.0, 1.0e-4);
  const std::vector<std::string> listing = lines("listing.txt");
  const std::vector<double> wells = rates(listing, "           WELLS");
  ASSERT_EQ(wells.size(), 2u);
  EXPECT_EQ(wells[0], 0.0);
  EXPECT_NEAR(wells[1], 1.2, 1.0e-5);
  const std::vector<double> constant = rates(listing, "   CONSTANT HEAD");
  ASSERT_EQ(constant.size(), 2u);
  EXPECT_NEAR(constant[0], 1.2, 1.0e-4);
  for (double d : discrepancies(listing)) EXPECT_LE(std::fabs(d), 0.01);
}

TEST_F(ListPhysics, RiverLosingToTheAquifer) {
  // Stage 10, conductance 0.1, ends at 0. Below a bottom of 5 the aquifer takes C (s - b) = 0.5
  // from each reach: 0.25 flows to either end, and the head at the river stands at 2.5. Above a
  // bottom of 0 the leakage 0.1 (10 - h) equals the 2 x h / 10 that flows away: h = 10 / 3.
  const struct {
    const char* what;
    std::string reach;
    double HMID, leakage;
  } cases[] = {
      {"aquifer below the river bottom", "      10.0       0.1       5.0", 2.5, 0.5},
      {"aquifer above the river bottom", "      10.0       0.1       0.0", 10.0 / 3.0, 0.1 * (10.0 - 10.0 / 3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Strip m;
    m.HEND = 0.0;
    m.element = 4;
    m.stress = field(3) + field(0) + "\n" + entries(m, c.reach);
    ASSERT_EQ(run_strip(m), 0) << err_text();
    expect_two_lines(m, c.HMID, 1.0e-4);
    const std::vector<std::string> listing = lines("listing.txt");
    const std::vector<double> river = rates(listing, "   RIVER LEAKAGE");
    ASSERT_EQ(river.size(), 2u);
    EXPECT_NEAR(river[0], 3 * c.leakage, 1.0e-4);
    EXPECT_EQ(river[1], 0.0);
    for (double d : discrepancies(listing)) EXPECT_LE(std::fabs(d), 0.01);
  }
}

}  // namespace
}  // namespace kestrun
