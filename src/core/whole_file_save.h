#pragma once
// A file saved whole or not at all, as the window's saves need it (the log,
// the graph's picture and data): the bytes go to a new file beside the
// target, every write, the flush to the disk and the close are checked, and
// only then does a rename put the new file in the target's place. Whatever
// fails (a full disk above all, where a write fails but a close may not),
// the file that was there keeps its bytes and the new one is removed.
//
// Links are followed: the link stays, the file it names is replaced. A file
// that was there keeps its permissions; a new one gets 0666 less the umask.
// A folder the user may not write into refuses the save, even for a file in
// it the user may write: a rewrite in place could leave it torn.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace zmt {

class WholeFileSave {
 public:
  // Makes the new file at once; a failure waits for Commit.
  explicit WholeFileSave(const std::string& path);
  // Removes the new file unless it was committed.
  ~WholeFileSave();
  WholeFileSave(const WholeFileSave&) = delete;
  WholeFileSave& operator=(const WholeFileSave&) = delete;

  // Adds bytes; false once anything has failed (later writes do nothing).
  bool Write(std::string_view bytes);
  // Puts the new file in place, or says why it could not: then the target
  // is as it was and the new file is gone.
  std::optional<Failure> Commit();

 private:
  void Open(const std::string& path);
  void Fail(Failure why);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  std::optional<Failure> failure_;
};

// The whole of `content` saved at `path` as above.
std::optional<Failure> SaveWholeFile(const std::string& path, std::string_view content);

// The file a path names after every link on the way, so that a save keeps
// the links; a link to a missing file names the file to create. Empty, with
// the errno in `error`, when a link cannot be read or they loop.
std::string FileBehindLinks(const std::string& path, int& error);

// The process's umask, which a new file's permissions leave out.
mode_t CurrentUmask();

}  // namespace zmt
