// Binding of units to files, the prompt, devices, the kind rule and the end of the run, shown
// through iotool run as a separate process.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Each test runs iotool in a scratch directory with file names as arguments, operations parted by
// semicolons and, where needed, standard input, then checks what the run printed and left behind.
// w writes text to a unit, r copies a record from its first unit to its second, u writes and v
// reads a count of integers unformatted, s stops and a aborts. One space ends the unit number, so
// a second one is the first character of the text.
class UnitsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string file(const std::string& name) { return read_file(dir / name); }
};

TEST_F(UnitsTest, UnitsTakeArgumentsInTheOrderOfFirstUseAndExtraArgumentsAreIgnored) {
  write_file(dir / "one.dat", "ONE\r\nMORE\r\n");
  write_file(dir / "two.dat", "TWO\n");
  // Unit 4 is used first and takes list.lst, then units 1 and 2 take the next two names; the
  // unit's number plays no part. The second r 1 4 goes on from where unit 1 stood and gets MORE.
  ToolRun run = run_iotool(dir.path(), {"list.lst", "one.dat", "two.dat", "extra.dat"},
                           "w 4  HEAD;r 1 4;r 2 4;r 1 4;s");
  // Unit 1 is read twice but takes one argument; the listing is on disk when the stop is shown.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kStopMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(file("list.lst"), " HEAD\r\nONE\r\nTWO\r\nMORE\r\n");
  EXPECT_FALSE(file_exists(dir / "extra.dat"));
}

TEST_F(UnitsTest, SecondReadOfAOneRecordFileIsEndOfFileNamingTheFile) {
  write_file(dir / "in.dat", "ONLY\n");
  ToolRun run = run_iotool(dir.path(), {"list.lst", "in.dat"}, "w 4  L;r 1 4;r 1 4;w 4  NEVER");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, report("6501", "READ", "in.dat", "end of file"));
  EXPECT_EQ(file("list.lst"), " L\r\nONLY\r\n");
}

