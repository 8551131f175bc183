// Counts the disk syncs SQLite asks for. While a SyncCounter is alive it is
// SQLite's default file system: every call goes on to the real one, and
// each sync of a file (database, log, journal; a sync of the folder made
// along with it included) counts once. Connections opened before it keep the file system they had.
// Not thread-safe: one at a time, on the test's thread.
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace testsupport {

class SyncCounter {
 public:
  SyncCounter() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "sync-counter";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &SyncCounter::open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncCounter() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  SyncCounter(const SyncCounter&) = delete;
  SyncCounter& operator=(const SyncCounter&) = delete;

  int syncs() const { return syncs_; }
  void reset() { syncs_ = 0; }

 private:
  // Our file wraps the real one, which lives right after it in the block
  // SQLite hands out (szOsFile above).
  struct File {
    sqlite3_file base;
    SyncCounter* owner;
    sqlite3_io_methods methods;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<SyncCounter*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    std::memset(f, 0, sizeof(File));
    const int rc = self->real_->xOpen(self->real_, name, f->real(), flags, outFlags);
    if (rc != SQLITE_OK || !f->real()->pMethods) {
      f->base.pMethods = nullptr;
      return rc;
    }
    f->owner = self;
    f->methods = *f->real()->pMethods;
    f->methods.xClose = [](sqlite3_file* p) {
      auto* w = reinterpret_cast<File*>(p);
      return w->real()->pMethods->xClose(w->real());
    };
    f->methods.xSync = [](sqlite3_file* p, int syncFlags) {
      auto* w = reinterpret_cast<File*>(p);
      ++w->owner->syncs_;
      return w->real()->pMethods->xSync(w->real(), syncFlags);
    };
    forward(f->methods);
    f->base.pMethods = &f->methods;
    return rc;
  }

  // Every other method goes straight to the real file.
  static void forward(sqlite3_io_methods& m) {
    m.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) { return r(p)->pMethods->xRead(r(p), b, n, o); };
    m.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) { return r(p)->pMethods->xWrite(r(p), b, n, o); };
    m.xTruncate = [](sqlite3_file* p, sqlite3_int64 s) { return r(p)->pMethods->xTruncate(r(p), s); };
    m.xFileSize = [](sqlite3_file* p, sqlite3_int64* s) { return r(p)->pMethods->xFileSize(r(p), s); };
    m.xLock = [](sqlite3_file* p, int l) { return r(p)->pMethods->xLock(r(p), l); };
    m.xUnlock = [](sqlite3_file* p, int l) { return r(p)->pMethods->xUnlock(r(p), l); };
    m.xCheckReservedLock = [](sqlite3_file* p, int* o) { return r(p)->pMethods->xCheckReservedLock(r(p), o); };
    m.xFileControl = [](sqlite3_file* p, int op, void* a) { return r(p)->pMethods->xFileControl(r(p), op, a); };
    m.xSectorSize = [](sqlite3_file* p) { return r(p)->pMethods->xSectorSize(r(p)); };
    m.xDeviceCharacteristics = [](sqlite3_file* p) { return r(p)->pMethods->xDeviceCharacteristics(r(p)); };
    if (m.iVersion >= 2) {
      m.xShmMap = [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) { return r(p)->pMethods->xShmMap(r(p), pg, sz, ext, out); };
      m.xShmLock = [](sqlite3_file* p, int o, int n, int fl) { return r(p)->pMethods->xShmLock(r(p), o, n, fl); };
      m.xShmBarrier = [](sqlite3_file* p) { r(p)->pMethods->xShmBarrier(r(p)); };
      m.xShmUnmap = [](sqlite3_file* p, int del) { return r(p)->pMethods->xShmUnmap(r(p), del); };
    }
    if (m.iVersion >= 3) {
      m.xFetch = [](sqlite3_file* p, sqlite3_int64 o, int n, void** out) { return r(p)->pMethods->xFetch(r(p), o, n, out); };
      m.xUnfetch = [](sqlite3_file* p, sqlite3_int64 o, void* ptr) { return r(p)->pMethods->xUnfetch(r(p), o, ptr); };
    }
  }
  static sqlite3_file* r(sqlite3_file* p) { return reinterpret_cast<File*>(p)->real(); }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  int syncs_ = 0;
};

}  // namespace testsupport
