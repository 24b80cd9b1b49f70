// Physics of the areal packages: a strip of cells between two constant heads under uniform
// recharge stands on the parabola of its closed-form solution, and evapotranspiration at its full
// rate draws the same parabola downward; each option of the recharge package places the recharge
// in its layer, and every budget balances. The models run through the real program.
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

// An array-control record of a constant layer.
std::string constant(const std::string& value) { return i10(0) + value + std::string(20, ' ') + i10(-1) + "\n"; }

// A confined strip of NROWS rows and NCOLS columns in layer STRIPLAYER of NLAYERS (any layer above
// it no-flow), constant head H0 in its first and last column; transmissivity T, cells DELR x DELC.
struct StripModel {
  int NLAYERS = 1, STRIPLAYER = 1, NROWS = 1, NCOLS = 11;
  double H0 = 10.0, T = 1.0, DELR = 2.0, DELC = 3.0;
  int RCHOPT = 0;   // 0: no recharge package
  int IRCH = 1;     // option 2's layer
  double RECH = 0;  // recharge flux per unit area
  bool et = false;  // evapotranspiration at its full rate EVTR from a surface below every head
  double EVTR = 0;
};

struct Outcome {
  int status = -1;
  std::string listing;
  std::vector<float> heads;  // the strip layer's saved heads
};

Outcome run_strip(const StripModel& m) {
  ScratchDir dir;
  std::ostringstream basic;
  basic << "AREAL STRESS TEST\nSTRIP BETWEEN TWO CONSTANT HEADS\n";
  basic << i10(m.NLAYERS) << i10(m.NROWS) << i10(m.NCOLS) << i10(1) << i10(4) << "\n";
  int iunit[24] = {};
  iunit[0] = 11;
  if (m.et) iunit[4] = 15;
  if (m.RCHOPT != 0) iunit[7] = 18;
  iunit[8] = 19;
  iunit[11] = 22;
  for (int e : iunit) {
    char field[8];
    std::snprintf(field, sizeof field, "%3d", e);
    basic << field;
  }
  basic << "\n" << i10(0) << i10(0) << "\n";
  for (int k = 1; k <= m.NLAYERS; ++k) {
    if (k != m.STRIPLAYER) {
      basic << i10(0) << i10(0) << std::string(20, ' ') << i10(-1) << "\n";
      continue;
    }
    basic << i10(1) << i10(1) << "(40I3)" << std::string(14, ' ') << i10(-1) << "\n";
    for (int i = 1; i <= m.NROWS; ++i) {
      for (int j = 1; j <= m.NCOLS; ++j) basic << (j == 1 || j == m.NCOLS ? " -1" : "  1");
      basic << "\n";
    }
  }
  basic << f10(0.0) << "\n";
  for (int k = 1; k <= m.NLAYERS; ++k) basic << constant(f10(m.H0));
  basic << f10(1.0) << i10(1) << f10(1.0) << "\n";
  write_file(dir / "basic.txt", basic.str());

  std::ostringstream bcf;
  bcf << i10(1) << i10(0) << "\n";
  for (int k = 1; k <= m.NLAYERS; ++k) bcf << " 0";
  bcf << "\n" << constant(f10(1.0)) << constant(f10(m.DELR)) << constant(f10(m.DELC));
  for (int k = 1; k <= m.NLAYERS; ++k) {
    bcf << constant(f10(m.T));
    if (k < m.NLAYERS) bcf << constant(f10(0.0));  // no leakance to the layer below
  }
  write_file(dir / "bcf.txt", bcf.str());

  std::string files = "listing.txt basic.txt bcf.txt";
  if (m.RCHOPT != 0) {
    std::string rch = i10(m.RCHOPT) + i10(0) + "\n" + i10(0) + i10(0) + "\n" + constant(f10(m.RECH));
    if (m.RCHOPT == 2) rch += i10(0) + i10(m.IRCH) + std::string(20, ' ') + i10(-1) + "\n";
    write_file(dir / "rch.txt", rch);
    files += " rch.txt";
  }
  if (m.et) {
    // Surface 0 and extinction depth 1: every head of the strip stands above the surface.
    write_file(dir / "evt.txt", i10(1) + i10(0) + "\n" + i10(0) + i10(0) + i10(0) + i10(0) + "\n" +
                                    constant(f10(0.0)) + constant(f10(m.EVTR)) + constant(f10(1.0)));
    files += " evt.txt";
  }
  write_file(dir / "sip.txt", i10(200) + i10(5) + "\n" + f10(1.0) + "  1.00E-06" + i10(1) + f10(0.0) + i10(0) + "\n");
  write_file(dir / "oc.txt", i10(-1) + i10(0) + i10(30) + i10(0) + "\n" + i10(0) + i10(1) + i10(1) + i10(0) + "\n" +
                                 i10(0) + i10(0) + i10(1) + i10(0) + "\n");
  files += " sip.txt oc.txt heads.sav";

  const std::string command =
      "cd '" + dir.path() + "' && '" KESTRUN_BIN_DIR "/kestrun' " + files + " > console.txt 2>&1";
  Outcome outcome;
  const int raw = std::system(command.c_str());
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.listing = read_file(dir / "listing.txt");
  // One header and one data record per layer.
  const std::vector<std::string> records = save_records(read_file(dir / "heads.sav"));
  const std::size_t data = static_cast<std::size_t>(2 * m.STRIPLAYER - 1);
  if (data < records.size()) {
    outcome.heads.resize(records[data].size() / 4);
    std::memcpy(outcome.heads.data(), records[data].data(), outcome.heads.size() * 4);
  }
  return outcome;
}

