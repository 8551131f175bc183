// Makes file permissions bind the calling thread even when the tests run as
// root (as CI does): root passes every mode check through two capabilities,
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH. While a FilePermissionsBind is
// alive they are lowered from the calling thread's effective set (Linux
// keeps capabilities per thread), and put back when it goes. For a plain
// user it changes nothing. Only the calling thread is affected; code under
// test must do its file work on that thread.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class FilePermissionsBind {
 public:
  FilePermissionsBind() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;  // this thread
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~FilePermissionsBind() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  FilePermissionsBind(const FilePermissionsBind&) = delete;

  // True when `folder` can take a new file now (access() is no test: for
  // root it checks with every capability back on).
  static bool canCreateIn(const std::string& folder) {
    const std::string probe = folder + "/.permission-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  // True when `file` can be opened for writing now.
  static bool canWrite(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace testsupport
