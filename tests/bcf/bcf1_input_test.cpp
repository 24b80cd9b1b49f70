// The package's allotment (options, the layer-type table, the arrays in X) and the reading of
// its time-invariant arrays.
#include "tests/bcf/bcf_model.h"

namespace kestrun {
namespace {

using namespace test_support;

constexpr std::int32_t BCFUNIT = 11;

class Bcf1Input : public RunFixture {
 protected:
  // Runs the allotment over a fresh listing and the package file `input`; returns the exit
  // status of the run's end, or -1 when the routine returns.
  int allocate(const std::string& input, const Dims& dims, std::int32_t XSIZE, BcfState& BCF, std::int32_t& XNEXT) {
    write_file("bcf.dat", input);
    io_close_all();
    std::remove(path("listing.txt").c_str());
    start({"listing.txt", "bcf.dat"});
    return run([&] { bcf1_allocate(XNEXT, XSIZE, BCF, BCFUNIT, dims, LISTUNIT); });
  }
};

std::string layer_line(int K, int type) {
  char text[32];
  std::snprintf(text, sizeof text, " %9d%10d", K, type);
  return text;
}

std::string usage_lines_text(int here, int all, int size) {
  char text[128];
  std::snprintf(text, sizeof text, " %6d ELEMENTS IN X ARRAY ARE USED BY BCF\n %6d ELEMENTS OF X ARRAY USED OUT OF%7d",
                here, all, size);
  return text;
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
  out.push_back(text.substr(at));
  return out;
}

const std::string kBanner = "0BCF1 -- BLOCK-CENTERED FLOW PACKAGE, VERSION 1, 12/08/83 INPUT READ FROM UNIT 11";
const std::vector<std::string> kTableHead = {"      LAYER  AQUIFER TYPE", "      " + repeat('-', 19)};

TEST_F(Bcf1Input, AllotmentOfThePackagesArrays) {
  const struct {
    const char* what;
    Dims dims;
    std::string input;
    std::int32_t XSIZE;
    std::vector<std::string> options;  // the lines between the banner and the type table
    std::vector<int> types;
    std::vector<std::string> usage;
    std::int32_t NBOT, NTOP;
    std::vector<std::int32_t> starts;  // LSTORPRI, LSTORSEC, LANISO, LBOTTOM, LHYDCOND, LTOP, XNEXT
  } cases[] = {
      // 150 + 100 + 3 + 50 + 50 + 100 = 453 elements from 101.
      {"transient, types 3 0 2", {10, 5, 3}, "         0         0\n 3 0 2\n", 50000, {" TRANSIENT SIMULATION"},
       {3, 0, 2}, split(usage_lines_text(453, 553, 50000)), 1, 2, {101, 251, 351, 354, 404, 454, 554}},
      // No storage arrays: 3 + 50 + 50 + 100 = 203, and LSTORPRI = LSTORSEC = LANISO.
      {"steady state, types 3 0 2", {10, 5, 3}, "         1         0\n 3 0 2\n", 50000,
       {" STEADY-STATE SIMULATION"}, {3, 0, 2}, split(usage_lines_text(203, 303, 50000)), 1, 2,
       {101, 101, 101, 104, 154, 204, 304}},
      {"saving on a unit, types 1 0 3", {2, 1, 3}, "         0        30\n 1 0 3\n", 50000,
       {" TRANSIENT SIMULATION", " CELL-BY-CELL FLOWS WILL BE RECORDED ON UNIT 30"}, {1, 0, 3},
       split(usage_lines_text(21, 121, 50000)), 2, 1, {101, 107, 109, 112, 116, 120, 122}},
      // Codes outside 0 to 3 are printed as read and count in neither table.
      {"printing, codes 5 and -1", {1, 1, 2}, "         0        -1\n 5-1\n", 50000,
       {" TRANSIENT SIMULATION", " CONSTANT HEAD CELL-BY-CELL FLOWS WILL BE PRINTED"}, {5, -1},
       split(usage_lines_text(4, 104, 50000)), 0, 0, {101, 103, 103, 105, 105, 105, 105}},
      // One element more than X holds: the warning, and the routine returns.
      {"work array too small", {10, 5, 3}, "         1         0\n 3 0 2\n", 302, {" STEADY-STATE SIMULATION"},
       {3, 0, 2},
       [] {
         std::vector<std::string> u = split(usage_lines_text(203, 303, 302));
         u.push_back("    ***X ARRAY MUST BE DIMENSIONED LARGER***");
         return u;
       }(),
       1, 2, {101, 101, 101, 104, 154, 204, 304}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BcfState BCF;
    std::int32_t XNEXT = 101;
    EXPECT_EQ(allocate(c.input, c.dims, c.XSIZE, BCF, XNEXT), -1);
    std::vector<std::string> expected = {kBanner};
    expected.insert(expected.end(), c.options.begin(), c.options.end());
    expected.insert(expected.end(), kTableHead.begin(), kTableHead.end());
    for (std::size_t k = 0; k < c.types.size(); ++k) expected.push_back(layer_line(static_cast<int>(k + 1), c.types[k]));
    expected.insert(expected.end(), c.usage.begin(), c.usage.end());
    EXPECT_EQ(lines("listing.txt"), expected);
    EXPECT_EQ(BCF.NBOTLAYERS, c.NBOT);
    EXPECT_EQ(BCF.NTOPLAYERS, c.NTOP);
    EXPECT_EQ((std::vector<std::int32_t>{BCF.LSTORPRI, BCF.LSTORSEC, BCF.LANISO, BCF.LBOTTOM, BCF.LHYDCOND, BCF.LTOP,
                                         XNEXT}),
              c.starts);
    for (std::size_t k = 0; k < c.types.size(); ++k) EXPECT_EQ(BCF.LAYCON(static_cast<std::int32_t>(k + 1)), c.types[k]);
  }
}

// 40 codes to a line: 45 layers take two lines, 80 layers are accepted.
TEST_F(Bcf1Input, TypeCodesFortyToALine) {
  for (const int layers : {45, 80}) {
    SCOPED_TRACE(layers);
    std::string codes(80, ' ');
    codes[40 * 2 - 1] = '2';  // layer 40 at the end of the first line
    BcfState BCF;
    std::int32_t XNEXT = 1;
    EXPECT_EQ(allocate("         1         0\n" + codes + "\n" + " 3" + std::string(78, ' ') + "\n", {1, 1, layers}, 50000,
                       BCF, XNEXT),
              -1);
    EXPECT_EQ(BCF.LAYCON(40), 2);
    EXPECT_EQ(BCF.LAYCON(41), 3);
    EXPECT_EQ(BCF.LAYCON(42), 0);
    EXPECT_EQ(BCF.NTOPLAYERS, 2);
    EXPECT_EQ(BCF.NBOTLAYERS, 1);
    EXPECT_EQ(lines("listing.txt").size(), 1u + 1u + 2u + static_cast<std::size_t>(layers) + 2u);
  }
}

TEST_F(Bcf1Input, InputChecksStopTheRun) {
  const struct {
    const char* what;
    Dims dims;
    std::string input;
    std::vector<std::string> tail;  // the listing after the banner and the option line
  } cases[] = {
      // The table is not read: the file holds only the first record.
      {"81 layers", {1, 1, 81}, "         1         0\n",
       {"0YOU HAVE SPECIFIED MORE THAN 80 MODEL LAYERS",
        " SPACE IS RESERVED FOR A MAXIMUM OF 80 LAYERS IN ARRAY LAYCON"}},
      // The table ends with the offending layer's line.
      {"type 1 below the top layer", {1, 1, 3}, "         1         0\n 1 1 0\n",
       {kTableHead[0], kTableHead[1], layer_line(1, 1), layer_line(2, 1), "0AQUIFER TYPE 1 IS ONLY ALLOWED IN TOP LAYER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BcfState BCF;
    std::int32_t XNEXT = 1;
    EXPECT_EQ(allocate(c.input, c.dims, 50000, BCF, XNEXT), 0);
    std::vector<std::string> expected = {kBanner, " STEADY-STATE SIMULATION"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(lines("listing.txt"), expected);
    EXPECT_EQ(XNEXT, 1);
  }
  EXPECT_EQ(out_text(), "Stop - Program terminated.\r\nStop - Program terminated.\r\n");
}

// An array-control record of a constant, and the reader's announcement of it.
std::string constant(const char* value) {
  char text[64];
  std::snprintf(text, sizeof text, "%10d%10s\n", 0, value);
  return text;
}
std::string announced(const std::string& title, const std::string& value, int layer = 0) {
  std::string line = "0" + blanks(52) + title + " =" + value;
  if (layer > 0) {
    char text[32];
    std::snprintf(text, sizeof text, " FOR LAYER%3d", layer);
    line += text;
  }
  return line;
}

TEST_F(Bcf1Input, LayerArraysComeInPerLayerAndAtTheirOrdinals) {
  // Layers of types 3, 0, 2, transient, 10 columns and 5 rows. Widths 1 and anisotropy 1 leave
  // every value as read except the transmissivity of layer 2, which becomes conductances (8
  // between equal cells).
  Model m({10, 5, 3}, {3, 0, 2});
  std::string input;
  for (const char* v : {"1.", "1.", "1.", "0.5", "2.", "10.", "0.25", "0.125", "50.", "0.75", "8.", "0.375", "1.5",
                        "16.", "0.875", "30."})
    input += constant(v);
  write_file("bcf.dat", input);
  // The first statement reads the package's unit; the listing is first written after it.
  start({"bcf.dat", "listing.txt"});
  EXPECT_EQ(run([&] { bcf1_read_prepare(m.g, m.a, m.BCF, BCFUNIT, m.dims, LISTUNIT); }), -1);
  const std::string one = "   1.000000    ";
  EXPECT_EQ(lines("listing.txt"),
            (std::vector<std::string>{
                announced("COLUMN TO ROW ANISOTROPY", one),
                announced("                    DELR", one),
                announced("                    DELC", one),
                announced("    PRIMARY STORAGE COEF", "   .5000000    ", 1),
                announced("   HYD. COND. ALONG ROWS", "   2.000000    ", 1),
                announced("                  BOTTOM", "   10.00000    ", 1),
                announced("VERT HYD COND /THICKNESS", "   .2500000    ", 1),
                announced("  SECONDARY STORAGE COEF", "   .1250000    ", 1),
                announced("                     TOP", "   50.00000    ", 1),
                announced("    PRIMARY STORAGE COEF", "   .7500000    ", 2),
                announced("    TRANSMIS. ALONG ROWS", "   8.000000    ", 2),
                announced("VERT HYD COND /THICKNESS", "   .3750000    ", 2),
                announced("    PRIMARY STORAGE COEF", "   1.500000    ", 3),
                announced("    TRANSMIS. ALONG ROWS", "   16.00000    ", 3),
                announced("  SECONDARY STORAGE COEF", "   .8750000    ", 3),
                announced("                     TOP", "   30.00000    ", 3),
            }));
  EXPECT_EQ(m.a.STORPRI(10, 5, 1), 0.5f);
  EXPECT_EQ(m.a.STORPRI(1, 1, 3), 1.5f);
  EXPECT_EQ(m.a.HYDCOND(3, 2, 1), 2.0f);
  EXPECT_EQ(m.a.BOTTOM(3, 2, 1), 10.0f);
  // Layer 1 is ordinal 1 of the top layers, layer 3 ordinal 2.
  EXPECT_EQ(m.a.STORSEC(4, 4, 1), 0.125f);
  EXPECT_EQ(m.a.TOP(4, 4, 1), 50.0f);
  EXPECT_EQ(m.a.STORSEC(4, 4, 2), 0.875f);
  EXPECT_EQ(m.a.TOP(4, 4, 2), 30.0f);
  EXPECT_EQ(m.g.CONDVERT(5, 5, 1), 0.25f);
  EXPECT_EQ(m.g.CONDVERT(5, 5, 2), 0.375f);
  // Conductances of the constant layers; the type-3 layer waits for the first iteration.
  EXPECT_EQ(m.g.CONDROW(1, 1, 2), 8.0f);
  EXPECT_EQ(m.g.CONDCOL(1, 1, 2), 8.0f);
  EXPECT_EQ(m.g.CONDROW(9, 1, 3), 16.0f);
  EXPECT_EQ(m.g.CONDCOL(1, 1, 1), 0.0f);
}

}  // namespace
}  // namespace kestrun
