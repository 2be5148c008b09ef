// The disk's folder in the module's memory, answering the C library's
// calls for files. emscripten's C library asks its host for every file
// operation (the functions below, by the names it gives them); defined
// here, they keep the programs' ordinary file code working on one folder
// of files in memory, and the module needs no file system of emscripten's.
// Files written here outlast the page only when the menu asks for it
// (MenuPlatform::PersistFiles, web/WebPlatform.cpp): fsync() succeeds and
// does nothing else.
//
// Errors are the C library's: a call returns -errno, the WASI ones errno.

#include "web/DiskFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Shared by the folder and each descriptor open on it. A file that is removed or replaced
// therefore lives on for those who have it open, and is freed with its last holder.
struct File {
  std::vector<std::uint8_t> bytes;
  mode_t mode = S_IFREG | 0644;
  ino_t inode = 0;
};

// An open descriptor: a file of the folder, or the folder itself.
struct Descriptor {
  std::shared_ptr<File> file;  // none for the folder
  int flags = 0;
  std::size_t offset = 0;      // in the file, or the entries listed so far
};

constexpr int kFirstDescriptor = 3;  // 0 to 2 are the standard streams
constexpr ino_t kFolderInode = 1;
constexpr mode_t kUmask = 022;

// Sorted names give a listing its fixed order, and std::less<> lets a string_view be looked up
// without building a string. Inodes count up from the folder's own, so the first file gets 2.
struct Folder {
  std::map<std::string, std::shared_ptr<File>, std::less<>> files;
  std::map<int, Descriptor> open;
  ino_t lastInode = kFolderInode;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The name in the folder that `path` names from the descriptor `at`: "" for
// the folder itself, nothing for a path outside it. Relative paths start in
// the folder, the one current directory there is.
std::optional<std::string> NameOf(long at, const char* path) {
  // Only an open descriptor of the folder can be a starting point; one that has a file leads
  // nowhere.
  if (at != AT_FDCWD) {
    const auto found = TheFolder().open.find(static_cast<int>(at));
    if (found == TheFolder().open.end() || found->second.file) return std::nullopt;
  }
  std::string_view rest(path);
  if (rest.starts_with("/")) {
    if (!rest.starts_with(web::kDiskFolder)) return std::nullopt;
    rest.remove_prefix(web::kDiskFolder.size());
    // What follows the folder's path must be its end or a slash; otherwise a longer name that
    // merely begins like the folder's would be taken for a path inside it.
    if (!rest.empty() && rest[0] != '/') return std::nullopt;
    while (rest.starts_with("/")) rest.remove_prefix(1);
  }
  while (rest.starts_with("./")) rest.remove_prefix(2);
  if (rest == "." || rest.empty()) return std::string();
  // There are no subfolders, so a slash still left, or a step up, is outside: "./a.txt" gives
  // "a.txt", while "a/b" and ".." give nothing.
  if (rest.find('/') != std::string_view::npos || rest == "..") return std::nullopt;
  return std::string(rest);
}

// The pointer leads into the map and stays good while others are opened, until this descriptor is
// closed. Streams 0 to 2 are never in the map and give null, so callers must test for them by
// number.
Descriptor* DescriptorOf(long fd) {
  const auto found = TheFolder().open.find(static_cast<int>(fd));
  return found == TheFolder().open.end() ? nullptr : &found->second;
}

// Hands out the lowest free number, as POSIX programs expect: with 3, 4 and 5 open and 4 then
// closed, the next is 4. The parameter is a copy, so a caller may pass an entry of the same map.
int NewDescriptor(Descriptor descriptor) {
  auto& open = TheFolder().open;
  int fd = kFirstDescriptor;
  while (open.contains(fd)) ++fd;
  open.emplace(fd, std::move(descriptor));
  return fd;
}

// A null `file` stands for the folder. Zeroing comes first so that fields not set here, the times
// among them, carry nothing over from the caller's buffer.
void Describe(const File* file, struct stat* status) {
  *status = {};
  status->st_dev = 1;
  status->st_nlink = 1;
  status->st_blksize = 4096;
  if (file == nullptr) {
    status->st_ino = kFolderInode;
    status->st_mode = S_IFDIR | 0755;
    return;
  }
  status->st_ino = file->inode;
  status->st_mode = file->mode;
  status->st_size = static_cast<off_t>(file->bytes.size());
  // Blocks of 512 bytes, rounded up: 513 bytes count as 2, an empty file as 0.
  status->st_blocks = static_cast<blkcnt_t>((file->bytes.size() + 511) / 512);
}

long StatusOf(long at, const char* path, long buffer) {
  const auto name = NameOf(at, path);
  if (!name) return -ENOENT;
  auto* status = reinterpret_cast<struct stat*>(buffer);
  if (name->empty()) {
    Describe(nullptr, status);
    return 0;
  }
  const auto found = TheFolder().files.find(*name);
  if (found == TheFolder().files.end()) return -ENOENT;
  Describe(found->second.get(), status);
  return 0;
}

long Open(long at, const char* path, long flags, mode_t mode) {
  const auto name = NameOf(at, path);
  if (!name) return -ENOENT;
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (name->empty()) {
    // The folder opens only for reading, to be listed; its descriptor has no file, which is how
    // the other calls know it.
    if (writing || (flags & O_CREAT)) return -EISDIR;
    return NewDescriptor({nullptr, static_cast<int>(flags), 0});
  }
  if (flags & O_DIRECTORY) return -ENOTDIR;
  auto& files = TheFolder().files;
  auto found = files.find(*name);
  if (found != files.end() && (flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
  if (found == files.end()) {
    if (!(flags & O_CREAT)) return -ENOENT;
    auto file = std::make_shared<File>();
    // A requested 0666 becomes 0644. The mode is kept and reported, but opening, reading and
    // writing here do not consult it.
    file->mode = S_IFREG | (mode & 0777 & ~kUmask);
    file->inode = ++TheFolder().lastInode;
    found = files.emplace(*name, std::move(file)).first;
  }
  // Empties the File in place, so others who have it open see it shrink too. Their offsets may
  // then lie past the end, which reading and writing allow for.
  if (writing && (flags & O_TRUNC)) found->second->bytes.clear();
  return NewDescriptor({found->second, static_cast<int>(flags), 0});
}

}  // namespace

namespace web {

// Puts in a new File instead of changing the old one, so a descriptor already open on that name
// keeps the old bytes. The name does not pass through NameOf(); to be found by path it must have
// the form NameOf() returns.
void PlaceFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  auto file = std::make_shared<File>();
  file->bytes.assign(bytes.begin(), bytes.end());
  file->inode = ++TheFolder().lastInode;
  TheFolder().files.insert_or_assign(std::string(name), std::move(file));
}

std::optional<std::vector<std::uint8_t>> FileContents(std::string_view name) {
  const auto found = TheFolder().files.find(name);
  if (found == TheFolder().files.end()) return std::nullopt;
  return found->second->bytes;
}

}  // namespace web

// The C library's calls, as emscripten's C library names them.
extern "C" {

long __syscall_open(long path, long flags, ...) {
  va_list rest;
  va_start(rest, flags);
  // The mode argument is passed only with O_CREAT; reading one that is not there would be
  // undefined.
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  return Open(AT_FDCWD, reinterpret_cast<const char*>(path), flags, mode);
}

long __syscall_openat(long at, long path, long flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  return Open(at, reinterpret_cast<const char*>(path), flags, mode);
}

// The folder is the only place to change to, and relative paths start there already, so success
// has nothing to record.
long __syscall_chdir(long path) {
  const auto name = NameOf(AT_FDCWD, reinterpret_cast<const char*>(path));
  return name && name->empty() ? 0 : -ENOENT;
}

long __syscall_stat64(long path, long buffer) { return StatusOf(AT_FDCWD, reinterpret_cast<const char*>(path), buffer); }
long __syscall_lstat64(long path, long buffer) { return StatusOf(AT_FDCWD, reinterpret_cast<const char*>(path), buffer); }
long __syscall_fstatat64(long at, long path, long buffer, long /*flags*/) {
  return StatusOf(at, reinterpret_cast<const char*>(path), buffer);
}

long __syscall_fstat64(long fd, long buffer) {
  auto* status = reinterpret_cast<struct stat*>(buffer);
  if (fd >= 0 && fd < kFirstDescriptor) {
    *status = {};
    status->st_mode = S_IFCHR | 0620;
    return 0;
  }
  const Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  if (descriptor == nullptr) return -EBADF;
  Describe(descriptor->file.get(), status);
  return 0;
}

// Asks only whether the path exists. The wanted mode is ignored, in line with permission bits that
// are not enforced here, and the status is thrown away.
long __syscall_access(long path, long /*mode*/) {
  struct stat status {};
  return StatusOf(AT_FDCWD, reinterpret_cast<const char*>(path), reinterpret_cast<long>(&status));
}

long __syscall_faccessat(long at, long path, long /*mode*/, long /*flags*/) {
  struct stat status {};
  return StatusOf(at, reinterpret_cast<const char*>(path), reinterpret_cast<long>(&status));
}

long __syscall_chmod(long path, long mode) {
  const auto name = NameOf(AT_FDCWD, reinterpret_cast<const char*>(path));
  if (!name || name->empty()) return name ? -EPERM : -ENOENT;
  const auto found = TheFolder().files.find(*name);
  if (found == TheFolder().files.end()) return -ENOENT;
  found->second->mode = S_IFREG | (static_cast<mode_t>(mode) & 07777);
  return 0;
}

long __syscall_fchmod(long fd, long mode) {
  Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  if (descriptor == nullptr) return -EBADF;
  if (!descriptor->file) return -EPERM;
  descriptor->file->mode = S_IFREG | (static_cast<mode_t>(mode) & 07777);
  return 0;
}

long __syscall_fcntl64(long fd, long command, ...) {
  Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  // Null is still good for numbers 0 to 2: the cases below then answer for a standard stream, with
  // O_RDWR as its flags.
  if (descriptor == nullptr && (fd < 0 || fd >= kFirstDescriptor)) return -EBADF;
  switch (command) {
    case F_GETFL:
      return descriptor ? descriptor->flags : O_RDWR;
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
      return descriptor ? NewDescriptor(*descriptor) : -EINVAL;
    case F_GETFD:
    case F_SETFD:
    case F_SETFL:
      return 0;
    default:
      return -EINVAL;
  }
}

long __syscall_ioctl(long /*fd*/, long /*request*/, ...) { return -ENOTTY; }

long __syscall_geteuid32() { return 0; }

long __syscall_poll(long /*fds*/, long count, long /*timeout*/) { return count; }

long __syscall_getdents64(long fd, long entries, long room) {
  Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  if (descriptor == nullptr) return -EBADF;
  if (descriptor->file) return -ENOTDIR;
  const auto& files = TheFolder().files;
  auto* out = reinterpret_cast<char*>(entries);
  long written = 0;
  auto next = files.begin();
  // The offset counts the entries already listed, so each call resumes where the last one stopped.
  // std::min ends the advance at the last file if some were removed in between.
  std::advance(next, static_cast<long>(std::min(descriptor->offset, files.size())));
  for (; next != files.end(); ++next) {
    const std::string& name = next->first;
    // Header, name and closing zero, rounded up to a multiple of 8 so that the next record starts
    // aligned: 25 bytes become 32, 24 stay 24.
    const std::size_t length = (offsetof(dirent, d_name) + name.size() + 1 + 7) & ~std::size_t{7};
    if (written + static_cast<long>(length) > room) break;
    auto* entry = reinterpret_cast<dirent*>(out + written);
    entry->d_ino = next->second->inode;
    entry->d_off = static_cast<off_t>(++descriptor->offset);
    entry->d_reclen = static_cast<unsigned short>(length);
    entry->d_type = DT_REG;
    std::memcpy(entry->d_name, name.c_str(), name.size() + 1);
    written += static_cast<long>(length);
  }
  // A return of 0 tells the caller that the listing is over, so a buffer too small has to be an
  // error instead.
  if (written == 0 && next != files.end()) return -EINVAL;  // no room for even one
  return written;
}

long __syscall_unlinkat(long at, long path, long flags) {
  const auto name = NameOf(at, reinterpret_cast<const char*>(path));
  if (!name) return -ENOENT;
  if (name->empty() || (flags & AT_REMOVEDIR)) return -EBUSY;
  return TheFolder().files.erase(*name) ? 0 : -ENOENT;
}

long __syscall_renameat(long fromAt, long fromPath, long toAt, long toPath) {
  const auto from = NameOf(fromAt, reinterpret_cast<const char*>(fromPath));
  const auto to = NameOf(toAt, reinterpret_cast<const char*>(toPath));
  if (!from || !to) return -ENOENT;
  if (from->empty() || to->empty()) return -EBUSY;
  auto& files = TheFolder().files;
  const auto found = files.find(*from);
  if (found == files.end()) return -ENOENT;
  if (*from == *to) return 0;
  // Keeps the file alive while its entry is erased. insert_or_assign then puts it over any file
  // already at the new name, the replacing that rename() promises.
  std::shared_ptr<File> file = found->second;
  files.erase(found);
  files.insert_or_assign(*to, std::move(file));
  return 0;
}

// The folder is there already, and -EEXIST lets code that creates its folder if missing carry on;
// no other can be made.
long __syscall_mkdir(long path, long /*mode*/) {
  const auto name = NameOf(AT_FDCWD, reinterpret_cast<const char*>(path));
  return name && name->empty() ? -EEXIST : -EPERM;
}

long __syscall_rmdir(long /*path*/) { return -EBUSY; }

long __syscall_dup(long fd) {
  Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  return descriptor ? NewDescriptor(*descriptor) : -EBADF;
}

// Closing a standard stream changes nothing and succeeds. For the rest, erasing the entry gives up
// its share of the File, and pointers to it from DescriptorOf() end here.
__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  if (fd < kFirstDescriptor) return 0;
  return TheFolder().open.erase(static_cast<int>(fd)) ? 0 : __WASI_ERRNO_BADF;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* buffers, size_t count, __wasi_size_t* read) {
  *read = 0;
  if (fd < kFirstDescriptor) return 0;  // the standard input has ended
  Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  if (descriptor == nullptr) return __WASI_ERRNO_BADF;
  if (!descriptor->file) return __WASI_ERRNO_ISDIR;
  const std::vector<std::uint8_t>& bytes = descriptor->file->bytes;
  for (size_t i = 0; i < count; ++i) {
    // A seek or a truncation can leave the offset past the end. With 10 bytes and offset 15 this
    // gives 10 - 10 = 0, end of file, where a plain subtraction would wrap round.
    const std::size_t left = bytes.size() - std::min(bytes.size(), descriptor->offset);
    const std::size_t n = std::min(left, buffers[i].buf_len);
    if (n > 0) std::memcpy(buffers[i].buf, bytes.data() + descriptor->offset, n);
    descriptor->offset += n;
    *read += static_cast<__wasi_size_t>(n);
    // A buffer left partly filled means the file has ended: 10 bytes into two buffers of 6 go as 6
    // and 4.
    if (n < buffers[i].buf_len) break;
  }
  return 0;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* buffers, size_t count, __wasi_size_t* written) {
  *written = 0;
  // Past the checks, null means a standard stream; its bytes are still counted as written, so the
  // C library sees no short write.
  Descriptor* descriptor = fd < kFirstDescriptor ? nullptr : DescriptorOf(static_cast<long>(fd));
  if (fd >= kFirstDescriptor && descriptor == nullptr) return __WASI_ERRNO_BADF;
  if (descriptor && (!descriptor->file || (descriptor->flags & O_ACCMODE) == O_RDONLY)) return __WASI_ERRNO_BADF;
  for (size_t i = 0; i < count; ++i) {
    // The standard streams have no reader on a page: what goes there is dropped.
    if (descriptor) {
      std::vector<std::uint8_t>& bytes = descriptor->file->bytes;
      if (descriptor->flags & O_APPEND) descriptor->offset = bytes.size();
      // Grows the file but never shortens it, and resize() fills a gap with zeros: 4 bytes at
      // offset 15 of a 10-byte file make it 19 long, with bytes 10 to 14 zero.
      if (bytes.size() < descriptor->offset + buffers[i].buf_len) bytes.resize(descriptor->offset + buffers[i].buf_len);
      std::memcpy(bytes.data() + descriptor->offset, buffers[i].buf, buffers[i].buf_len);
      descriptor->offset += buffers[i].buf_len;
    }
    *written += static_cast<__wasi_size_t>(buffers[i].buf_len);
  }
  return 0;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
  if (fd < kFirstDescriptor) return __WASI_ERRNO_SPIPE;
  Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  if (descriptor == nullptr) return __WASI_ERRNO_BADF;
  if (!descriptor->file) return __WASI_ERRNO_ISDIR;
  // Stays 0 for a seek from the start. From the end of a 10-byte file, -4 gives 6. Going past the
  // end is allowed and lengthens nothing until a write.
  __wasi_filedelta_t base = 0;
  if (whence == __WASI_WHENCE_CUR) base = static_cast<__wasi_filedelta_t>(descriptor->offset);
  if (whence == __WASI_WHENCE_END) base = static_cast<__wasi_filedelta_t>(descriptor->file->bytes.size());
  // Refused before the offset is touched, so a failed seek leaves the position as it was.
  if (base + offset < 0) return __WASI_ERRNO_INVAL;
  descriptor->offset = static_cast<std::size_t>(base + offset);
  *position = descriptor->offset;
  return 0;
}

__wasi_errno_t __wasi_fd_sync(__wasi_fd_t fd) {
  return fd < kFirstDescriptor || DescriptorOf(static_cast<long>(fd)) ? 0 : __WASI_ERRNO_BADF;
}

__wasi_errno_t __wasi_fd_fdstat_get(__wasi_fd_t fd, __wasi_fdstat_t* status) {
  *status = {};
  // Claims all rights; what a descriptor may write is decided by its open flags in
  // __wasi_fd_write(), not by these.
  status->fs_rights_base = ~__wasi_rights_t{0};
  status->fs_rights_inheriting = ~__wasi_rights_t{0};
  if (fd < kFirstDescriptor) {
    status->fs_filetype = __WASI_FILETYPE_CHARACTER_DEVICE;
    return 0;
  }
  const Descriptor* descriptor = DescriptorOf(static_cast<long>(fd));
  if (descriptor == nullptr) return __WASI_ERRNO_BADF;
  status->fs_filetype = descriptor->file ? __WASI_FILETYPE_REGULAR_FILE : __WASI_FILETYPE_DIRECTORY;
  return 0;
}

}  // extern "C"
