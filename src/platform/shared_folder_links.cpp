#include "platform/shared_folder_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file_io.h"

namespace hexnote {
namespace {

enum class Walk {
  Forbidden,  // through a link the rule refuses
  Reached,    // to the file `reached` describes
  Unknown,    // a name that cannot be looked at: the open says why
};

// Whether `link`, met in the folder open as `folder`, may be followed.
bool mayFollow(int folder, const struct stat& link) {
  struct stat shared {};
  if (::fstat(folder, &shared) != 0) return false;
  const bool everybodys = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !everybodys || link.st_uid == ::geteuid() || link.st_uid == shared.st_uid;
}

// Goes through `path` name by name as the system would, following its links, to the file it names.
Walk walk(std::string rest, struct stat& reached) {
  int folder =
      ::open(rest.size() > 0 && rest[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Walk::Unknown;
  const auto ended = [&folder](Walk how) {
    ::close(folder);
    return how;
  };
  char target[PATH_MAX + 1];
  for (int links = 0;;) {
    std::size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) {  // the folder itself
      return ended(::fstat(folder, &reached) == 0 ? Walk::Reached : Walk::Unknown);
    }
    const std::size_t end = rest.find('/', start);
    const std::string name = rest.substr(start, end == std::string::npos ? end : end - start);
    rest.erase(0, end == std::string::npos ? rest.size() : end);
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return ended(Walk::Unknown);
    }
    if (S_ISLNK(info.st_mode)) {
      if (!mayFollow(folder, info)) return ended(Walk::Forbidden);
      const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
      if (++links > 40 || length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return ended(Walk::Unknown);
      }
      rest.insert(0, target, static_cast<std::size_t>(length));
      if (target[0] == '/') {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return ended(Walk::Unknown);
        ::close(folder);
        folder = root;
      }
      continue;
    }
    if (rest.find_first_not_of('/') == std::string::npos && !S_ISDIR(info.st_mode)) {
      reached = info;
      return ended(Walk::Reached);
    }
    const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return ended(Walk::Unknown);
    ::close(folder);
    folder = next;
  }
}

}  // namespace

int openRefusingSharedFolderLinks(const std::string& path, int flags) {
  // The walk looks, the open opens: a name changed in between (a link put where a file was) could
  // lead the open elsewhere, so the file opened must be the one the walk reached.
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat reached {};
    const Walk how = walk(path, reached);
    if (how == Walk::Forbidden) {
      errno = EACCES;
      return -1;
    }
    const int fd = openAt(AT_FDCWD, path, flags);
    if (fd < 0) return fd;
    // Opened where the walk found no way: the names changed meanwhile.
    struct stat opened {};
    if (how == Walk::Reached && ::fstat(fd, &opened) == 0 && opened.st_dev == reached.st_dev &&
        opened.st_ino == reached.st_ino) {
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;  // the path kept changing under the walk
  return -1;
}

}  // namespace hexnote
