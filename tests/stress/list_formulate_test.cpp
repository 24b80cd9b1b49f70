// The terms that wells, drains, river reaches and general-head boundaries add to the cell
// equations: a flow a h + b into a cell adds a to DIAGCOEF and takes b from RHS.
#include "tests/stress/list_model.h"

namespace kestrun {
namespace {

using namespace test_support;

using namespace test_support::list;

TEST(ListFormulate, TermsOfOneEntryByPackageAndHead) {
  const struct {
    const char* what;
    ListKind kind;
    std::vector<float> values;  // values 4 onward
    double head;
    std::int32_t IBOUND;
    float DIAGCOEF, RHS;  // after the pass, from 0 and 0
  } cases[] = {
      // A well adds -Q to RHS whatever the head, and never touches DIAGCOEF.
      {"well withdrawing", ListKind::WEL1, {-50}, 3, 1, 0, 50},
      {"well injecting", ListKind::WEL1, {20}, 3, 1, 0, -20},
      {"well at a constant head", ListKind::WEL1, {-50}, 3, -1, 0, 0},
      {"well at a no-flow cell", ListKind::WEL1, {-50}, 3, 0, 0, 0},
      // A drain: -C to DIAGCOEF and -C d to RHS only while the head is above the elevation.
      {"drain below the head", ListKind::DRN1, {10, 2}, 12, 1, -2, -20},
      {"drain at the head", ListKind::DRN1, {10, 2}, 10, 1, 0, 0},
      {"drain above the head", ListKind::DRN1, {10, 2}, 8, 1, 0, 0},
      // 10 + 1e-9 is above 10 in 64 bits, though it is 10 in 32 bits.
      {"drain just below the head", ListKind::DRN1, {10, 2}, 10.000000001, 1, -2, -20},
      {"drain with a negative conductance", ListKind::DRN1, {10, -2}, 12, 1, 2, 20},
      {"drain at a constant head", ListKind::DRN1, {10, 2}, 12, -1, 0, 0},
      // A reach: stage 15, conductance 3, bottom 10.
      {"head above the bottom", ListKind::RIV1, {15, 3, 10}, 12, 1, -3, -45},
      {"head above the stage", ListKind::RIV1, {15, 3, 10}, 20, 1, -3, -45},
      // At or below the bottom the leakage is C (s - b), a constant.
      {"head at the bottom", ListKind::RIV1, {15, 3, 10}, 10, 1, 0, -15},
      {"head below the bottom", ListKind::RIV1, {15, 3, 10}, 5, 1, 0, -15},
      {"reach at a no-flow cell", ListKind::RIV1, {15, 3, 10}, 12, 0, 0, 0},
      // A boundary: -C to DIAGCOEF and -C hb to RHS, with no head test.
      {"boundary above the head", ListKind::GHB1, {7, 4}, 5, 1, -4, -28},
      {"boundary below the head", ListKind::GHB1, {7, 4}, 9, 1, -4, -28},
      {"boundary at a constant head", ListKind::GHB1, {7, 4}, 5, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry stands in the last cell of a 2 x 2 x 2 grid; no other cell changes.
    ListModel m(c.kind, {2, 2, 2}, 1);
    m.entry(1, 2, 2, 2, c.values);
    m.HEADCUR(2, 2, 2) = c.head;
    m.IBOUND(2, 2, 2) = c.IBOUND;
    m.formulate();
    std::vector<float> diag(8, 0.0f), rhs(8, 0.0f);
    diag[7] = c.DIAGCOEF;
    rhs[7] = c.RHS;
    EXPECT_EQ(cell_values(m.DIAGCOEF), diag);
    EXPECT_EQ(cell_values(m.RHS), rhs);
  }
}

TEST(ListFormulate, EntriesAddToWhatTheCellHolds) {
  // Two boundaries in cell (1, 1, 1) and a third in the first layer's last cell; DIAGCOEF and
  // RHS already hold the flow package's terms.
  ListModel m(ListKind::GHB1, {2, 2, 2}, 3);
  m.entry(1, 1, 1, 1, {7, 4});
  m.entry(2, 1, 1, 1, {2, 0.5f});
  m.entry(3, 1, 2, 2, {1, 1});
  m.DIAGCOEF.fill(-1.0f);
  m.RHS.fill(1.0f);
  m.formulate();
  EXPECT_EQ(cell_values(m.DIAGCOEF), (std::vector<float>{-5.5f, -1, -1, -2, -1, -1, -1, -1}));
  EXPECT_EQ(cell_values(m.RHS), (std::vector<float>{-28, 1, 1, 0, 1, 1, 1, 1}));
}

TEST(ListFormulate, AnEmptyListAddsNothing) {
  // The entries left in X from an earlier list are not in force.
  for (ListKind kind : {ListKind::WEL1, ListKind::DRN1, ListKind::RIV1, ListKind::GHB1}) {
    ListModel m(kind, {1, 1, 1}, 1);
    m.entry(1, 1, 1, 1, std::vector<float>(static_cast<std::size_t>(m.LIST.NVALUES() - 3), 1.0f));
    m.HEADCUR(1, 1, 1) = 5;
    m.S.NLIST = 0;
    m.formulate();
    EXPECT_EQ(cell_values(m.DIAGCOEF), std::vector<float>{0});
    EXPECT_EQ(cell_values(m.RHS), std::vector<float>{0});
  }
}

TEST(ListFormulate, TermsAreFormedInExtendedPrecisionAndRoundedOnceWhenStored) {
  const struct {
    const char* what;
    ListKind kind;
    std::vector<float> values;
    double head;
    float RHS_before, RHS_after;
  } cases[] = {
      // 3 x 33554436 = 100663308 exactly; rounded to 32 bits first it would be 100663312, and
      // 100663296 less that gives -16 instead of -12.
      {"drain product", ListKind::DRN1, {33554436.0f, 3}, 4.0e7, 100663296.0f, -12},
      // s - b = 99999999 exactly; in 32 bits 1.0E8 - 1 is 1.0E8, which would leave 0.
      {"river difference below the bottom", ListKind::RIV1, {1.0e8f, 1, 1}, 0, 1.0e8f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListModel m(c.kind, {1, 1, 1}, 1);
    m.entry(1, 1, 1, 1, c.values);
    m.HEADCUR(1, 1, 1) = c.head;
    m.RHS(1, 1, 1) = c.RHS_before;
    m.formulate();
    EXPECT_EQ(m.RHS(1, 1, 1), c.RHS_after);
  }
}

}  // namespace
}  // namespace kestrun