TEST_F(UnitsTest, NoArgumentsPromptForTheListingThenTheBasicFile) {
  write_file(dir / "basic.dat", "BASIC\n");
  // Without arguments the names come from standard input, one line for each unit in order of first
  // use. The blanks around basic.dat are not part of the name.
  ToolRun run = run_iotool(dir.path(), {}, "w 4  HEAD;r 1 4;s", "list.lst\n  basic.dat  \n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, prompt_for("4") + prompt_for("1") + kStopMessage);
  EXPECT_EQ(file("list.lst"), " HEAD\r\nBASIC\r\n");
}

TEST_F(UnitsTest, BlankQuotedArgumentIsUsedUpAndAnsweredAtThePrompt) {
  write_file(dir / "first.dat", "FIRST\n");
  write_file(dir / "third.dat", "THIRD\n");
  // A reply of blanks repeats the prompt; the next unit takes the third argument.
  ToolRun run = run_iotool(dir.path(), {}, "w 4  HEAD;r 1 4;r 2 4;s", "   \r\nfirst.dat\r\n",
                           {{"IOTOOL_TAIL", "list.lst \"\" third.dat"}});
  EXPECT_EQ(run.status, 0);
  // Both prompts are for unit 1: the empty argument sent it to the console, and its first reply
  // was blank. Unit 2 is not asked.
  EXPECT_EQ(run.out, prompt_for("1") + prompt_for("1") + kStopMessage);
  EXPECT_EQ(file("list.lst"), " HEAD\r\nFIRST\r\nTHIRD\r\n");
}

TEST_F(UnitsTest, PendingConsoleLineIsEndedBeforeThePrompt) {
  ToolRun run = run_iotool(dir.path(), {"con"}, "w 4  LINE;w 1  X;s", "out.dat\n");
  // A console line is written without its line end, which comes with whatever follows; otherwise
  // the prompt would run on after LINE.
  EXPECT_EQ(run.out, "LINE\r\n" + prompt_for("1") + kStopMessage);
  EXPECT_EQ(file("out.dat"), " X\r\n");
}

TEST_F(UnitsTest, UnitNumbersBeyondSixteenBitsAreFileUnits) {
  ToolRun run = run_iotool(dir.path(), {}, "w 100000  BIG;w -70000  SMALL;s", "big.dat\nsmall.dat\n");
  EXPECT_EQ(run.status, 0);
  // Cut to 16 bits, 100000 would become -31072 and -70000 would become -4464, and the prompts
  // would show those numbers.
  EXPECT_EQ(run.out, prompt_for("100000") + prompt_for("-70000") + kStopMessage);
  EXPECT_EQ(file("big.dat"), " BIG\r\n");
  EXPECT_EQ(file("small.dat"), " SMALL\r\n");
}

TEST_F(UnitsTest, FileNamesKeepTheirFirst80Characters) {
  std::string from_argument = std::string(78, 'a') + "bcdef";
  std::string from_reply = std::string(78, 'z') + "yxwvu";
  ToolRun run = run_iotool(dir.path(), {from_argument}, "w 4  A;w 1  B;s", from_reply + "\n");
  EXPECT_EQ(run.status, 0);
  // Of 83 characters the first 80 are kept: 78 times a and then bc.
  EXPECT_EQ(file(from_argument.substr(0, 80)), " A\r\n");
  EXPECT_EQ(file(from_reply.substr(0, 80)), " B\r\n");
}

TEST_F(UnitsTest, ConsoleNamesShowTheListingWithCarriageControl) {
  // First character "1" new page, " " plain line, "0" one blank line before, "+" over the line.
  const std::string shown = "\r\n\f\b \rPAGE" "\r\nLINE" "\r\n\r\nGAP" "\rOVER" "\r\n";
  // Case and extension do not matter in a device name.
  for (std::string name : {"con", "CON", "Con.lst", "user", "USER.X"}) {
    // The control character acts before its line, and the line's own end is left for the next line
    // or the stop. So LINE brings the end of PAGE, 0 gives that end and a blank line, and + gives
    // just a return to the start of the line.
    ToolRun run = run_iotool(dir.path(), {name}, "w 4 1PAGE;w 4  LINE;w 4 0GAP;w 4 +OVER;s");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.out, shown + kStopMessage) << name;
    EXPECT_FALSE(file_exists(dir / name)) << name;
  }
  // Not a device: a directory in front, or a longer name.
  for (std::string name : {"./con", "cons", "con1.lst"}) {
    ToolRun run = run_iotool(dir.path(), {name}, "w 4 1PAGE;s");
    EXPECT_EQ(run.out, kStopMessage) << name;
    EXPECT_EQ(file(name), "1PAGE\r\n") << name;
  }
}

TEST_F(UnitsTest, ConsoleLineWithNothingPendingStartsWithoutLineEnd) {
  ToolRun run = run_iotool(dir.path(), {}, "w 6 0GAP;w 0  NEXT;w 6 ;w 6  AFTER EMPTY");
  // Units 0 and 6 share the console's pending line. The first 0 finds nothing to end, so it gives
  // one line end instead of two. The empty record still counts as a line, so two line ends stand
  // before AFTER EMPTY.
  EXPECT_EQ(run.out, "\r\nGAP\r\nNEXT\r\n\r\nAFTER EMPTY\r\n");
}

TEST_F(UnitsTest, PrinterAndErrorDevicesApplyCarriageControl) {
  // PRN is standard output here and shares the console's pending line; ERR has its own.
  ToolRun run = run_iotool(dir.path(), {"list.lst", "prn", "ERR.TXT"},
                           "w 4  L;w 10  TO PRINTER;w 11 0TO ERROR;w 10  AGAIN;s");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "TO PRINTER\r\nAGAIN\r\n" + kStopMessage);
  EXPECT_EQ(run.err, "\r\nTO ERROR\r\n");
  EXPECT_FALSE(file_exists(dir / "prn"));
  // PRN and LPT1 are one device.
  ToolRun clash = run_iotool(dir.path(), {"list.lst", "prn", "lpt1"}, "w 4  L;w 10  A;w 11  B");
  EXPECT_EQ(clash.err, report("6413", "OPEN", "LPT1", "file already bound to another unit"));
}

TEST_F(UnitsTest, WritingOverALongerFileLeavesNoTrace) {
  write_file(dir / "list.lst", std::string(5000, '#'));
  ToolRun run = run_iotool(dir.path(), {"list.lst"}, "w 4  SHORT;s");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file("list.lst"), " SHORT\r\n");
}

