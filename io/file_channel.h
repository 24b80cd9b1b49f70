// A file descriptor with the unit's record buffer in front of it: writes are collected and sent
// when the buffer is full or flushed; reads take the file a buffer at a time. One position serves
// both directions, so a unit that is read and then written continues where the reading stopped.
//
// Failures of the operating system are thrown as EditError with the number of the fatal report:
// F6421 a write refused, F6422 the disk full, F6500 a read failed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestrun {

class FileChannel {
 public:
  FileChannel() = default;
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;
  ~FileChannel() { release(); }

  // Opens `path` for reading and writing, without any translation of the bytes; with `create` a
  // missing file is created (an existing one is left as it is). Returns 0 or the errno.
  int open(const std::string& path, bool create, std::size_t capacity);
  bool is_open() const { return fd_ >= 0; }
  // Closes the descriptor without writing what the buffer still holds.
  void release();

  // Appends bytes; the buffer goes to the file each time it fills.
  void put(const char* bytes, std::size_t count);
  void put(char byte) { put(&byte, 1); }
  // Sends what the buffer holds.
  void flush();
  // Cuts the file off at the current position (regular files only; a device has nothing to cut).
  void cut();

  // Reads the next record: the characters up to the next CR or LF, leaving the position after
  // the next LF. A last line without a line end is a record. Returns false when the file has no
  // further character where a record should begin.
  bool read_record(std::string& record);
  // Reads up to `count` bytes into `into` (or passes over them when `into` is null); returns the
  // number of bytes there were before the end of the file.
  std::size_t read_bytes(char* into, std::size_t count);
  // The next byte, or -1 at the end of the file.
  int read_byte();

 private:
  void to_reading();
  void to_writing();
  bool fill();  // refills the read buffer; false at the end of the file

  int fd_ = -1;
  bool regular_ = false;
  std::size_t capacity_ = 1024;
  std::vector<char> out_;   // bytes written and not yet sent
  std::vector<char> in_;    // bytes read from the file
  std::size_t in_next_ = 0; // first byte of in_ not yet taken
};

}  // namespace kestrun
