/*
 * Creates a uniquely named folder per instance; the helpers resolve names against it, and the
 * destructor deletes it.
 */
#pragma once
// A temporary folder removed with everything in it at the end of a test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zmt::test_support {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zmt-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // A test may have left the folder read-only, which would block deletion; the error code keeps
    // the destructor from throwing.
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the semicolon, so the content is flushed before the path is
    // returned.
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream out;
    // A missing file yields an empty string, just like an empty one.
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::filesystem::path root_;
};

}  // namespace zmt::test_support
