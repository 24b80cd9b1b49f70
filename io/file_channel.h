// A file descriptor with the unit's record buffer in front of it: writes are collected and sent
// when the buffer is full or flushed; reads take the file a buffer at a time. One position serves
// both directions, so a unit that is read and then written continues where the reading stopped.
//
// Failures of the operating system are thrown as EditError with the number of the fatal report:
// F6421 a write refused, F6422 the disk full (also a write beyond the process's file-size limit),
// F6500 a read failed; a record longer than kMaxRecordLength is F6510.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kestrun {

// The longest formatted record that is read: far beyond any record a model's arrays need, and
// small enough that a file without line ends (a device that never ends its line) cannot take the
// memory of the machine before the run ends with its report.
inline constexpr std::size_t kMaxRecordLength = std::size_t{1} << 24;
inline constexpr int kRecordTooLong = 6510;

// A file as the same-file test sees it: its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool same_as(const FileIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

// The identity of the file that `path` names, links followed; not known when it does not exist.
FileIdentity identify_file(const std::string& path);

class FileChannel {
 public:
  FileChannel() = default;
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;
  ~FileChannel() { release(); }

  // Opens `path` without any translation of the bytes; returns 0 or the errno. A regular file is
  // opened for reading and writing, and for a write a missing file is created (an existing one
  // is left as it is). Anything else (a pipe, a FIFO, a terminal, a device) is opened only for the
  // use of the statement that binds it, so that a pipe read by the run has no writer in the run
  // and its end is met; a directory is refused (EISDIR).
  int open(const std::string& path, bool for_writing, std::size_t capacity);
  // Opens a device that stands for no file (the null device) for reading and writing.
  int open_device(const std::string& path, std::size_t capacity);
  bool is_open() const { return fd_ >= 0; }
  // The identity of the open file.
  const FileIdentity& identity() const { return identity_; }
  // Closes the descriptor without writing what the buffer still holds.
  void release();

  // Appends bytes; the buffer goes to the file each time it fills. Bytes that leave the buffer
  // short of full, on a channel that holds nothing read, are only copied.
  void put(const char* bytes, std::size_t count) {
    if (in_.empty() && count < out_.size() - out_used_) {
      std::memcpy(out_.data() + out_used_, bytes, count);
      out_used_ += count;
      return;
    }
    put_through(bytes, count);
  }
  void put(char byte) { put(&byte, 1); }
  // Sends what the buffer holds.
  void flush();
  // Cuts the file off at the current position (regular files only; a device has nothing to cut).
  void cut();
  // Empties the file and starts again at its beginning (regular files only).
  void cut_from_start();

  // Reads the next record: the characters up to the next CR or LF, leaving the position after
  // the next LF. A last line without a line end is a record. Returns false when the file has no
  // further character where a record should begin. A record longer than kMaxRecordLength ends
  // the reading with kRecordTooLong.
  bool read_record(std::string& record);
  // Reads up to `count` bytes into `into` (or passes over them when `into` is null); returns the
  // number of bytes there were before the end of the file.
  std::size_t read_bytes(char* into, std::size_t count);
  // The next byte, or -1 at the end of the file.
  int read_byte();

 private:
  void to_reading();
  void put_through(const char* bytes, std::size_t count);
  void to_writing();
  bool fill();  // refills the read buffer; false at the end of the file
  int take(const std::string& path, int flags, std::size_t capacity);
  void append_to_record(std::string& record, const char* bytes, std::size_t count);

  int fd_ = -1;
  bool regular_ = false;
  FileIdentity identity_;
  std::size_t capacity_ = 1024;
  std::vector<char> out_;   // the record buffer: its first out_used_ bytes are written and not yet sent
  std::size_t out_used_ = 0;
  std::vector<char> in_;    // bytes read from the file
  std::size_t in_next_ = 0; // first byte of in_ not yet taken
};

}  // namespace kestrun
