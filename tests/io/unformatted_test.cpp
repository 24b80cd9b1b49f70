// Framing of unformatted files: exact bytes of records, saved layers and budget records, and the
// reading rules.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace kestrun {
namespace {

using namespace test_support;

// Gives a value's bytes as they lie in memory, so the expected files follow the byte order of the
// machine running the test. T must be trivially copyable.
template <typename T>
std::string image(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// One record of `data` framed as the blocks whose length bytes are listed.
std::string framed(const std::string& data, const std::vector<unsigned char>& lengths) {
  std::string out;
  std::size_t at = 0;
  for (unsigned char length : lengths) {
    // A block opened by 0x81 holds 128 bytes and says that the record goes on; a smaller byte is
    // the block's own length and ends the record. That is why a last block of exactly 128 bytes is
    // 0x80, and 256 bytes are listed as 0x81, 0x80.
    std::size_t n = length == 0x81 ? 128 : length;
    out += static_cast<char>(length);
    out += data.substr(at, n);
    out += static_cast<char>(length);
    at += n;
  }
  // substr stops at the end of the data, so a list of lengths that claims too many bytes could
  // pass unnoticed but for this check. A list that covers too few fails here as well.
  EXPECT_EQ(at, data.size());
  return out;
}

// The end mark stands where the next record's opening length would be, so 0x82 can never be a
// block length.
const std::string kFileMark = "\x4B";
const std::string kEndMark = "\x82";

class UnformattedTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string path(const std::string& name) { return dir / name; }
};

// 74 is 1 for the file mark, 44 + 2 for the header record, 24 + 2 for six reals and 1 for the end
// mark. The header's 44 bytes (0x2C) are four numbers, a 16-character label and three grid
// numbers.
TEST_F(UnformattedTest, SavedLayerOfThreeByTwoAloneInItsFileIs74Bytes) {
  std::int32_t step = 3, period = 2, ncols = 3, nrows = 2, layer = 1;
  float period_time = 12.5f, sim_time = 112.5f;
  const char label[] = "            HEAD";
  float heads[6] = {1.0f, -2.5f, 3.25f, 1.0e30f, 888.88f, 0.0f};
  InProcessRun run({path("heads.sav")});
  int status = run.run([&] {
    io_write_unformatted(30, {item(step), item(period), item(period_time), item(sim_time), chars(label, 16),
                              item(ncols), item(nrows), item(layer)});
    io_write_unformatted(30, {real32_run(heads, ncols * nrows)});
    io_stop();
  });
  EXPECT_EQ(status, 0);
  std::string header = image(step) + image(period) + image(period_time) + image(sim_time) + label +
                       image(ncols) + image(nrows) + image(layer);
  std::string data(reinterpret_cast<const char*>(heads), sizeof heads);
  std::string expected = kFileMark + "\x2C" + header + "\x2C" + "\x18" + data + "\x18" + kEndMark;
  EXPECT_EQ(expected.size(), 74u);
  EXPECT_EQ(read_file(path("heads.sav")), expected);
}

TEST_F(UnformattedTest, RecordLengthsAndTheirBlocks) {
  struct Case {
    std::size_t bytes;
    std::vector<unsigned char> lengths;
  };
  const Case cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {36, {0x24}},
      {127, {0x7F}},
      {128, {0x80}},              // 32 values
      {129, {0x81, 0x01}},
      {132, {0x81, 0x04}},        // 33 values
      {256, {0x81, 0x80}},
      {257, {0x81, 0x81, 0x01}},
      {400, {0x81, 0x81, 0x81, 0x10}},
  };
  for (const Case& c : cases) {
    std::string data;
    // 7 * 128 leaves 128 modulo 256, so bytes 128 apart differ and a block repeated in place of
    // the next one shows up.
    for (std::size_t k = 0; k < c.bytes; ++k) data += static_cast<char>(k * 7 + 1);
    std::string name = path("r" + std::to_string(c.bytes));
    InProcessRun run({name});
    run.run([&] {
      io_write_unformatted(20, {chars(data.data(), static_cast<std::int32_t>(data.size()))});
      io_close_all();
    });
    EXPECT_EQ(read_file(name), kFileMark + framed(data, c.lengths) + kEndMark) << c.bytes;
  }
}

