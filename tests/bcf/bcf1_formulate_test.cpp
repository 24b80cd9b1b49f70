// The package's share of every iteration: transmissivities from the heads and cells that go dry,
// the storage terms, and the limit of the vertical flow into cells below their top.
#include <cmath>

#include "tests/bcf/bcf_model.h"

namespace kestrun {
namespace {

using namespace test_support;

constexpr double kDry = 1.0000000150474662e30;  // 1.0E30 as a 32-bit real, widened

class Bcf1Formulate : public BcfRun {
 protected:
  static std::string dry_line(int J, int I, int K, int iter, int step, int period) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "0**********NODE%4d%4d%4d (COL,ROW,LAYER) WENT DRY AT ITERATION =%3d  TIME STEP =%3d  STRESS PERIOD =%3d",
                  J, I, K, iter, step, period);
    return text;
  }
};

TEST_F(Bcf1Formulate, TransmissivityFromTheSaturatedThickness) {
  const struct {
    const char* what;
    std::int32_t type, IBOUND;
    double head;
    float top, bottom, K;
    float CONDCOL;  // the transmissivity: a single row keeps it
    bool dry;
  } cases[] = {
      {"unconfined", 1, 1, 100.5, 0, 100, 4, 2.0f, false},
      {"convertible, head above the top is capped", 3, 1, 120, 100, 50, 2, 100.0f, false},
      {"convertible, head below the top", 3, 1, 80, 100, 50, 2, 60.0f, false},
      {"head equal to the bottom goes dry", 1, 1, 100, 0, 100, 4, 0.0f, true},
      // 100 + 1e-9 narrows to 100: a thickness of exactly 0.
      {"head equal to the bottom in 32 bits", 1, 1, 100.000000001, 0, 100, 4, 0.0f, true},
      {"head below the bottom", 3, 1, 40, 100, 50, 2, 0.0f, true},
      {"constant head goes dry too", 1, -1, 99, 0, 100, 4, 0.0f, true},
      {"no-flow cell", 1, 0, 99, 0, 100, 4, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({1, 1, 1}, {c.type}, 1);
    m.g.IBOUND(1, 1, 1) = c.IBOUND;
    m.g.HEADCUR(1, 1, 1) = c.head;
    m.g.CONDCOL(1, 1, 1) = 7.0f;
    m.a.BOTTOM(1, 1, 1) = c.bottom;
    m.a.HYDCOND(1, 1, 1) = c.K;
    if (c.type == 3) m.a.TOP(1, 1, 1) = c.top;
    start_run();
    bcf1_formulate(m.g, m.a, m.BCF, 1.0f, {2, 3, 4}, m.dims, LISTUNIT);
    EXPECT_EQ(m.g.CONDCOL(1, 1, 1), c.CONDCOL);
    if (c.dry) {
      EXPECT_EQ(m.g.IBOUND(1, 1, 1), 0);
      EXPECT_EQ(m.g.HEADCUR(1, 1, 1), kDry);
      EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{dry_line(1, 1, 1, 2, 3, 4)});
    } else {
      EXPECT_EQ(m.g.IBOUND(1, 1, 1), c.IBOUND);
      EXPECT_EQ(m.g.HEADCUR(1, 1, 1), c.head);
      EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{});
    }
  }
}

