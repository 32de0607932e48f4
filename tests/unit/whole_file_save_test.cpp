// Saving a file whole or not at all, on real files: what a save keeps of
// the file it replaces, and the failures that leave it as it was. A full
// disk is met through the window, in tests/qt/full_disk_save_test.cpp.
#include "core/whole_file_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/texts.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

using test_support::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WholeFileSave, ReplacesTheFileBehindALinkAndKeepsItsPermissions) {
  TempDir dir;
  const std::string file = dir.Write("naplo.txt", "régi\n");
  ::chmod(file.c_str(), 0640);
  fs::create_symlink("naplo.txt", dir.Path("link.txt"));
  ASSERT_EQ(SaveWholeFile(dir.Path("link.txt"), "új\n"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.txt")));
  EXPECT_EQ(dir.Read("naplo.txt"), "új\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir.Path("")), (std::vector<std::string>{"link.txt", "naplo.txt"}));
}

TEST(WholeFileSave, AFailedSaveLeavesWhatWasThereAndNothingElse) {
  TempDir dir;
  struct Case {
    std::string path;
    FailureKind kind;
    const char* said;
  };
  const std::vector<Case> cases = {
      {dir.Path("nincs/naplo.txt"), FailureKind::NotFound, texts::kFileNotFound},
      {dir.Path("mappa"), FailureKind::NotRegularFile, texts::kFileNotRegular},
      // The folder is there; the system makes no file in it, for root or
      // anyone. /proc/version is there too, and only root may try to write it.
      ::geteuid() == 0 ? Case{"/proc/version", FailureKind::NoNewFile, texts::kFileNoNewFile}
                       : Case{"/proc/version", FailureKind::ReadOnly, texts::kFileReadOnly},
      {"/proc/zmt-naplo.txt", FailureKind::NoNewFile, texts::kFileNoNewFile},
  };
  fs::create_directory(dir.Path("mappa"));
  dir.Write("mappa/benne", "marad");
  for (const Case& c : cases) {
    // A save that failed at its start does nothing else either.
    WholeFileSave save(c.path);
    EXPECT_FALSE(save.Write("új\n")) << c.path;
    const auto failure = save.Commit();
    ASSERT_TRUE(failure.has_value()) << c.path;
    EXPECT_EQ(failure->kind, c.kind) << c.path;
    EXPECT_NE(DescribeFileFailure(*failure).find(c.said), std::string::npos)
        << c.path << ": " << DescribeFileFailure(*failure);
  }
  EXPECT_EQ(Names(dir.Path("")), std::vector<std::string>{"mappa"});
  EXPECT_EQ(Names(dir.Path("mappa")), std::vector<std::string>{"benne"});
}

TEST(WholeFileSave, AFileTheUserMayNotWriteIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file; the ordinary user's run checks this";
  TempDir dir;
  const std::string file = dir.Write("naplo.txt", "régi\n");
  ::chmod(file.c_str(), 0444);
  const auto failure = SaveWholeFile(file, "új\n");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, FailureKind::ReadOnly);
  EXPECT_EQ(dir.Read("naplo.txt"), "régi\n");
  EXPECT_EQ(Names(dir.Path("")), std::vector<std::string>{"naplo.txt"});
}

TEST(WholeFileSave, ABrokenSaveIsUndoneWhenNotCommitted) {
  // A save abandoned half-way (the caller's own failure) leaves nothing.
  TempDir dir;
  dir.Write("adatok.csv", "régi\n");
  {
    WholeFileSave save(dir.Path("adatok.csv"));
    ASSERT_TRUE(save.Write("fél"));
  }
  EXPECT_EQ(dir.Read("adatok.csv"), "régi\n");
  EXPECT_EQ(Names(dir.Path("")), std::vector<std::string>{"adatok.csv"});
}

}  // namespace
}  // namespace zmt