TEST_F(UnitsTest, WriteAfterReadsCutsTheFileWhereTheReadingStopped) {
  write_file(dir / "data.dat", "ONE\nTWO\nTHREE\n");
  ToolRun run = run_iotool(dir.path(), {"list.lst", "data.dat"}, "w 4  L;r 1 4;w 1 NEW;s");
  EXPECT_EQ(run.status, 0);
  // The file is cut just after the record read, so TWO and THREE are gone. ONE keeps its own line
  // feed, while the new record ends in CR LF.
  EXPECT_EQ(file("data.dat"), "ONE\nNEW\r\n");
}

TEST_F(UnitsTest, ReadAfterWriteOnOneUnitMeetsTheEndOfTheFile) {
  ToolRun run = run_iotool(dir.path(), {"list.lst", "data.dat"}, "w 4  L;w 1 WRITTEN;r 1 4");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, report("6501", "READ", "data.dat", "end of file"));
  EXPECT_EQ(file("data.dat"), "WRITTEN\r\n");
}

TEST_F(UnitsTest, RecordsEndAtCrOrLfAndTheLastLineNeedsNoLineEnd) {
  write_file(dir / "data.dat", "AB\rIGNORED\nCD\r\n\nEF");
  ToolRun run = run_iotool(dir.path(), {"list.lst", "data.dat"}, "w 4 HEAD;r 1 4;r 1 4;r 1 4;r 1 4;r 1 4");
  EXPECT_EQ(run.status, 1);
  // A CR ends the record and the rest up to the LF is dropped, so IGNORED never appears. CR LF
  // counts as one end, the lone LF after it gives an empty record, and EF is ended by the end of
  // the file. The fifth read then fails.
  EXPECT_EQ(file("list.lst"), "HEAD\r\nAB\r\nCD\r\n\r\nEF\r\n");
  EXPECT_EQ(run.err, report("6501", "READ", "data.dat", "end of file"));
}

TEST_F(UnitsTest, MissingFileToBeReadEndsTheRunWithItsReport) {
  ToolRun run = run_iotool(dir.path(), {"list.lst", "missing.dat"}, "w 4  BEFORE;r 1 4;w 4  AFTER");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "\r\nrun-time error F6416: OPEN(missing.dat)\r\n- file not found\r\n");
  EXPECT_EQ(file("list.lst"), " BEFORE\r\n");
  // Opening a unit for a read must not create the file.
  EXPECT_FALSE(file_exists(dir / "missing.dat"));
}

TEST_F(UnitsTest, OpenRefusals) {
  ::mkdir((dir / "adir").c_str(), 0755);
  struct Case {
    std::vector<std::string> arguments;
    std::string ops;
    std::string error;
  };
  // File names are matched without regard to case, and ./sub/../in.dat is matched by its text,
  // since no directory sub exists here. USER and con.dat are both reported as CON. A device
  // refuses unformatted statements at the open, while a formatted read of the printer fails only
  // at the read.
  const Case cases[] = {
      {{"list.lst", "in.dat", "IN.DAT"}, "r 1 4;r 2 4", report("6413", "OPEN", "IN.DAT", "file already bound to another unit")},
      {{"list.lst", "in.dat", "./sub/../in.dat"}, "r 1 4;u 30 1", report("6413", "OPEN", "./sub/../in.dat", "file already bound to another unit")},
      {{"list.lst", "con", "USER"}, "w 10  A;w 11  B", report("6413", "OPEN", "CON", "file already bound to another unit")},
      {{"list.lst", "adir"}, "r 1 4", report("6414", "OPEN", "adir", "access denied")},
      {{"list.lst", "nodir/out.dat"}, "w 1  X", report("6416", "OPEN", "nodir/out.dat", "file not found")},
      {{"list.lst", "prn"}, "u 10 1", report("6202", "OPEN", "PRN", "unformatted statement on a device")},
      {{"list.lst", "prn"}, "r 10 4", report("6500", "READ", "PRN", "read failed")},
      {{"list.lst", "con.dat"}, "v 10 1", report("6202", "OPEN", "CON", "unformatted statement on a device")},
  };
  write_file(dir / "in.dat", "X\n");
  for (const Case& c : cases) {
    ToolRun run = run_iotool(dir.path(), c.arguments, "w 4  L;" + c.ops);
    EXPECT_EQ(run.status, 1) << c.arguments.back();
    EXPECT_EQ(run.err, c.error) << c.arguments.back();
  }
}