TEST_F(UnformattedTest, ItemsAreImagedOneAfterAnotherWithoutPadding) {
  std::int32_t i = -2;
  double d = 0.1;
  float r = -0.0f;
  InProcessRun run({path("mixed.dat")});
  run.run([&] {
    // The lengths are 3 + 4 + 8 + 4 + 2 = 21, or 0x15. The integer starts at offset 3, where a
    // struct would normally have a padding byte first. The last item is two elements of one
    // character each.
    io_write_unformatted(7, {chars("abc", 3), item(i), item(d), item(r), chars("XY", 1, 2)});
    io_close_all();
  });
  // The image of -0.0f begins with zero bytes, so its string needs an explicit length; a plain
  // literal would end at the first of them.
  std::string data = std::string("abc") + "\xFE\xFF\xFF\xFF" + image(d) + std::string("\0\0\0\x80", 4) + "XY";
  EXPECT_EQ(read_file(path("mixed.dat")), kFileMark + framed(data, {0x15}) + kEndMark);
}

TEST_F(UnformattedTest, BudgetRecordOfATenByTenGrid) {
  std::int32_t step = 1, period = 1, ncols = 10, nrows = 10, nlayers = 1;
  const char label[] = "   CONSTANT HEAD";
  std::vector<float> flows(100);
  for (int k = 0; k < 100; ++k) flows[k] = static_cast<float>(k) - 49.5f;
  InProcessRun run({path("cbc.dat")});
  run.run([&] {
    // Four elements of four characters must give the same 16 bytes as one string. The header is
    // then 8 + 16 + 12 = 36 bytes, 0x24.
    io_write_unformatted(50, {item(step), item(period), chars(label, 4, 4), item(ncols), item(nrows), item(nlayers)});
    io_write_unformatted(50, {real32_run(flows.data(), 100)});
    io_stop();
  });
  std::string header = image(step) + image(period) + label + image(ncols) + image(nrows) + image(nlayers);
  std::string data(reinterpret_cast<const char*>(flows.data()), 400);
  EXPECT_EQ(read_file(path("cbc.dat")),
            kFileMark + framed(header, {0x24}) + framed(data, {0x81, 0x81, 0x81, 0x10}) + kEndMark);
}

TEST_F(UnformattedTest, TwoSaversOnOneUnitShareOneFileMarkAndOneEndMark) {
  std::int32_t a[2] = {1, 2}, b[3] = {3, 4, 5};
  InProcessRun run({path("list.lst"), path("save.dat")});
  run.run([&] {
    io_write_formatted(4, FMT("(A)"), {chars("LISTING", 7)});
    // Listing lines come between the saves, so the save unit must stay open and keep its place;
    // closing it after each statement would leave marks between the records.
    io_write_unformatted(40, {int32_run(a, 2)});
    io_write_formatted(4, FMT("(A)"), {chars("MORE", 4)});
    io_write_unformatted(40, {int32_run(b, 3)});
    io_write_unformatted(40, {int32_run(a, 2)});
    io_stop();
  });
  std::string ra(reinterpret_cast<const char*>(a), 8), rb(reinterpret_cast<const char*>(b), 12);
  EXPECT_EQ(read_file(path("save.dat")),
            kFileMark + framed(ra, {8}) + framed(rb, {12}) + framed(ra, {8}) + kEndMark);
}

