// ScratchDir: a new empty folder under the system's temporary folder, removed with
// everything in it when the object goes. Tests that write files keep one as a member.
#pragma once

#include <filesystem>
#include <string>

namespace kestrel::testing {

class ScratchDir {
 public:
  // Makes "<temp>/<stem>-XXXXXX"; throws std::runtime_error when the folder cannot be made.
  explicit ScratchDir(const std::string& stem);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kestrel::testing