TEST_F(UnitsTest, ANameThatReachesABoundFileIsTheSameFile) {
  const std::string input = "X\r\nY\r\n";
  write_file(dir / "in.dat", input);
  ::mkdir((dir / "sub").c_str(), 0755);
  ASSERT_EQ(::symlink("in.dat", (dir / "sym.dat").c_str()), 0);
  ASSERT_EQ(::symlink("sym.dat", (dir / "sym2.dat").c_str()), 0);
  ASSERT_EQ(::symlink("../in.dat", (dir / "sub/up.dat").c_str()), 0);
  // A hard link has no target to follow, so comparing resolved paths would miss it; the file
  // itself has to be recognised.
  ASSERT_EQ(::link((dir / "in.dat").c_str(), (dir / "hard.dat").c_str()), 0);
  struct Case {
    std::vector<std::string> arguments;
    std::string ops;
    std::string clash;  // the name the report shows
  };
  const Case cases[] = {
      // A second unit on the input, formatted or unformatted: refused before anything is written.
      {{"list.lst", "in.dat", "sym.dat"}, "r 1 4;w 2  OVER", "sym.dat"},
      {{"list.lst", "in.dat", "sym2.dat"}, "r 1 4;w 2  OVER", "sym2.dat"},
      {{"list.lst", "in.dat", "sub/up.dat"}, "r 1 4;w 2  OVER", "sub/up.dat"},
      {{"list.lst", "in.dat", "hard.dat"}, "r 1 4;u 30 2", "hard.dat"},
      {{"list.lst", "sym.dat", "in.dat"}, "r 1 4;r 2 4", "in.dat"},
  };
  for (const Case& c : cases) {
    ToolRun run = run_iotool(dir.path(), c.arguments, "w 4  L;" + c.ops);
    EXPECT_EQ(run.status, 1) << c.clash;
    EXPECT_EQ(run.err, report("6413", "OPEN", c.clash, "file already bound to another unit")) << c.clash;
    EXPECT_EQ(file("in.dat"), input) << c.clash;
    EXPECT_EQ(file("list.lst"), " L\r\nX\r\n") << c.clash;
  }
  // A listing named through a link to the input ends the run as the input's own name does.
  ToolRun by_name = run_iotool(dir.path(), {"in.dat", "in.dat"}, "w 4  L;r 1 4");
  const std::string after_name = file("in.dat");
  // The first run had its listing on in.dat, so the input is put back to give the second run the
  // same start.
  write_file(dir / "in.dat", input);
  ToolRun by_link = run_iotool(dir.path(), {"sym.dat", "in.dat"}, "w 4  L;r 1 4");
  EXPECT_EQ(by_link.status, by_name.status);
  EXPECT_EQ(by_name.err, report("6413", "OPEN", "in.dat", "file already bound to another unit"));
  EXPECT_EQ(by_link.err, by_name.err);
  EXPECT_EQ(file("in.dat"), after_name);
}

TEST_F(UnitsTest, SaveOnAUnitReadBeforeReplacesTheFileWhole) {
  // An unformatted file of two records: the integers 1 2 3, then 1 2 3 4.
  const std::string two_records = std::string("\x4B", 1) + std::string("\x0C\x01\0\0\0\x02\0\0\0\x03\0\0\0\x0C", 14) +
                                  std::string("\x10\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0\x10\x82", 19);
  const std::string saved = std::string("\x4B\x08\x01\0\0\0\x02\0\0\0\x08\x82", 12);
  struct Case {
    std::string ops;
    std::string file;
  };
  // If the save cut the file where the reading stopped, as a formatted write does, the record 1 2
  // 3 would still stand before the new one. A second save adds to the first instead of replacing
  // it, so the third file holds two records.
  const Case cases[] = {
      {"v 30 3;u 30 2;s", saved},                  // the first record read, then a save
      {"v 30 3;v 30 4;u 30 2;s", saved},           // every record read
      {"v 30 3;u 30 2;u 30 2;s", std::string("\x4B\x08\x01\0\0\0\x02\0\0\0\x08", 11) + saved.substr(1)},
  };
  for (const Case& c : cases) {
    write_file(dir / "heads.dat", two_records);
    ToolRun run = run_iotool(dir.path(), {"list.lst", "heads.dat"}, "w 4  L;" + c.ops);
    EXPECT_EQ(run.status, 0) << c.ops;
    EXPECT_EQ(file("heads.dat"), c.file) << c.ops;
  }
}