TEST_F(Bcf1Formulate, ADryCellLosesItsConductancesAndItsStorage) {
  // Layers of types 1, 3, 0, two columns, transient. The cell in column 2 of layer 2 (type 3) is
  // below its bottom; the dry line names column, row, layer.
  Model m({2, 1, 3}, {1, 3, 0});
  set_cells(m.g.HEADCUR, std::vector<double>{10, 10, 10, 4, 10, 10});
  set_cells(m.a.BOTTOM, std::vector<float>{0, 0, 0, 5});
  set_cells(m.a.HYDCOND, std::vector<float>{1, 1, 1, 1});
  set_cells(m.a.TOP, std::vector<float>{20, 20});
  set_cells(m.g.CONDVERT, std::vector<float>{2, 2, 2, 2});
  set_cells(m.a.STORPRI, std::vector<float>{0, 0, 0, 3, 0, 0});
  set_cells(m.g.HEADPREV, std::vector<float>{10, 10, 10, 4, 10, 10});
  start_run();
  bcf1_formulate(m.g, m.a, m.BCF, 1.0f, {1, 1, 1}, m.dims, LISTUNIT);
  EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{dry_line(2, 1, 2, 1, 1, 1)});
  EXPECT_EQ(cell_values(m.g.IBOUND), (std::vector<std::int32_t>{1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(cell_values(m.g.CONDVERT), (std::vector<float>{2, 0, 2, 0}));
  // Layer 2: transmissivities 10 and 0, so the row conductance toward the dry cell is 0.
  EXPECT_EQ(m.g.CONDROW(1, 1, 2), 0.0f);
  EXPECT_EQ(m.g.CONDCOL(2, 1, 2), 0.0f);
  // Layer 1: transmissivities 10 and 10 give 10.
  EXPECT_EQ(m.g.CONDROW(1, 1, 1), 10.0f);
  // The cell that went dry in this iteration takes no storage term.
  EXPECT_EQ(m.g.DIAGCOEF(2, 1, 2), 0.0f);
  EXPECT_EQ(m.g.RHS(2, 1, 2), 0.0f);
}

TEST_F(Bcf1Formulate, StorageTerms) {
  const struct {
    const char* what;
    std::int32_t type, IBOUND;
    float DELT, STORPRI, STORSEC, TOP, HEADPREV;
    double head;
    float DIAGCOEF, RHS;
  } cases[] = {
      // SPREV 0.5 (105 above the top), SCUR 20 (95 below it): RHS -= 0.5 x 5 + 20 x 100.
      {"convertible, head fell below the top", 2, 1, 1, 0.5, 20, 100, 105, 95, -20, -2002.5},
      // A head equal to the top takes the secondary rate.
      {"convertible, head equal to the top", 2, 1, 1, 0.5, 20, 100, 105, 100, -20, -2002.5},
      // 100 + 1e-9 is 100 in 32 bits: the secondary rate still.
      {"convertible, head equal to the top in 32 bits", 2, 1, 1, 0.5, 20, 100, 105, 100.000000001, -20, -2002.5},
      // SCUR 0.5: RHS -= 2.5 + 0.5 x 100.
      {"convertible, head above the top", 2, 1, 1, 0.5, 20, 100, 105, 100.5, -0.5, -52.5},
      // RECIPDT = 1 / 0.8 = 1.25 (0.8 in 32 bits is a little above 0.8; its reciprocal rounds to
      // 1.25). The primary rate (1 + 2^-23) x 1.25 = 1.25 + 2^-23 + 2^-25. Kept unrounded, the
      // previous head 5 times it is 6.25 + 1.5625 units of 2^-21, which rounds to 6.25 + 2^-20.
      {"confined, rate unrounded", 0, 1, 0.8f, 0x1.000002p+0f, 0, 0, 5, 5, -0x1.400002p+0f, -0x1.900004p+2f},
      // In a convertible layer the rate is rounded first, to 1.25 + 2^-23; 5 times it is 6.25 +
      // 1.25 units of 2^-21, which rounds to 6.25 + 2^-21. Top 0, both heads above it.
      {"convertible, rate rounded", 2, 1, 0.8f, 0x1.000002p+0f, 7, 0, 5, 1, -0x1.400002p+0f, -0x1.900002p+2f},
      // Only variable-head cells: the head 1.0E30 of a dry cell times a rate of 1E9 would leave
      // the 32-bit range.
      {"confined, no-flow cell", 0, 0, 1, 1e9f, 0, 0, 1e30f, kDry, 0, 0},
      {"confined, constant head", 0, -1, 1, 2, 0, 0, 5, 5, 0, 0},
      {"convertible, no-flow cell", 2, 0, 1, 1e9f, 1e9f, 0, 1e30f, kDry, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({1, 1, 1}, {c.type});
    m.g.IBOUND(1, 1, 1) = c.IBOUND;
    m.a.STORPRI(1, 1, 1) = c.STORPRI;
    if (c.type == 2) {
      m.a.STORSEC(1, 1, 1) = c.STORSEC;
      m.a.TOP(1, 1, 1) = c.TOP;
    }
    m.g.HEADPREV(1, 1, 1) = c.HEADPREV;
    m.g.HEADCUR(1, 1, 1) = c.head;
    start_run();
    bcf1_formulate(m.g, m.a, m.BCF, c.DELT, {1, 1, 1}, m.dims, LISTUNIT);
    EXPECT_EQ(m.g.DIAGCOEF(1, 1, 1), c.DIAGCOEF);
    EXPECT_EQ(m.g.RHS(1, 1, 1), c.RHS);
  }
}

TEST_F(Bcf1Formulate, StepLengthZeroEndsATransientRunOnly) {
  {
    Model m({1, 1, 1}, {0}, 1);
    start_run();
    EXPECT_EQ(run([&] { bcf1_formulate(m.g, m.a, m.BCF, 0.0f, {1, 1, 1}, m.dims, LISTUNIT); }), -1);
    EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{});
  }
  Model m({1, 1, 1}, {0});
  m.a.STORPRI(1, 1, 1) = 1.0f;
  start_run();
  EXPECT_EQ(run([&] { bcf1_formulate(m.g, m.a, m.BCF, 0.0f, {3, 2, 5}, m.dims, LISTUNIT); }), 1);
  const std::string message =
      "BCF1: TIME STEP LENGTH DELT IS 0 IN TIME STEP 2 OF STRESS PERIOD 5: THE STORAGE TERMS CANNOT BE FORMED";
  EXPECT_EQ(lines("listing.txt"), std::vector<std::string>{" " + message});
  EXPECT_EQ(err_text(), message + "\r\n");
  EXPECT_EQ(m.g.DIAGCOEF(1, 1, 1), 0.0f);
}

TEST_F(Bcf1Formulate, VerticalFlowIntoACellBelowItsTop) {
  // Two layers, one cell each, steady state, CONDVERT 3; the top of the lower cell is 100.
  const struct {
    const char* what;
    std::int32_t upper_type, lower_type, upper_IBOUND, lower_IBOUND;
    double upper_head, lower_head;
    float RHS1, DIAG1, RHS2, DIAG2;
  } cases[] = {
      // Lower: RHS = 3 x 100 + 0, DIAGCOEF = 3. Upper: RHS -= 3 x (100 - 90).
      {"lower head below the top", 0, 2, 1, 1, 95, 90, -30, 0, 300, 3},
      {"lower head equal to the top", 0, 3, 1, 1, 95, 100, 0, 0, 0, 0},
      {"lower head equal to the top in 32 bits", 0, 2, 1, 1, 95, 99.999999999, 0, 0, 0, 0},
      // 90.000001 narrows to 90: the upper cell takes 3 x (100 - 90) exactly.
      {"the lower head enters narrowed", 0, 2, 1, 1, 95, 90.000001, -30, 0, 300, 3},
      {"lower head above the top", 0, 2, 1, 1, 95, 110, 0, 0, 0, 0},
      // The upper cell's correction does not look at the lower cell's IBOUND.
      {"lower cell constant head", 0, 2, 1, -1, 95, 90, -30, 0, 0, 0},
      {"upper cell constant head", 0, 2, -1, 1, 95, 90, 0, 0, 300, 3},
      // A convertible top layer has no layer above it.
      {"convertible above a confined layer", 2, 0, 1, 1, 90, 90, 0, 0, 0, 0},
      {"lower layer confined", 0, 0, 1, 1, 95, 90, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model m({1, 1, 2}, {c.upper_type, c.lower_type}, 1);
    set_cells(m.g.IBOUND, std::vector<int>{c.upper_IBOUND, c.lower_IBOUND});
    set_cells(m.g.HEADCUR, std::vector<double>{c.upper_head, c.lower_head});
    m.g.CONDVERT(1, 1, 1) = 3.0f;
    if (m.BCF.NTOPLAYERS > 0) m.a.TOP(1, 1, 1) = 100.0f;
    start_run();
    bcf1_formulate(m.g, m.a, m.BCF, 1.0f, {1, 1, 1}, m.dims, LISTUNIT);
    EXPECT_EQ(m.g.RHS(1, 1, 1), c.RHS1);
    EXPECT_EQ(m.g.DIAGCOEF(1, 1, 1), c.DIAG1);
    EXPECT_EQ(m.g.RHS(1, 1, 2), c.RHS2);
    EXPECT_EQ(m.g.DIAGCOEF(1, 1, 2), c.DIAG2);
  }
}

TEST_F(Bcf1Formulate, StorageAndVerticalLimitTogether) {
  // Layer 2 of type 2, transient, DELT 2: primary rate 1 / 2 = 0.5, secondary 40 / 2 = 20. The
  // storage terms come first, then the limit adds CONDVERT 3: DIAGCOEF -20 + 3, RHS
  // (0 - 5 x 0.5 - 20 x 100) + 300. The upper confined cell: storage 4 / 2 = 2 with previous head
  // 10, then 3 x (100 - 95).
  Model m({1, 1, 2}, {0, 2});
  set_cells(m.g.HEADCUR, std::vector<double>{9, 95});
  set_cells(m.g.HEADPREV, std::vector<float>{10, 105});
  set_cells(m.a.STORPRI, std::vector<float>{4, 1});
  m.a.STORSEC(1, 1, 1) = 40.0f;
  m.a.TOP(1, 1, 1) = 100.0f;
  m.g.CONDVERT(1, 1, 1) = 3.0f;
  start_run();
  bcf1_formulate(m.g, m.a, m.BCF, 2.0f, {1, 1, 1}, m.dims, LISTUNIT);
  EXPECT_EQ(m.g.DIAGCOEF(1, 1, 2), -17.0f);
  EXPECT_EQ(m.g.RHS(1, 1, 2), -1702.5f);
  EXPECT_EQ(m.g.DIAGCOEF(1, 1, 1), -2.0f);
  EXPECT_EQ(m.g.RHS(1, 1, 1), -35.0f);
}

}  // namespace
}  // namespace kestrun
