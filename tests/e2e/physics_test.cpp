// Physics of the flow package and the solver: models whose heads are known in closed form, run
// through the real program. A confined aquifer between two constant heads has a straight-line
// head profile; the budget of every step must balance to within what the closure criterion allows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// A confined layer of NROWS rows and NCOLS columns, constant heads HLEFT in column 1 and HRIGHT
// in the last column, every other cell starting at HSTART; transmissivity 1, cells of width 1.
struct StripModel {
  int NROWS = 1;
  int NCOLS = 11;
  double HLEFT = 10.0, HRIGHT = 0.0, HSTART = 5.0;
  bool transient = false;
  int NSTEPS = 1;
  double PERIODLEN = 1.0;
  double CLOSECRIT = 1.0e-5;
};

struct RunOutcome {
  int status;
  std::string listing;
  std::vector<std::vector<float>> head_layers;  // one per saved step
};

RunOutcome run_strip(const StripModel& m) {
  ScratchDir dir;
  std::ostringstream basic;
  basic << "STRAIGHT-LINE TEST\nCONFINED STRIP BETWEEN TWO CONSTANT HEADS\n";
  basic << i10(1) << i10(m.NROWS) << i10(m.NCOLS) << i10(1) << i10(4) << "\n";
  basic << " 11  0  0  0  0  0  0  0 19  0  0 22  0  0  0  0  0  0  0  0  0  0  0  0\n";
  basic << i10(0) << i10(0) << "\n";
  basic << i10(1) << i10(1) << "(40I3)" << std::string(14, ' ') << i10(-1) << "\n";
  for (int i = 1; i <= m.NROWS; ++i) {
    for (int j = 1; j <= m.NCOLS; ++j) basic << (j == 1 || j == m.NCOLS ? " -1" : "  1");
    basic << "\n";
  }
  basic << f10(0.0) << "\n";
  basic << i10(1) << f10(1.0) << "(8F10.0)" << std::string(12, ' ') << i10(-1) << "\n";
  for (int i = 1; i <= m.NROWS; ++i) {
    for (int j = 1; j <= m.NCOLS; ++j) {
      basic << f10(j == 1 ? m.HLEFT : j == m.NCOLS ? m.HRIGHT : m.HSTART);
      if (j % 8 == 0 && j != m.NCOLS) basic << "\n";
    }
    basic << "\n";
  }
  basic << f10(m.PERIODLEN) << i10(m.NSTEPS) << f10(1.0) << "\n";
  write_file(dir / "basic.txt", basic.str());

  std::ostringstream bcf;
  bcf << i10(m.transient ? 0 : 1) << i10(0) << "\n" << " 0\n";
  bcf << i10(0) << f10(1.0) << "\n";  // anisotropy
  bcf << i10(0) << f10(1.0) << "\n";  // DELR
  bcf << i10(0) << f10(1.0) << "\n";  // DELC
  if (m.transient) bcf << i10(0) << f10(0.01) << "\n";
  bcf << i10(0) << f10(1.0) << "\n";  // transmissivity
  write_file(dir / "bcf.txt", bcf.str());

  char criterion[32];
  std::snprintf(criterion, sizeof criterion, "%10.2E", m.CLOSECRIT);
  write_file(dir / "sip.txt", i10(200) + i10(5) + "\n" + f10(1.0) + criterion + i10(1) + f10(0.0) +
                                  i10(0) + "\n");
  std::string oc = i10(-1) + i10(0) + i10(30) + i10(0) + "\n";
  for (int n = 1; n <= m.NSTEPS; ++n) oc += i10(0) + i10(1) + i10(1) + i10(0) + "\n" + i10(0) +
                                            i10(0) + i10(1) + i10(0) + "\n";
  write_file(dir / "oc.txt", oc);

  const std::string command = "cd '" + dir.path() + "' && '" KESTRUN_BIN_DIR "/kestrun' listing.txt basic.txt bcf.txt "
                              "sip.txt oc.txt heads.sav > console.txt 2>&1";
  RunOutcome outcome;
  const int raw = std::system(command.c_str());
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.listing = read_file(dir / "listing.txt");
  const std::vector<std::string> records = save_records(read_file(dir / "heads.sav"));
  for (std::size_t r = 1; r < records.size(); r += 2) outcome.head_layers.push_back(reals_of(records[r]));
  return outcome;
}

void expect_straight_line(const StripModel& m, const std::vector<float>& heads, double tolerance) {
  ASSERT_EQ(heads.size(), static_cast<std::size_t>(m.NROWS * m.NCOLS));
  for (int i = 1; i <= m.NROWS; ++i)
    for (int j = 1; j <= m.NCOLS; ++j) {
      const double x = static_cast<double>(j - 1) / (m.NCOLS - 1);
      const double exact = m.HLEFT + (m.HRIGHT - m.HLEFT) * x;
      EXPECT_NEAR(heads[static_cast<std::size_t>((i - 1) * m.NCOLS + (j - 1))], exact, tolerance)
          << "row " << i << " column " << j;
    }
}

TEST(Physics, SteadyConfinedStripIsAStraightLineAndBalances) {
  for (int rows : {1, 3}) {
    StripModel m;
    m.NROWS = rows;
    RunOutcome run = run_strip(m);
    ASSERT_EQ(run.status, 0) << run.listing.substr(run.listing.size() > 2000 ? run.listing.size() - 2000 : 0);
    ASSERT_EQ(run.head_layers.size(), 1u);
    // The heads stand within a few closure criteria of the line.
    expect_straight_line(m, run.head_layers[0], 1.0e-3);
    for (double d : discrepancies(run.listing)) EXPECT_LE(std::fabs(d), 0.01);
  }
}

TEST(Physics, TransientStripApproachesTheLineAndEveryStepBalances) {
  StripModel m;
  m.transient = true;
  m.NSTEPS = 4;
  m.PERIODLEN = 400.0;
  RunOutcome run = run_strip(m);
  ASSERT_EQ(run.status, 0) << run.listing.substr(run.listing.size() > 2000 ? run.listing.size() - 2000 : 0);
  ASSERT_EQ(run.head_layers.size(), 4u);
  // Storage drains toward the line: every interior head moves monotonically from its start
  // toward the line, and after a long period it stands on it.
  for (std::size_t step = 1; step < run.head_layers.size(); ++step)
    for (int j = 2; j < m.NCOLS; ++j) {
      const double exact = m.HLEFT + (m.HRIGHT - m.HLEFT) * (j - 1) / (m.NCOLS - 1.0);
      const double before = run.head_layers[step - 1][static_cast<std::size_t>(j - 1)];
      const double after = run.head_layers[step][static_cast<std::size_t>(j - 1)];
      EXPECT_LE(std::fabs(after - exact), std::fabs(before - exact) + 1.0e-4) << "step " << step + 1 << " column " << j;
    }
  expect_straight_line(m, run.head_layers.back(), 1.0e-2);
  const std::vector<double> found = discrepancies(run.listing);
  ASSERT_FALSE(found.empty());
  for (double d : found) EXPECT_LE(std::fabs(d), 0.01);
}

}  // namespace
}  // namespace kestrun
