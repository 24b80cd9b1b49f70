#include "io/file_channel.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/format.h"

namespace kestrun {

int FileChannel::open(const std::string& path, bool create, std::size_t capacity) {
  release();
  int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st;
  fd_ = fd;
  regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  capacity_ = capacity;
  out_.reserve(capacity_);
  return 0;
}

void FileChannel::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
  in_.clear();
  in_next_ = 0;
}

void FileChannel::flush() {
  std::size_t sent = 0;
  while (sent < out_.size()) {
    ssize_t n = ::write(fd_, out_.data() + sent, out_.size() - sent);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      out_.clear();
      throw EditError{e == ENOSPC || e == EDQUOT || e == EFBIG ? 6422 : 6421};
    }
    sent += static_cast<std::size_t>(n);
  }
  out_.clear();
}

void FileChannel::to_writing() {
  if (in_next_ < in_.size()) {
    // Give back what was read ahead, so that writing starts where the reading stopped.
    ::lseek(fd_, -static_cast<off_t>(in_.size() - in_next_), SEEK_CUR);
  }
  in_.clear();
  in_next_ = 0;
}

void FileChannel::to_reading() {
  if (!out_.empty()) flush();
}

void FileChannel::put(const char* bytes, std::size_t count) {
  to_writing();
  while (count > 0) {
    std::size_t room = capacity_ - out_.size();
    std::size_t take = count < room ? count : room;
    out_.insert(out_.end(), bytes, bytes + take);
    bytes += take;
    count -= take;
    if (out_.size() == capacity_) flush();
  }
}

void FileChannel::cut() {
  to_writing();
  flush();
  if (!regular_) return;
  off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0 || ::ftruncate(fd_, here) != 0) throw EditError{6421};
}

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

bool FileChannel::read_record(std::string& record) {
  record.clear();
  if (in_next_ == in_.size() && !fill()) return false;
  // The record: up to the first CR or LF, looked for a block at a time (the first LF, then the
  // first CR before it).
  bool ended = false;
  for (;;) {
    const char* start = in_.data() + in_next_;
    std::size_t have = in_.size() - in_next_;
    const void* lf = std::memchr(start, '\n', have);
    std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : have;
    if (const void* cr = std::memchr(start, '\r', len)) len = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    record.append(start, len);
    in_next_ += len;
    if (len < have) {
      ended = true;
      break;
    }
    if (!fill()) break;
  }
  if (!ended) return true;  // a last line without a line end
  // The next record starts after the next LF.
  for (;;) {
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
