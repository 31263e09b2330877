#include "trellis/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace trellis {
namespace {

Error os_error(const std::string& what) {
  return Error{what + ": " + std::strerror(errno)};
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             mode_t mode) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Error{"cannot make " + path.parent_path().string() + ": " + error.message()};

  std::string temp = path.string() + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return os_error("cannot create a file beside " + path.string());
  auto fail = [&](const std::string& what) -> Status {
    Error failure = os_error(what);
    ::close(fd);
    ::unlink(temp.c_str());
    return failure;
  };

  if (fchmod(fd, mode) != 0) return fail("cannot set the mode of " + temp);
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write " + temp);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot flush " + temp);
  if (::close(fd) != 0) {
    Error failure = os_error("cannot close " + temp);
    ::unlink(temp.c_str());
    return failure;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Error failure = os_error("cannot replace " + path.string());
    ::unlink(temp.c_str());
    return failure;
  }
  return {};
}

}  // namespace trellis