// The figure after "<name> =" in the rate half (right) of the budget table's IN or OUT block.
double budget_rate(const std::string& listing, const std::string& name, bool in) {
  const std::size_t block = listing.find(in ? "IN:" : "OUT:");
  const std::size_t line = listing.find(name + " =", block);
  if (block == std::string::npos || line == std::string::npos) return NAN;
  const std::size_t second = listing.find(name + " =", line + name.size());
  return std::strtod(listing.c_str() + second + name.size() + 2, nullptr);
}

// Uniform net inflow W per unit area between heads H0 at x = 0 and x = L, the node distances of
// the first and last column, in a strip of transmissivity T: h = H0 + W x (L - x) / (2 T). The
// block-centred differences are exact for it, so the heads stand within the closure criterion.
void expect_parabola(const StripModel& m, const std::vector<float>& heads, double W) {
  ASSERT_EQ(heads.size(), static_cast<std::size_t>(m.NROWS * m.NCOLS));
  const double L = (m.NCOLS - 1) * m.DELR;
  for (int i = 1; i <= m.NROWS; ++i)
    for (int j = 1; j <= m.NCOLS; ++j) {
      const double x = (j - 1) * m.DELR;
      EXPECT_NEAR(heads[static_cast<std::size_t>((i - 1) * m.NCOLS + j - 1)], m.H0 + W * x * (L - x) / (2 * m.T),
                  1.0e-4)
          << "row " << i << " column " << j;
    }
}

void expect_balance(const std::string& listing) {
  const std::vector<double> found = discrepancies(listing);
  ASSERT_FALSE(found.empty());
  for (double d : found) EXPECT_LE(std::fabs(d), 0.01);
}

TEST(ArealPhysics, RechargeMoundBetweenTwoConstantHeads) {
  const struct {
    const char* what;
    int NLAYERS, STRIPLAYER, RCHOPT, IRCH, NROWS;
    bool mound;  // false: the option puts the recharge nowhere
  } cases[] = {
      {"option 1 on one layer", 1, 1, 1, 0, 1, true},
      {"option 1, three rows", 1, 1, 1, 0, 3, true},
      {"option 2 on one layer", 1, 1, 2, 1, 1, true},
      {"option 3 on one layer", 1, 1, 3, 0, 1, true},
      // The strip in layer 2 under a no-flow layer 1.
      {"option 3 walks past the no-flow layer", 2, 2, 3, 0, 1, true},
      {"option 2 names layer 2", 2, 2, 2, 2, 1, true},
      {"option 1 meets the no-flow layer only", 2, 2, 1, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StripModel m;
    m.NLAYERS = c.NLAYERS;
    m.STRIPLAYER = c.STRIPLAYER;
    m.NROWS = c.NROWS;
    m.RCHOPT = c.RCHOPT;
    m.IRCH = c.IRCH;
    m.RECH = 0.01;
    const Outcome run = run_strip(m);
    ASSERT_EQ(run.status, 0) << run.listing.substr(run.listing.size() > 3000 ? run.listing.size() - 3000 : 0);
    expect_parabola(m, run.heads, c.mound ? m.RECH : 0.0);
    // The interior cells receive RECH x DELR x DELC each; the constant heads take it all out.
    const double total = c.mound ? m.RECH * m.DELR * m.DELC * (m.NCOLS - 2) * m.NROWS : 0.0;
    EXPECT_NEAR(budget_rate(run.listing, "        RECHARGE", true), total, 1.0e-5);
    EXPECT_NEAR(budget_rate(run.listing, "   CONSTANT HEAD", false), total, 1.0e-4);
    expect_balance(run.listing);
  }
}

TEST(ArealPhysics, FullRateEvapotranspirationDrawsTheMoundDownward) {
  const struct {
    const char* what;
    double RECH, EVTR, W;  // W: the net inflow per unit area
  } cases[] = {
      {"evapotranspiration alone", 0.0, 0.01, -0.01},
      // Recharge and evapotranspiration at the same rate cancel: the heads stay level.
      {"recharge balanced by evapotranspiration", 0.01, 0.01, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StripModel m;
    m.et = true;
    m.EVTR = c.EVTR;
    if (c.RECH != 0.0) {
      m.RCHOPT = 1;
      m.RECH = c.RECH;
    }
    const Outcome run = run_strip(m);
    ASSERT_EQ(run.status, 0) << run.listing.substr(run.listing.size() > 3000 ? run.listing.size() - 3000 : 0);
    expect_parabola(m, run.heads, c.W);
    EXPECT_NEAR(budget_rate(run.listing, "              ET", false), c.EVTR * m.DELR * m.DELC * (m.NCOLS - 2),
                1.0e-5);
    expect_balance(run.listing);
  }
}

}  // namespace
}  // namespace kestrun
