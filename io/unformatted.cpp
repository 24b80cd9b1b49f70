// Unformatted files: the file mark 4Bh, records framed in blocks, the end mark 82h.
//
// A record of n data bytes is a run of blocks, each its length byte L, L data bytes and L again:
// 81h blocks of 128 bytes while more than 128 bytes remain, then one block of the remaining 0 to
// 128 bytes (80h for exactly 128). The data bytes are the items' images one after another, with
// no padding: a character item as its characters, a 32-bit integer or real as 4 bytes, a 64-bit
// real as 8 bytes, all little-endian as the machine holds them.
//
// Choices of this layer:
// - Record lengths are counted in 64 bits: a record of any size is framed, 128 bytes a block.
//   An item with a count of 0 or less contributes no bytes.
// - A unit written and then read: the end mark is written at the first read, and the read starts
//   after it, at the physical end of the file, so it ends the run with F6501.
// - A file read unformatted that is empty, or that ends inside a block, ends the run with F6501;
//   an opening length byte above 82h is a wrong length byte (F6419).
#include <bit>
#include <cstring>

#include "io/unit_table.h"

namespace kestrun {

static_assert(std::endian::native == std::endian::little,
              "the images of the items are written as the machine holds them");

namespace {

constexpr unsigned char kContinued = 0x81;
constexpr std::size_t kBlockBytes = 128;

std::size_t item_bytes(const Item& item) {
  return item.count > 0 ? static_cast<std::size_t>(item.count) * item.value_size() : 0;
}

}  // namespace

void frame_write_record(FileChannel& file, std::span<const Item> items) {
  std::size_t remaining = 0;
  for (const Item& item : items) remaining += item_bytes(item);
  std::size_t index = 0;     // current item
  std::size_t offset = 0;    // bytes of it already written
  char block[kBlockBytes + 2];
  do {
    std::size_t take = remaining > kBlockBytes ? kBlockBytes : remaining;
    unsigned char length = remaining > kBlockBytes ? kContinued : static_cast<unsigned char>(take);
    block[0] = static_cast<char>(length);
    std::size_t filled = 0;
    while (filled < take) {
      const Item& item = items[index];
      std::size_t have = item_bytes(item) - offset;
      std::size_t part = take - filled < have ? take - filled : have;
      std::memcpy(block + 1 + filled, static_cast<const char*>(item.data) + offset, part);
      filled += part;
      offset += part;
      if (offset == item_bytes(item)) {
        ++index;
        offset = 0;
      }
    }
    block[1 + take] = static_cast<char>(length);
    file.put(block, take + 2);
    remaining -= take;
  } while (remaining > 0);
}

void frame_read_record(Unit& unit, std::span<const Item> items) {
  FileChannel& file = unit.file;
  if (unit.at_start) {
    int mark = file.read_byte();
    if (mark < 0) throw EditError{6501};
    if (mark != static_cast<unsigned char>(kFileMark)) throw EditError{6419};
    unit.at_start = false;
  }
  std::size_t index = 0;
  std::size_t offset = 0;
  while (index < items.size() && item_bytes(items[index]) == 0) ++index;
  for (;;) {
    int length = file.read_byte();
    if (length < 0 || length == static_cast<unsigned char>(kEndMark)) throw EditError{6501};
    if (length > static_cast<int>(kContinued)) throw EditError{6419};
    std::size_t block = length == kContinued ? kBlockBytes : static_cast<std::size_t>(length);
    // The block's bytes go to the items in order; bytes no item wants are passed over.
    while (block > 0) {
      char* into = nullptr;
      std::size_t part = block;
      if (index < items.size()) {
        std::size_t have = item_bytes(items[index]) - offset;
        if (have < part) part = have;
        into = static_cast<char*>(items[index].data) + offset;
      }
      if (file.read_bytes(into, part) != part) throw EditError{6501};
      block -= part;
      if (into) {
        offset += part;
        if (offset == item_bytes(items[index])) {
          offset = 0;
          ++index;
          while (index < items.size() && item_bytes(items[index]) == 0) ++index;
        }
      }
    }
    int closing = file.read_byte();
    if (closing < 0) throw EditError{6501};
    if (closing != length) throw EditError{6419};
    if (length != kContinued) break;
  }
  if (index < items.size()) throw EditError{6508};
}

void io_write_unformatted(std::int32_t unit, std::span<const Item> items) {
  try {
    Unit* u = resolve_unit(unit, Direction::Write, UnitKind::Unformatted);
    begin_write(*u);
    frame_write_record(u->file, items);
  } catch (const EditError& e) {
    io_fatal(e.number, Statement::Write, unit);
  }
}

void io_read_unformatted(std::int32_t unit, std::span<const Item> items) {
  try {
    Unit* u = resolve_unit(unit, Direction::Read, UnitKind::Unformatted);
    if (u->written && !u->end_mark_placed) {
      u->file.put(kEndMark);
      u->end_mark_placed = true;
    }
    frame_read_record(*u, items);
  } catch (const EditError& e) {
    io_fatal(e.number, Statement::Read, unit);
  }
}

}  // namespace kestrun
