/*
 * Reads plans through ReadGraphPlan and checks both alternatives of what it returns: a parsed
 * GraphPlan, compared as a whole, or an error text, checked at its start, middle and end. Why
 * turns either alternative into a string, so a failed assertion prints the reader's own message.
 * The inputs that must be refused are made in a TempDir, apart from a device file.
 */
#include "graph/plan_limits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/texts.h"
#include "protocol/catalogue.h"
#include "script/script.h"
#include "support/temp_dir.h"

namespace zmt {
namespace {

std::string Why(const std::variant<GraphPlan, std::string>& read) {
  return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "(read)";
}

TEST(PlanLimits, TheGuidesPlanNamesTheMeasuredCommandsAndNothingElse) {
  const auto read = ReadGraphPlan(COMMISSIONING_PLAN);
  ASSERT_TRUE(std::holds_alternative<GraphPlan>(read)) << Why(read);
  const int vdd = CommandRow("VDD");
  // The operator's answer ("ask value") and the expectations are left out.
  EXPECT_EQ(std::get<GraphPlan>(read),
            (GraphPlan{"ZMT beüzemelés",
                       {{vdd, {}, "Tápfeszültség", "mV", 3200, 3400},
                        {CommandRow("ADC"), 0, "Referencia", "counts", 380, 460},
                        {vdd, {}, "Tápfeszültség adás közben", "mV", 3150, 3400}}}));
}

TEST(PlanLimits, APlanThatCannotBeUsedIsToldWithWhatToDo) {
  test_support::TempDir dir;
  const std::string fifo = dir.Path("cso");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One byte more than kMaxScriptBytes, so the refusal is tested right at the edge of the limit.
  const std::string tooLarge = dir.Write("nagy.plan", std::string(kMaxScriptBytes + 1, '#'));
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {dir.Path("nincs.plan"), texts::kGraphPlanMissing},
      {dir.Path(""), texts::kFileNotRegular},  // a folder
      {fifo, texts::kFileNotRegular},          // a pipe nobody writes: not waited for
      {"/dev/zero", texts::kFileNotRegular},   // never ends
      {dir.Write("rossz.plan", "VDD\nVDD measure T mV 3400..3200\n"), "2. sor: "},
      {tooLarge, "1048576"},
  };
  for (const auto& c : cases) {
    const std::string why = Why(ReadGraphPlan(c.path));
    EXPECT_TRUE(why.starts_with(std::string(texts::kGraphPlanNotRead) + "\n" + c.path + "\n"))
        << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_TRUE(why.ends_with(texts::kGraphPlanWhatToDo)) << why;
  }
}

}  // namespace
}  // namespace zmt
