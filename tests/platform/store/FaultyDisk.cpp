/*
 * Puts a layer between SQLite and its default file system that can act like a read-only folder or
 * a full disk. install() registers it as the default, so databases opened afterwards go through
 * it. Each opened file wraps a real one: calls are forwarded, while writes, opens, deletes and
 * shared memory first consult the two switches. The switches are shared by all files, guarded by
 * one mutex, and take effect on files that are already open.
 */
#include "FaultyDisk.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace faulty {

namespace {

std::mutex mu;
bool readOnly = false;
// A negative value means no limit, and 0 means that the disk is full.
int64_t freeBytes = -1;
// Set just before a simulated failure is returned, for SQLite to fetch through xGetLastError.
// Failures of the real file system do not change it.
int lastErrno = 0;
// Stays null until install() has run, which is also how a second install() is recognised.
sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs{};

struct File {
  // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and self()
  // casts that back.
  sqlite3_file base;
  // Allocated separately in xOpen, because the size the real file system needs is known only at
  // run time.
  sqlite3_file* inner;
  char path[1024];  // SQLite hands over raw memory: no members that need constructing
  // The length up to which space has been accounted for; writes are charged only for what goes
  // beyond it.
  sqlite3_int64 size;
};

File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

/// Takes `growth` bytes from the free space; false when they are not there.
bool take(sqlite3_int64 growth) {
  // Check and subtraction share one lock, so two writers cannot spend the same bytes. With 100
  // free, a growth of 60 leaves 40; another 60 is refused and the 40 stay.
  std::lock_guard<std::mutex> lock(mu);
  if (growth <= 0 || freeBytes < 0) return true;
  if (growth > freeBytes) return false;
  freeBytes -= growth;
  return true;
}

void giveBack(sqlite3_int64 bytes) {
  std::lock_guard<std::mutex> lock(mu);
  // Without the first test, giving back 4096 bytes would turn the -1 for no limit into a limit of
  // 4095.
  if (freeBytes >= 0 && bytes > 0) freeBytes += bytes;
}

bool isReadOnly() {
  std::lock_guard<std::mutex> lock(mu);
  return readOnly;
}

int xClose(sqlite3_file* f) {
  int rc = self(f)->inner->pMethods ? self(f)->inner->pMethods->xClose(self(f)->inner) : SQLITE_OK;
  // Frees what xOpen allocated. The File itself is SQLite's memory and is not freed here.
  sqlite3_free(self(f)->inner);
  return rc;
}
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  return self(f)->inner->pMethods->xRead(self(f)->inner, buf, amt, off);
}
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  File* p = self(f);
  if (isReadOnly()) return SQLITE_READONLY;
  const sqlite3_int64 end = off + amt;
  // Only growth costs space. In a file of 4096 bytes, writing 4096 at offset 4096 takes 4096,
  // while writing them at offset 0 gives a growth of 0 and works even on a full disk.
  if (!take(end - p->size)) {
    lastErrno = ENOSPC;
    return SQLITE_FULL;
  }
  int rc = p->inner->pMethods->xWrite(p->inner, buf, amt, off);
  if (rc == SQLITE_OK && end > p->size) p->size = end;
  return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  File* p = self(f);
  int rc = p->inner->pMethods->xTruncate(p->inner, size);
  // Space comes back only after the real file has shrunk: going from 8192 to 4096 returns 4096
  // bytes.
  if (rc == SQLITE_OK && size < p->size) {
    giveBack(p->size - size);
    p->size = size;
  }
  return rc;
}
int xSync(sqlite3_file* f, int flags) { return self(f)->inner->pMethods->xSync(self(f)->inner, flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* out) { return self(f)->inner->pMethods->xFileSize(self(f)->inner, out); }
int xLock(sqlite3_file* f, int l) { return self(f)->inner->pMethods->xLock(self(f)->inner, l); }
int xUnlock(sqlite3_file* f, int l) { return self(f)->inner->pMethods->xUnlock(self(f)->inner, l); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return self(f)->inner->pMethods->xCheckReservedLock(self(f)->inner, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return self(f)->inner->pMethods->xFileControl(self(f)->inner, op, arg);
}
int xSectorSize(sqlite3_file* f) { return self(f)->inner->pMethods->xSectorSize(self(f)->inner); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return self(f)->inner->pMethods->xDeviceCharacteristics(self(f)->inner);
}
int xShmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
  File* p = self(f);
  // Shared memory is a file beside the database: a read-only folder cannot make it, a full disk
  // cannot grow it.
  std::error_code ec;
  const std::string shm = std::string(p->path) + "-shm";
  const auto have = std::filesystem::exists(shm, ec) ? std::filesystem::file_size(shm, ec) : 0;
  // Regions count from 0, so mapping region 1 with a size of 32768 needs a file of 65536 bytes.
  const auto want = static_cast<uintmax_t>(region + 1) * static_cast<uintmax_t>(regionSize);
  if (have < want) {
    if (isReadOnly()) {
      lastErrno = EACCES;
      return SQLITE_CANTOPEN;
    }
    // Taken only after isReadOnly() has returned, since that locks the same mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> lock(mu);
    // Without extend SQLite only asks for a region that may already exist, so no space is needed.
    if (extend && freeBytes >= 0 && freeBytes < static_cast<int64_t>(want - have)) {
      lastErrno = ENOSPC;
      return SQLITE_IOERR_SHMSIZE;
    }
  }
  return p->inner->pMethods->xShmMap(p->inner, region, regionSize, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return self(f)->inner->pMethods->xShmLock(self(f)->inner, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { self(f)->inner->pMethods->xShmBarrier(self(f)->inner); }
int xShmUnmap(sqlite3_file* f, int del) { return self(f)->inner->pMethods->xShmUnmap(self(f)->inner, del); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
  *out = nullptr;  // no memory mapping: every read goes through xRead
  return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The order is fixed by SQLite's struct. Version 3 tells it that the shared memory and fetch
// entries are present.
const sqlite3_io_methods methods = {3,          xClose,     xRead,       xWrite,          xTruncate,
                                    xSync,      xFileSize,  xLock,       xUnlock,         xCheckReservedLock,
                                    xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                    xShmBarrier, xShmUnmap, xFetch,      xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* p = self(f);
  // While this is null SQLite does not call xClose after a failed open, so each failing path below
  // frees inner itself.
  p->base.pMethods = nullptr;
  p->inner = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
  std::memset(p->inner, 0, static_cast<size_t>(real->szOsFile));
  // SQLite passes a null name for temporary files.
  std::snprintf(p->path, sizeof p->path, "%s", name ? name : "");
  if (isReadOnly() && (flags & SQLITE_OPEN_READWRITE)) {
    std::error_code ec;
    // A missing file would have to be created, which a read-only folder does not allow. An
    // existing one can still be opened, but only for reading.
    if (!name || !std::filesystem::exists(name, ec)) {
      lastErrno = EACCES;
      sqlite3_free(p->inner);
      return SQLITE_CANTOPEN;
    }
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = real->xOpen(real, name, p->inner, flags, outFlags);
  if (rc != SQLITE_OK) {
    // A failed open may still leave methods set, and SQLite's rules then require a close.
    if (p->inner->pMethods) p->inner->pMethods->xClose(p->inner);
    sqlite3_free(p->inner);
    return rc;
  }
  p->size = 0;
  // Starts from the existing length, so the content already there is not charged again.
  p->inner->pMethods->xFileSize(p->inner, &p->size);
  // Set last, once the file is complete. From here on SQLite calls xClose, which releases inner.
  p->base.pMethods = &methods;
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (isReadOnly()) {
    lastErrno = EACCES;
    return SQLITE_IOERR_DELETE;
  }
  std::error_code ec;
  // Measured before deleting, as there is nothing left to measure afterwards.
  const auto size = std::filesystem::exists(name, ec) ? std::filesystem::file_size(name, ec) : 0;
  int rc = real->xDelete(real, name, syncDir);
  if (rc == SQLITE_OK) giveBack(static_cast<sqlite3_int64>(size));
  return rc;
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  int rc = real->xAccess(real, name, flags, out);
  // Only the question about write access is answered differently; whether a file exists is still
  // reported truthfully.
  if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && isReadOnly()) *out = 0;
  return rc;
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return real->xFullPathname(real, name, n, out); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return real->xRandomness(real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return real->xSleep(real, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return real->xCurrentTime(real, out); }
int xGetLastError(sqlite3_vfs*, int, char*) { return lastErrno; }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return real->xCurrentTimeInt64(real, out); }

}  // namespace

void install() {
  if (real) return;
  // Must come before the registration below. Afterwards the default would be this layer, and it
  // would forward to itself.
  real = sqlite3_vfs_find(nullptr);
  vfs.iVersion = 2;
  // SQLite allocates this many bytes for each file and passes them to xOpen.
  vfs.szOsFile = sizeof(File);
  vfs.mxPathname = real->mxPathname;
  vfs.zName = "faulty";
  vfs.xOpen = xOpen;
  vfs.xDelete = xDelete;
  vfs.xAccess = xAccess;
  vfs.xFullPathname = xFullPathname;
  vfs.xRandomness = xRandomness;
  vfs.xSleep = xSleep;
  vfs.xCurrentTime = xCurrentTime;
  vfs.xGetLastError = xGetLastError;
  vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
  // The 1 makes this the default. SQLite keeps the pointer, so vfs has static storage.
  sqlite3_vfs_register(&vfs, 1);
}

void setReadOnly(bool on) {
  std::lock_guard<std::mutex> lock(mu);
  readOnly = on;
}

void setFreeBytes(int64_t bytes) {
  std::lock_guard<std::mutex> lock(mu);
  // Replaces the remaining space and does not add to it. A negative value lifts the limit.
  freeBytes = bytes;
}

}  // namespace faulty
