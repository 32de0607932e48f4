// The session record's file against a real FIFO whose reader stops reading
// and a real file that reaches the record's size limit: the writer is never
// held, the record stops once with its reason and a last line, and every
// line the reader gets is whole.
#include "session/session_record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "core/texts.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

using test_support::TempDir;

struct Told {
  std::vector<Failure> failures;
  SessionRecordFile::FailureHandler Handler() {
    return [this](const Failure& why) { failures.push_back(why); };
  }
};

std::string Line(int i) { return "line " + std::to_string(i) + " " + std::string(90, 'x'); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line as written, in order from the first, then the last line.
void ExpectWholeLinesThenTheLast(const std::string& text, const std::string& last) {
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n');
  const auto lines = Lines(text);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], Line(int(i))) << i;
  EXPECT_EQ(lines.back(), last);
}

TEST(SessionRecordFile, AReaderThatStopsReadingNeverHoldsTheWriterAndTheRecordSaysSoOnce) {
  TempDir dir;
  const std::string fifo = dir.Path("record.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Told told;
  SessionRecordFile::Limits limits;
  limits.waitingBytes = 64 * 1024;
  SessionRecordFile file(fifo, told.Handler(), limits);
  file.SetLastLine([](const std::string& why) { return "last: " + why; });
  int waitingCalls = 0;
  file.SetOnWaiting([&] { ++waitingCalls; });

  // Far more than the pipe and the wait hold: each line returns at once.
  int appended = 0;
  for (; appended < 20000 && !file.Failed(); ++appended) file.Append(Line(appended));
  ASSERT_TRUE(file.Failed());
  EXPECT_LT(appended, 20000);
  ASSERT_EQ(told.failures.size(), 1u);
  EXPECT_EQ(told.failures[0].kind, FailureKind::ReaderBehind);
  EXPECT_NE(DescribeRecordFailure(fifo, told.failures[0]).find(texts::kRecordReaderBehind),
            std::string::npos);
  EXPECT_EQ(waitingCalls, 1);
  EXPECT_LE(file.Waiting(), limits.waitingBytes + 200);
  for (int i = 0; i < 100; ++i) file.Append("nothing more");

  // The reader comes back: it gets every line whole, then the last one.
  std::string got;
  char buffer[65536];
  for (;;) {
    const bool waits = file.Flush();
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    if (!waits && n <= 0) break;
  }
  ::close(reader);
  ExpectWholeLinesThenTheLast(got, std::string("last: ") +
                                       "a rögzítés olvasója lemaradt (1 MiB "
                                       "várt rá), a rögzítés itt leállt");
  EXPECT_EQ(Lines(got).size(), static_cast<std::size_t>(appended));
}

TEST(SessionRecordFile, ARecordStopsOnceAtItsSizeLimitWithALastLine) {
  TempDir dir;
  Told told;
  SessionRecordFile::Limits limits;
  limits.sessionBytes = 1000;
  const std::string path = dir.Write("record.jsonl", "");
  {
    SessionRecordFile file(path, told.Handler(), limits);
    file.SetLastLine([](const std::string&) { return "stopped"; });
    for (int i = 0; i < 50; ++i) file.Append(Line(i));
    EXPECT_TRUE(file.Failed());
  }
  ASSERT_EQ(told.failures.size(), 1u);
  EXPECT_EQ(told.failures[0].kind, FailureKind::RecordLimit);
  const std::string text = dir.Read("record.jsonl");
  ExpectWholeLinesThenTheLast(text, "stopped");
  // Ten lines of 98 bytes fit in 1000, the eleventh would not; the last
  // line comes on top.
  EXPECT_EQ(Lines(text).size(), 11u);
  EXPECT_EQ(text.size(), 980u + 8);
}

TEST(SessionRecordFile, AFifoWithoutAReaderIsToldAsThatByTheFileNotByItsHandler) {
  TempDir dir;
  const std::string fifo = dir.Path("record.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Told told;
  SessionRecordFile file(fifo, told.Handler());
  // The owner is half built while the file opens: nothing calls back into
  // it then, nor later for the same failure.
  file.Append("after");
  EXPECT_TRUE(told.failures.empty());
  EXPECT_TRUE(file.Failed());
  ASSERT_TRUE(file.OpenFailure());
  EXPECT_EQ(file.OpenFailure()->kind, FailureKind::NoReader);
  const std::string text = DescribeRecordFailure(fifo, *file.OpenFailure());
  EXPECT_NE(text.find(texts::kFileNoReader), std::string::npos) << text;
  EXPECT_EQ(text.find(texts::kFileNotFound), std::string::npos) << text;
}

}  // namespace
}  // namespace zmt
