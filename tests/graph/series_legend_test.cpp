/*
 * Checks how graph series get their names, units and limit bands, and how they are then sorted
 * into panes. A series is known by its index in the order of Add, and Text, Of, PanesByUnit and
 * PaneTitle all speak of that index. SetPlan relabels the series already added and those added
 * later, matching by command row and parameter; a series the plan does not name keeps the
 * catalogue's label. Panes are worked out from the legend's current units, so a new plan can move
 * a series into another pane.
 */
#include "graph/series_legend.h"

#include <gtest/gtest.h>

#include "graph/unit_panes.h"
#include "protocol/catalogue.h"

namespace zmt {
namespace {

// A reading of one ADC channel with the catalogue's name and unit. The value is left at 0, since
// labels and panes do not depend on it.
SeriesReading Adc(int channel) {
  return {":ADC" + std::to_string(channel) + ";",
          0,
          "ADC lekérdezés " + std::to_string(channel),
          "counts",
          CommandRow("ADC"),
          channel};
}
// VDD takes no parameter, so its empty one has to match the empty parameter of a plan's limit.
const SeriesReading kVdd{":VDD;", 0, "Tápfeszültség lekérdezés", "mV", CommandRow("VDD"), {}};

PlanLimit Limit(const char* code, std::optional<std::int64_t> parameter, const char* name,
                const char* unit, double low, double high) {
  return {CommandRow(code), parameter, name, unit, low, high};
}

TEST(SeriesLegend, TheCatalogueNamesASeriesUntilAPlanDoes) {
  SeriesLegend legend;
  legend.Add(kVdd);
  legend.Add(Adc(1));
  legend.Add({":X;", 0, "", "", -1, {}});  // known by nothing but its text
  EXPECT_EQ(legend.Text(0), "Tápfeszültség lekérdezés (mV)");
  EXPECT_EQ(legend.Text(1), "ADC lekérdezés 1 (counts)");
  EXPECT_EQ(legend.Text(2), ":X;");
  EXPECT_TRUE(legend.Of(0).bands.empty());

  const GraphPlan plan{
      "ZMT",
      {Limit("VDD", {}, "Tápfeszültség", "mV", 3200, 3400),
       Limit("ADC", 0, "Referencia", "counts", 380, 460), Limit("ADC", 1, "Hőmérő", "°C", 10, 40.5),
       // the same command again: its band too, under the first name
       Limit("VDD", {}, "Tápfeszültség adás közben", "mV", 3150, 3400),
       Limit("VDD", {}, "Tápfeszültség újra", "mV", 3200, 3400)}};
  legend.SetPlan(plan);
  // Three of the plan's limits name VDD. The first gives the name, the second VDD limit adds the
  // band 3150..3400, and the last repeats 3200..3400, so it adds neither a name nor a band.
  EXPECT_EQ(legend.Of(0), (SeriesLabel{"Tápfeszültség", "mV", {{3200, 3400}, {3150, 3400}}}));
  EXPECT_EQ(legend.Of(1), (SeriesLabel{"Hőmérő", "°C", {{10, 40.5}}}));
  EXPECT_EQ(legend.Text(2), ":X;");
  // A series seen after the plan takes its names at once.
  legend.Add(Adc(0));
  EXPECT_EQ(legend.Text(3), "Referencia (counts)");
  EXPECT_EQ(legend.Of(3).bands, (std::vector<LimitBand>{{380, 460}}));

  // Another plan takes the first one's place; what it does not name is the
  // catalogue's again.
  legend.SetPlan({"", {Limit("ADC", 1, "Bemenet", "mV", 0, 5)}});
  EXPECT_EQ(legend.Text(0), "Tápfeszültség lekérdezés (mV)");
  EXPECT_TRUE(legend.Of(0).bands.empty());
  EXPECT_EQ(legend.Text(1), "Bemenet (mV)");
  EXPECT_EQ(legend.Text(3), "ADC lekérdezés 0 (counts)");
}

TEST(SeriesLegend, APlanRepeatingOneCommandDrawsABoundedNumberOfBands) {
  SeriesLegend legend;
  legend.Add(kVdd);
  GraphPlan plan;
  // Every band differs from the others (0..1, 1..2 and so on), so dropping repeats cannot keep the
  // count down; only the bound can.
  for (int i = 0; i < 10'000; ++i) plan.limits.push_back(Limit("VDD", {}, "T", "mV", i, i + 1));
  legend.SetPlan(plan);
  EXPECT_EQ(legend.Of(0).bands.size(), SeriesLegend::kMaxBands);
}

TEST(UnitPanes, SeriesOfOneUnitShareAPaneAndEveryOtherUnitHasItsOwn) {
  SeriesLegend legend;
  legend.Add(Adc(0));
  legend.Add(kVdd);
  legend.Add(Adc(1));
  legend.Add({":X;", 0, "", "", -1, {}});
  legend.Add({":Y;", 0, "", "", -1, {}});
  // A series beyond the end of shown counts as shown: an empty list shows all five, and {false}
  // hides series 0 alone. Panes come in the order of their first shown series, so hiding series 0
  // puts mV before counts. Series without a unit are not comparable, so 3 and 4 get a pane each.
  const struct {
    std::vector<bool> shown;
    std::vector<UnitPane> panes;
  } cases[] = {
      {{}, {{"counts", {0, 2}}, {"mV", {1}}, {"", {3}}, {"", {4}}}},
      {{false}, {{"mV", {1}}, {"counts", {2}}, {"", {3}}, {"", {4}}}},
      {{true, false, true, false, false}, {{"counts", {0, 2}}}},
      {{false, false, false, false, false}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PanesByUnit(legend, c.shown), c.panes);

  EXPECT_EQ(PaneTitle({"counts", {0, 2}}, legend), "ADC lekérdezés 0, ADC lekérdezés 1 (counts)");
  EXPECT_EQ(PaneTitle({"", {3}}, legend), ":X;");
  // A plan that gives ADC 1 the unit of the supply puts it in the supply's pane.
  legend.SetPlan({"", {Limit("ADC", 1, "Bemenet", "mV", 0, 5)}});
  EXPECT_EQ(PanesByUnit(legend, {true, true, true, false, false}),
            (std::vector<UnitPane>{{"counts", {0}}, {"mV", {1, 2}}}));
  EXPECT_EQ(PaneTitle({"mV", {1, 2}}, legend), "Tápfeszültség lekérdezés, Bemenet (mV)");
}

TEST(UnitPanes, AFlatRangeOpensAroundItsValueAndEveryRangeHasRoom) {
  // A range gets a twentieth of its width as room on both sides: 0..1000 becomes -50..1050. A flat
  // range has no width to take a share of; 3300 gets 1.1 each way, which equals opening it by 1
  // and adding a twentieth of the resulting 2.
  const struct {
    double low, high, bottom, top;
  } cases[] = {{3300, 3300, 3298.9, 3301.1}, {0, 1000, -50, 1050}, {3.2, 3.4, 3.19, 3.41}};
  for (const auto& c : cases) {
    const ValueScale scale = FitValues(c.low, c.high);
    // Compared with a tolerance because limits such as 3.2 and 3.4 have no exact double.
    EXPECT_NEAR(scale.bottom, c.bottom, 1e-9) << c.low;
    EXPECT_NEAR(scale.top, c.top, 1e-9) << c.high;
  }
}

}  // namespace
}  // namespace zmt
