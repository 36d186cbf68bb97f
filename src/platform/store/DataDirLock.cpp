#include "platform/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sky {

DataDirLock::DataDirLock(const std::string& dataDir) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  const std::string file = (fs::path(dataDir) / fileName).string();
  // A link planted in the folder is not followed: the lock writes nothing, but it creates its file.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0 && errno != ELOOP) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // a read-only folder: lock what is there
  if (fd_ < 0) {
    // Nothing can be saved here anyway (the store says so); nothing to guard either.
    error_ = "cannot open '" + file + "': " + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  const int err = errno;
  ::close(fd_);
  fd_ = -1;
  elsewhere_ = err == EWOULDBLOCK;
  error_ = elsewhere_ ? "another copy of the game is using the data folder '" + dataDir + "'"
                      : "cannot lock '" + file + "': " + std::strerror(err);
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace sky
