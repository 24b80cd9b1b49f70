// Whole runs of the driver in-process, and the two programs run on the example model.
#include <algorithm>
#include <cstdlib>

#include "driver/driver.h"
#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

std::int32_t test_xsize = 50000;
void program() { kestrun_main(test_xsize); }

// A model of one layer of 2 rows and 3 columns in days, with the given unit table record,
// number of stress periods and period records.
std::string basic_file(const std::string& iunit, int NPERIODS, const std::string& periods) {
  char dims[64];
  std::snprintf(dims, sizeof dims, "%10d%10d%10d%10d%10d\n", 1, 2, 3, NPERIODS, 4);
  return "DRIVER TEST MODEL\n"
         "SECOND TITLE LINE\n" +
         std::string(dims) + iunit + "\n" +
         "         0         1\n"
         "         0         1\n"
         "     999.0\n"
         "         0      10.0\n" +
         periods;
}
const std::string no_packages = "  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0";

class Driver : public RunFixture {
 protected:
  int run_model(const std::string& basic, std::int32_t XSIZE = 50000) {
    write_file("basic.txt", basic);
    test_xsize = XSIZE;
    std::vector<std::string> arguments = {path("listing.txt"), path("basic.txt")};
    return io_run_program(arguments, program, console_);
  }
  static long count(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  }
};

TEST_F(Driver, WithoutSolverTheFirstStepEndsUnconvergedAfterItsOutput) {
  // Period 1 has -1 steps: its length is printed and no step runs. Period 2's first step is
  // the only one; the run stops after its output.
  const int status = run_model(basic_file(no_packages, 3,
                                          "       5.0        -1       1.0\n"
                                          "      10.0         2       1.0\n"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out_text(), "Stop - Program terminated.\r\n");
  const std::vector<std::string> listing = lines("listing.txt");
  EXPECT_EQ(count(listing, "1" + blanks(51) + "STRESS PERIOD NO."), 2);
  EXPECT_EQ(count(listing, blanks(50) + "INITIAL TIME STEP SIZE =  -5.000000    "), 1);
  EXPECT_EQ(count(listing, "0" + blanks(10) + "****FAILED TO CONVERGE IN TIME STEP  1 OF STRESS PERIOD  2****"), 1);
  EXPECT_EQ(count(listing, "1" + blanks(10) + "            HEAD IN LAYER  1 AT END OF TIME STEP  1 IN STRESS PERIOD  2"), 1);
  EXPECT_EQ(count(listing, "     LAYER  1   AVERAGE NODAL DIFF    .00000   RMS NODAL DIFF    .00000"), 1);
  ASSERT_GE(listing.size(), 2u);
  // Five days of the second period: the first period ran no step.
  EXPECT_EQ(listing[listing.size() - 2], " TOTAL SIMULATION TIME" + blanks(5) + "    432000.        7200.00    " +
                                             "    120.000        5.00000        .136893E-01");
  EXPECT_EQ(listing.back(), "1");
}

TEST_F(Driver, NoPeriodsReadsTheModelAndStops) {
  EXPECT_EQ(run_model(basic_file(no_packages, 0, "")), 0);
  const std::vector<std::string> listing = lines("listing.txt");
  EXPECT_EQ(count(listing, "1" + blanks(51) + "STRESS PERIOD NO."), 0);
  EXPECT_EQ(listing.back(), blanks(11) + "DRAWDOWN");
  EXPECT_EQ(out_text(), "Stop - Program terminated.\r\n");
}

TEST_F(Driver, NegativeElementsSwitchNoPackageOn) {
  // Every package element negative: the run is that of the basic package alone, and only the
  // echo of the unit table differs.
  const std::string negative = " -1 -2 -3 -4 -5  0 -7 -8 -9  0-11  0  0  0  0  0  0  0  0  0  0  0  0  0";
  ASSERT_EQ(run_model(basic_file(no_packages, 1, "       1.0         1       1.0\n")), 0);
  const std::vector<std::string> alone = lines("listing.txt");
  ASSERT_EQ(run_model(basic_file(negative, 1, "       1.0         1       1.0\n")), 0);
  const std::vector<std::string> listing = lines("listing.txt");
  ASSERT_EQ(listing.size(), alone.size());
  int differing = 0;
  for (std::size_t i = 0; i < listing.size(); ++i)
    if (listing[i] != alone[i]) {
      ++differing;
      EXPECT_EQ(listing[i], "         I/O UNIT: -1 -2 -3 -4 -5  0 -7 -8 -9  0-11  0  0  0  0  0  0  0  0  0  0  0  0  0");
    }
  EXPECT_EQ(differing, 1);
}

TEST_F(Driver, WorkArrayTooSmallStopsAfterTheAllotment) {
  // The model takes 63 elements: exactly 63 is enough, 62 is not.
  EXPECT_EQ(run_model(basic_file(no_packages, 1, "       1.0         1       1.0\n"), 63), 0);
  EXPECT_EQ(count(lines("listing.txt"), "1" + blanks(51) + "STRESS PERIOD NO."), 1);

  EXPECT_EQ(run_model(basic_file(no_packages, 1, "       1.0         1       1.0\n"), 62), 0);
  const std::vector<std::string> listing = lines("listing.txt");
  ASSERT_GE(listing.size(), 2u);
  EXPECT_EQ(listing[listing.size() - 2], "     63 ELEMENTS OF X ARRAY USED OUT OF     62");
  EXPECT_EQ(listing.back(), "    ***X ARRAY MUST BE DIMENSIONED LARGER***");
  EXPECT_NE(out_text().find("Stop - Program terminated.\r\n"), std::string::npos);
}

// The two programs on the example model, run as separate processes: the listings differ only
// in the size of the work array.
TEST_F(Driver, BothProgramsRunTheExampleModel) {
  // The example's files and its command line, as the example's args file gives them.
  const std::filesystem::path example = std::filesystem::path(KESTRUN_SOURCE_DIR) / "examples" / "aquifer";
  std::string arguments;
  for (const auto& entry : std::filesystem::directory_iterator(example)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    write_file(entry.path().filename().string(), text.str());
  }
  std::vector<std::string> names;
  std::istringstream args(bytes("args"));
  for (std::string name; std::getline(args, name);) names.push_back(name);
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) arguments += " '" + name + "'";
  std::vector<std::string> listings[2];
  const char* programs[2] = {"kestrun", "kestrun40"};
  for (int p = 0; p < 2; ++p) {
    const std::string command =
        "cd '" + dir_.path() + "' && '" + KESTRUN_BIN_DIR + "/" + programs[p] + "'" + arguments + " >console.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << programs[p];
    listings[p] = lines(names[0]);
    EXPECT_FALSE(bytes("heads.sav").empty());
  }
  // The two programs differ only in the size of the work array, which every allocate routine
  // reports.
  ASSERT_EQ(listings[0].size(), listings[1].size());
  int differing = 0, reports = 0;
  for (std::size_t i = 0; i < listings[0].size(); ++i) {
    if (listings[0][i].find("ELEMENTS OF X ARRAY USED OUT OF") != std::string::npos) ++reports;
    if (listings[0][i] == listings[1][i]) continue;
    ++differing;
    EXPECT_NE(listings[0][i].find("ELEMENTS OF X ARRAY USED OUT OF  50000"), std::string::npos);
    EXPECT_NE(listings[1][i].find("ELEMENTS OF X ARRAY USED OUT OF  40000"), std::string::npos);
  }
  EXPECT_GE(reports, 1);
  EXPECT_EQ(differing, reports);
}

}  // namespace
}  // namespace kestrun
