// Faults of the file system for the tests of the writers (the backup, every exporter): a
// file size limit, a small file system that fills, and write permission that even root
// lacks. Each lasts for the life of its object and is undone at its end. CTest runs every
// case in a process of its own, so a process-wide setting never reaches another case.
#pragma once

#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kestrel::testing {

// A limit on the size of any file the process writes (RLIMIT_FSIZE), with SIGXFSZ ignored
// so that a write past it fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_ = SIG_DFL;
  bool active_ = false;
};

// A tmpfs of `bytes` mounted on the folder `path` in a mount namespace of this process's
// own, so that the mount is gone when the process ends, whatever happens. Machines that
// refuse a mount (no privilege, a container) leave `mounted()` false and `why()` saying so.
class SmallFilesystem {
 public:
  SmallFilesystem(const std::string& path, std::size_t bytes) : path_(path) {
    if (unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("unshare: ") + std::strerror(errno);
      return;
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("making / private: ") + std::strerror(errno);
      return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("mount tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFilesystem() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

// Takes from the process's effective capabilities the ones that let root read and write
// past a file's or folder's mode (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER), so
// that modes hold for root as for anyone; gives them back at its end (they stay
// permitted). Without root it changes nothing: modes hold already.
class ModesHoldForRoot {
 public:
  ModesHoldForRoot() {
    if (!Get(data_)) return;
    saved_[0] = data_[0];
    saved_[1] = data_[1];
    data_[0].effective &= ~(Bit(CAP_DAC_OVERRIDE) | Bit(CAP_DAC_READ_SEARCH) | Bit(CAP_FOWNER));
    active_ = Set(data_);
  }
  ~ModesHoldForRoot() {
    if (active_) Set(saved_);
  }
  ModesHoldForRoot(const ModesHoldForRoot&) = delete;
  ModesHoldForRoot& operator=(const ModesHoldForRoot&) = delete;
  bool active() const { return active_; }

 private:
  static __u32 Bit(int capability) { return 1u << capability; }
  static bool Get(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
  }
  static bool Set(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct data_[2]{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace kestrel::testing