TEST_F(UnitsTest, NulMayStandForAnyNumberOfUnits) {
  // NUL is bound to several units at once and takes unformatted writes, both of which PRN and CON
  // refuse.
  ToolRun run = run_iotool(dir.path(), {"list.lst", "nul", "NUL", "nul.dat", "NUL"},
                           "w 4  L;u 10 3;u 11 40;w 12  GONE;v 13 1");
  // Writes go nowhere; a read meets the end of the file.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, report("6501", "READ", "NUL", "end of file"));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(file("list.lst"), " L\r\n");
  EXPECT_FALSE(file_exists(dir / "nul.dat"));
}

TEST_F(UnitsTest, MoreThanTwentyFileUnitsEndTheRun) {
  std::vector<std::string> names(21, "NUL");
  std::string ops;
  // Units 10 to 29 make twenty, so the write to unit 30 below is one too many. Each name is NUL,
  // so the limit counts bound units, not distinct files. With 21 names given, no unit has to
  // prompt.
  for (int unit = 10; unit < 30; ++unit) ops += "w " + std::to_string(unit) + "  X;";
  ToolRun twenty = run_iotool(dir.path(), names, ops + "s");
  EXPECT_EQ(twenty.status, 0);
  ToolRun more = run_iotool(dir.path(), names, ops + "w 30  X");
  EXPECT_EQ(more.status, 1);
  EXPECT_EQ(more.err, report("6418", "OPEN", "NUL", "more than 20 file units"));
}

TEST_F(UnitsTest, UnitFiveReadsStandardInputAndTakesNoArgument) {
  write_file(dir / "basic.dat", "FROM FILE\n");
  // Units 5 and 0 read the same standard input, one going on where the other stopped. Neither uses
  // up basic.dat, which is left for unit 1.
  ToolRun run = run_iotool(dir.path(), {"list.lst", "basic.dat"}, "w 4  L;r 5 4;r 0 4;r 1 4;s",
                           "FROM CONSOLE\r\nAGAIN\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file("list.lst"), " L\r\nFROM CONSOLE\r\nAGAIN\r\nFROM FILE\r\n");
}

TEST_F(UnitsTest, ConsoleLineEndingInCtrlZIsTheEndOfTheInput) {
  // The line with Ctrl-Z is given up whole: REST is not delivered, and MORE is not reached.
  ToolRun run = run_iotool(dir.path(), {"list.lst"}, "w 4  L;r 5 4;r 5 4", "LINE\nREST\x1A\nMORE\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, report("6501", "READ", "CON", "end of file"));
  EXPECT_EQ(file("list.lst"), " L\r\nLINE\r\n");
}

TEST_F(UnitsTest, PromptMeetingTheEndOfStandardInputEndsTheRun) {
  // The blank reply repeats the prompt, and then no input is left. Without this error the prompt
  // could never be satisfied.
  ToolRun run = run_iotool(dir.path(), {}, "w 4  L", "  \n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, prompt_for("4") + prompt_for("4"));
  EXPECT_EQ(run.err, report("6501", "OPEN", "CON", "end of file"));
}

TEST_F(UnitsTest, KindRule) {
  struct Case {
    std::string ops;
    std::string error;
  };
  // The first statement on a file unit settles whether it is formatted, and a later one of the
  // other kind is refused. The console units are formatted from the start, so they fail at once,
  // with 6204 rather than the 6202 given when a named device is opened.
  const Case cases[] = {
      {"u 0 1", report("6204", "WRITE", "CON", "unformatted statement on a formatted unit")},
      {"u 6 1", report("6204", "WRITE", "CON", "unformatted statement on a formatted unit")},
      {"v 5 1", report("6204", "READ", "CON", "unformatted statement on a formatted unit")},
      {"w 1  X;u 1 2", report("6204", "WRITE", "data.dat", "unformatted statement on a formatted unit")},
      {"u 1 2;w 1  X", report("6200", "WRITE", "data.dat", "formatted statement on an unformatted unit")},
      {"u 1 2;r 1 4", report("6200", "READ", "data.dat", "formatted statement on an unformatted unit")},
  };
  for (const Case& c : cases) {
    ToolRun run = run_iotool(dir.path(), {"list.lst", "data.dat"}, "w 4  L;" + c.ops);
    EXPECT_EQ(run.status, 1) << c.ops;
    EXPECT_EQ(run.err, c.error) << c.ops;
    EXPECT_EQ(file("list.lst"), " L\r\n") << c.ops;
  }
}

TEST_F(UnitsTest, FullDiskAtTheStopIsReportedNotHidden) {
  // One short line stays in the buffer, so the device refuses nothing until the stop writes it
  // out. The stop message is shown all the same, but the status must be 1.
  ToolRun run = run_iotool(dir.path(), {"/dev/full"}, "w 4  LISTING;s");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kStopMessage);
  EXPECT_EQ(run.err, report("6422", "WRITE", "/dev/full", "disk full"));
}

TEST_F(UnitsTest, FullDiskDuringTheRunEndsItAtTheWrite) {
  std::string ops;
  // Each record is 24 bytes with its line end, 4800 in all. That is more than the buffer holds, so
  // a write fails before the stop is reached and no stop message appears.
  for (int k = 0; k < 200; ++k) ops += "w 4  A LINE OF THE LISTING;";
  ToolRun run = run_iotool(dir.path(), {"/dev/full"}, ops + "s");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, report("6422", "WRITE", "/dev/full", "disk full"));
}

TEST_F(UnitsTest, StopEndsAPendingConsoleLineFirst) {
  ToolRun run = run_iotool(dir.path(), {}, "w 6  TEXT;s");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "TEXT\r\n" + kStopMessage);
}

