// The history on a disk that fills up and in a folder mounted read-only: a
// small tmpfs of the test's own (support/with_small_tmpfs.sh). What could
// not be stored is said and absent; what was stored stays whole.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "history/history_reader.h"
#include "history/sqlite_store.h"
#include "history/verdicts.h"

namespace zmt::history {
namespace {

using test_support::SampleVerdict;

// Empty when the variable is unset, and both tests then skip: they need a small disk of their own
// to fill up and to mount over.
std::string Place() {
  const char* place = std::getenv("ZMT_SMALL_TMPFS");
  return place ? place : "";
}

// Counts through a reader opened just for this call, so the answer comes from the database file
// and not from the store under test. std::get throws if the reader reports an error, so an
// unreadable history fails the test instead of passing for 0 runs.
std::size_t RunsOf(const std::string& path, const std::string& identifier) {
  auto reader = std::get<std::unique_ptr<HistoryReader>>(HistoryReader::Open(path));
  return std::get<std::vector<StoredRun>>(reader->RunsOf(identifier)).size();
}

std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  std::string result = sqlite3_step(check) == SQLITE_ROW
                           ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                           : "no answer";
  // The column's text belongs to the statement, so it had to be copied into result before this
  // call.
  sqlite3_finalize(check);
  sqlite3_close(db);
  return result;
}

TEST(HistoryOnASmallDisk, AFullDiskIsSaidAndTheRunsBeforeStayWhole) {
  if (Place().empty()) GTEST_SKIP() << "needs support/with_small_tmpfs.sh";
  const std::string path = Place() + "/history.sqlite3";
  {
    auto store = std::get<std::unique_ptr<SqliteStore>>(SqliteStore::Open(path));
    ASSERT_EQ(store->Store(SampleVerdict("előtte", 1, 10)), std::nullopt);
    // Whatever room is left goes to a file of its own.
    const std::string filler = Place() + "/filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'x');
      // Ends at the first write that fails. The inner scope then closes the file, so the disk is
      // already full when the next run is stored.
      while (out.write(block.data(), block.size())) {
      }
    }
    const auto full = store->Store(SampleVerdict("közben", 2, 2000));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->problem, HistoryProblem::Full) << full->text;
    EXPECT_NE(full->text.find("betelt a lemez"), std::string::npos);
    // The store stays open while room comes back, so the later Store shows that the same
    // connection still works after a failed write.
    std::filesystem::remove(filler);
    EXPECT_EQ(RunsOf(path, "közben"), 0u);
    // Room again: the next run goes in.
    EXPECT_EQ(store->Store(SampleVerdict("utána", 3, 10)), std::nullopt);
  }
  EXPECT_EQ(IntegrityOf(path), "ok");
  EXPECT_EQ(RunsOf(path, "előtte"), 1u);
  EXPECT_EQ(RunsOf(path, "utána"), 1u);
}

TEST(HistoryOnASmallDisk, AFolderMountedReadOnlyIsSaid) {
  if (Place().empty()) GTEST_SKIP() << "needs support/with_small_tmpfs.sh";
  const std::string writable = Place() + "/rw", readOnly = Place() + "/ro";
  std::filesystem::create_directory(writable);
  std::filesystem::create_directory(readOnly);
  ASSERT_EQ(std::get<std::unique_ptr<SqliteStore>>(SqliteStore::Open(writable + "/h.sqlite3"))
                ->Store(SampleVerdict("1", 1)),
            std::nullopt);
  // The same folder again, read-only: what root meets on a read-only disk.
  ASSERT_EQ(::mount(writable.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr), 0);
  // Linux ignores the read-only flag on the call that makes a bind mount, hence this second call.
  // With MS_BIND it changes this mount alone, so /rw stays writable.
  ASSERT_EQ(::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
            0);
  for (const std::string& path : {readOnly + "/h.sqlite3", readOnly + "/new.sqlite3"}) {
    auto opened = SqliteStore::Open(path, 200);
    std::optional<HistoryError> error;
    // The refusal may come from opening or only from the first write; either one counts.
    if (auto* refused = std::get_if<HistoryError>(&opened)) {
      error = *refused;
    } else {
      error = std::get<std::unique_ptr<SqliteStore>>(opened)->Store(SampleVerdict("2", 2));
    }
    ASSERT_TRUE(error.has_value()) << path;
    EXPECT_EQ(error->problem, HistoryProblem::ReadOnly) << error->text;
    EXPECT_NE(error->text.find("nem írható"), std::string::npos);
  }
  ::umount(readOnly.c_str());
  EXPECT_EQ(RunsOf(writable + "/h.sqlite3", "2"), 0u);
  EXPECT_FALSE(std::filesystem::exists(writable + "/new.sqlite3"));
}

}  // namespace
}  // namespace zmt::history