TEST_F(UnformattedTest, FatalErrorStillClosesTheSaveFileWithItsEndMark) {
  std::int32_t v = 7;
  InProcessRun run({path("save.dat"), path("missing.dat")});
  int status = run.run([&] {
    io_write_unformatted(40, {item(v)});
    char line[10];
    // Unit 1 takes the second argument, which names no existing file, so this read ends the run
    // while the save unit is still open.
    io_read_formatted(1, FMT("(A10)"), {chars(line, 10)});
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(path("save.dat")), kFileMark + framed(image(v), {4}) + kEndMark);
  EXPECT_EQ(run.err(), report("6416", "OPEN", path("missing.dat"), "file not found"));
}

// A file of two saved layers of 33 values (one record of 132 bytes each after its header).
class ReadBackTest : public UnformattedTest {
 protected:
  void SetUp() override {
    for (int k = 0; k < 33; ++k) {
      std::uint32_t bits = 0x7FC00001u + 0x01010101u * k;  // quiet NaNs with payloads among them
      if (k % 3 == 0) bits = 0x80000000u + k;               // negative denormals
      if (k % 3 == 1) bits = 0x3F800000u + k;
      std::memcpy(&first[k], &bits, 4);
      second[k] = static_cast<float>(k) * 0.1f;
    }
    InProcessRun run({path("heads.sav")});
    // Eleven 4-byte integers take the 44 bytes of a layer header: zeros fill the places of the
    // times and the label, then come 11 columns, 3 rows and the layer number.
    std::int32_t header[11] = {1, 1, 0, 0, 0, 0, 0, 0, 11, 3, 1};
    run.run([&] {
      io_write_unformatted(30, {int32_run(header, 11)});
      io_write_unformatted(30, {real32_run(first, 33)});
      header[10] = 2;
      io_write_unformatted(30, {int32_run(header, 11)});
      io_write_unformatted(30, {real32_run(second, 33)});
      io_stop();
    });
  }
  float first[33];
  float second[33];
};

TEST_F(ReadBackTest, LayersComeBackBitForBitAndFewerValuesPassOverTheRest) {
  float got[33];
  float few[5];
  InProcessRun run({path("heads.sav")});
  int status = run.run([&] {
    // A read with no items passes over one whole record, here the header.
    io_read_unformatted(1, {});
    io_read_unformatted(1, {real32_run(got, 33)});
    io_read_unformatted(1, {});
    io_read_unformatted(1, {real32_run(few, 5)});
    io_close_all();
  });
  // The body returned without a stop or an error, which the run reports as -1.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(std::memcmp(got, first, sizeof got), 0);
  EXPECT_EQ(std::memcmp(few, second, sizeof few), 0);
  // Reading leaves the file as it was: no end mark is added to a unit only read.
  EXPECT_EQ(read_file(path("heads.sav")).size(), 1u + 2 * (46 + 136) + 1);
}

TEST_F(ReadBackTest, ReadingFailures) {
  struct Case {
    const char* what;
    int reads_of_header_and_layer;  // record pairs read whole before the failing read
    int values;                     // values asked for by the failing read (-1: a skip)
    std::string error;
  };
  const Case cases[] = {
      {"more values than the record holds", 0, 34, report("6508", "READ", "", "record too short for the items read")},
      {"past the end mark", 2, -1, report("6501", "READ", "", "end of file")},
  };
  for (const Case& c : cases) {
    float got[34];
    InProcessRun run({path("heads.sav")});
    int status = run.run([&] {
      for (int k = 0; k < c.reads_of_header_and_layer; ++k) {
        io_read_unformatted(1, {});
        io_read_unformatted(1, {});
      }
      // In the first case this skips the header, and the next read asks for 34 of 33 values. In
      // the second both layers are already behind, so this read itself meets the end mark and the
      // one below is not reached.
      io_read_unformatted(1, {});
      if (c.values >= 0) io_read_unformatted(1, {real32_run(got, c.values)});
      else io_read_unformatted(1, {});
    });
    EXPECT_EQ(status, 1) << c.what;
    std::string expected = c.error;
    expected.replace(expected.find("()"), 2, "(" + path("heads.sav") + ")");
    EXPECT_EQ(run.err(), expected) << c.what;
  }
}

TEST_F(UnformattedTest, DamagedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    int number;
  };
  const std::string four = "\x01\x02\x03\x04";
  // 6419 marks bytes that break the framing, 6501 a file that stops where more was due. In the
  // last case the item needs just 4 bytes of a 128-byte block, yet the run fails: the reader goes
  // on to the record's last block, and 0x81 promised another.
  const Case cases[] = {
      {"no file mark", "\x4C\x04" + four + "\x04\x82", 6419},
      {"closing length differs", kFileMark + "\x04" + four + "\x05\x82", 6419},
      {"opening length above the end mark", kFileMark + "\x90" + four + "\x90\x82", 6419},
      {"end mark where a record begins", kFileMark + kEndMark, 6501},
      {"physical end where a record begins", kFileMark, 6501},
      {"empty file", "", 6501},
      {"physical end inside a block", kFileMark + "\x04\x01\x02", 6501},
      {"end mark in place of a continuation block", kFileMark + "\x81" + std::string(128, 'x') + "\x81\x82", 6501},
  };
  for (const Case& c : cases) {
    write_file(path("bad.dat"), c.bytes);
    std::int32_t v;
    InProcessRun run({path("bad.dat")});
    int status = run.run([&] { io_read_unformatted(9, {item(v)}); });
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(run.err().substr(0, 22), "\r\nrun-time error F" + std::to_string(c.number)) << c.what;
  }
}

TEST_F(UnformattedTest, ReadAfterWriteOnOneUnitPlacesTheEndMarkOnceAndMeetsTheEnd) {
  std::int32_t v = 5;
  InProcessRun run({path("scratch.dat")});
  int status = run.run([&] {
    io_write_unformatted(8, {item(v)});
    // After a write the unit stands at the end of the file, so the read finds no record. Closing
    // the unit afterwards must not add a second end mark.
    io_read_unformatted(8, {item(v)});
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.err(), report("6501", "READ", path("scratch.dat"), "end of file"));
  EXPECT_EQ(read_file(path("scratch.dat")), kFileMark + framed(image(v), {4}) + kEndMark);
}

}  // namespace
}  // namespace kestrun