TEST_F(UnitsTest, AbortWritesTheListingLineAndTheMessage) {
  ToolRun run = run_iotool(dir.path(), {"list.lst", "save.dat"},
                           "w 4  FIRST;u 30 2;a 4 PACKAGE BCF1 IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The error output gets the message as it stands, without a run-time error heading; the listing
  // gets it as a record with a blank in front.
  EXPECT_EQ(run.err, "PACKAGE BCF1 IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM\r\n");
  EXPECT_EQ(file("list.lst"), " FIRST\r\n PACKAGE BCF1 IS NOT AVAILABLE IN THIS VERSION OF THE PROGRAM\r\n");
  std::string save = file("save.dat");
  // back() on an empty string is undefined, so the test ends here if nothing was saved.
  ASSERT_FALSE(save.empty());
  EXPECT_EQ(save.back(), '\x82');
}

TEST_F(UnitsTest, ArithmeticFaultsEndTheRunWithAReportAfterClosingEveryUnit) {
  struct Case {
    std::string op;
    std::string message;
  };
  const Case cases[] = {
      {"x", "floating-point division by zero"},
      {"n", "invalid floating-point operation"},
      {"o", "floating-point overflow"},
      {"i", "integer division by zero"},
  };
  for (const Case& c : cases) {
    ToolRun run = run_iotool(dir.path(), {"list.lst", "save.dat"}, "w 4  LISTING LINE;u 30 1;" + c.op + ";w 4  NEVER");
    EXPECT_EQ(run.status, 1) << c.op;
    EXPECT_EQ(run.err, "\r\nrun-time error F6700: ARITH()\r\n- " + c.message + "\r\n") << c.op;
    EXPECT_EQ(file("list.lst"), " LISTING LINE\r\n") << c.op;
    // The fault must close the units as a stop does: the file mark, one framed integer and the end
    // mark make 8 bytes. The length is explicit because the integer 1 contains zero bytes.
    EXPECT_EQ(file("save.dat"), std::string("\x4B\x04\x01\x00\x00\x00\x04\x82", 8)) << c.op;
  }
}

}  // namespace
}  // namespace kestrun
