/*
 * Moves bytes between a descriptor and two memory buffers, one for output not yet sent and one for
 * input read ahead. The two never hold pending bytes together: a put first hands unread input back
 * with a seek, and a refill first sends pending output. Record, byte and block reads share the
 * input buffer and refill it only once it is used up. Output still pending at release is dropped,
 * so flush has to come before it.
 */
#include "io/file_channel.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/format.h"

namespace kestrun {

FileIdentity identify_file(const std::string& path) {
  FileIdentity id;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.known = true;
  }
  return id;
}

int FileChannel::open(const std::string& path, bool for_writing, std::size_t capacity) {
  struct stat st;
  int flags = O_RDWR | (for_writing ? O_CREAT : 0);
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // A pipe held open for writing by its own reader never ends: what is not a regular file is
    // opened only the way the statement uses it.
    if (!S_ISREG(st.st_mode)) flags = for_writing ? O_WRONLY : O_RDONLY;
  }
  return take(path, flags, capacity);
}

int FileChannel::open_device(const std::string& path, std::size_t capacity) {
  return take(path, O_RDWR, capacity);
}

int FileChannel::take(const std::string& path, int flags, std::size_t capacity) {
  // Releasing first means that a failed open leaves the channel closed, with no old descriptor or
  // pending bytes.
  release();
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st;
  fd_ = fd;
  bool known = fstat(fd, &st) == 0;
  regular_ = known && S_ISREG(st.st_mode);
  identity_ = FileIdentity{};
  if (known) identity_ = FileIdentity{st.st_dev, st.st_ino, true};
  capacity_ = capacity;
  out_.resize(capacity_);
  out_used_ = 0;
  return 0;
}

void FileChannel::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  identity_ = FileIdentity{};
  out_used_ = 0;
  in_.clear();
  in_next_ = 0;
}

void FileChannel::flush() {
  std::size_t sent = 0;
  while (sent < out_used_) {
    ssize_t n = ::write(fd_, out_.data() + sent, out_used_ - sent);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      // Emptied before the throw so that a later flush does not send the same bytes again.
      out_used_ = 0;
      throw EditError{e == ENOSPC || e == EDQUOT || e == EFBIG ? 6422 : 6421};
    }
    sent += static_cast<std::size_t>(n);
  }
  out_used_ = 0;
}

void FileChannel::to_writing() {
  // After a read of 1024 bytes of which 100 are taken, the offset is 1024; seeking back 924 puts
  // the next write at 100.
  if (in_next_ < in_.size()) {
    // Give back what was read ahead, so that writing starts where the reading stopped.
    ::lseek(fd_, -static_cast<off_t>(in_.size() - in_next_), SEEK_CUR);
  }
  in_.clear();
  in_next_ = 0;
}

void FileChannel::to_reading() {
  if (out_used_ != 0) flush();
}

void FileChannel::put_through(const char* bytes, std::size_t count) {
  to_writing();
  if (out_.size() != capacity_) out_.resize(capacity_);
  while (count > 0) {
    std::size_t room = capacity_ - out_used_;
    std::size_t take = count < room ? count : room;
    std::memcpy(out_.data() + out_used_, bytes, take);
    out_used_ += take;
    bytes += take;
    count -= take;
    if (out_used_ == capacity_) flush();
  }
}

void FileChannel::cut() {
  to_writing();
  flush();
  if (!regular_) return;
  // The offset equals the channel's position only now, with unread input given back and pending
  // output sent.
  off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0 || ::ftruncate(fd_, here) != 0) throw EditError{6421};
}

void FileChannel::cut_from_start() {
  to_writing();
  flush();
  if (!regular_) return;
  // ftruncate leaves the offset alone; without the seek the next write would land at the old
  // offset, with zeros before it.
  if (::lseek(fd_, 0, SEEK_SET) != 0 || ::ftruncate(fd_, 0) != 0) throw EditError{6421};
}

// Overwrites the read buffer, so callers come here only when in_next_ has reached its end.
bool FileChannel::fill() {
  to_reading();
  in_.resize(capacity_);
  in_next_ = 0;
  for (;;) {
    ssize_t n = ::read(fd_, in_.data(), in_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      in_.clear();
      throw EditError{6500};
    }
    in_.resize(static_cast<std::size_t>(n));
    return n > 0;
  }
}

int FileChannel::read_byte() {
  if (in_next_ == in_.size() && !fill()) return -1;
  // Through unsigned char a byte 0xFF comes back as 255, distinct from the -1 that marks the end.
  return static_cast<unsigned char>(in_[in_next_++]);
}

std::size_t FileChannel::read_bytes(char* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (in_next_ == in_.size() && !fill()) break;
    std::size_t have = in_.size() - in_next_;
    std::size_t take = count - done < have ? count - done : have;
    if (into) std::memcpy(into + done, in_.data() + in_next_, take);
    in_next_ += take;
    done += take;
  }
  return done;
}

void FileChannel::append_to_record(std::string& record, const char* bytes, std::size_t count) {
  // Subtracting avoids overflow in the test, as record never exceeds the limit here.
  if (count > kMaxRecordLength - record.size()) {
    std::string().swap(record);
    throw EditError{kRecordTooLong};
  }
  try {
    record.append(bytes, count);
  } catch (const std::bad_alloc&) {
    // Give the memory back before the run's end reports the failure.
    std::string().swap(record);
    throw;
  }
}

bool FileChannel::read_record(std::string& record) {
  record.clear();
  if (in_next_ == in_.size() && !fill()) return false;
  // The record: up to the first CR or LF, looked for a block at a time (the first LF, then the
  // first CR before it).
  bool ended = false;
  for (;;) {
    const char* start = in_.data() + in_next_;
    std::size_t have = in_.size() - in_next_;
    // For AB, CR, CD, LF, EF the LF is at 5 and the CR at 2, so the record is AB; the second loop
    // then drops CD and stops at E.
    const void* lf = std::memchr(start, '\n', have);
    std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : have;
    if (const void* cr = std::memchr(start, '\r', len)) len = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    append_to_record(record, start, len);
    in_next_ += len;
    // Equality means this block has no line end, so the record goes on into the next one.
    if (len < have) {
      ended = true;
      break;
    }
    if (!fill()) break;
  }
  if (!ended) return true;  // a last line without a line end
  // The next record starts after the next LF.
  for (;;) {
    // in_next_ still stands on the CR or LF itself; after a CR the LF may lie in a later block.
    const char* start = in_.data() + in_next_;
    std::size_t have = in_.size() - in_next_;
    const void* lf = std::memchr(start, '\n', have);
    if (lf) {
      in_next_ += static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1;
      return true;
    }
    in_next_ = in_.size();
    if (!fill()) return true;
  }
}

}  // namespace kestrun
