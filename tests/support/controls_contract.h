/*
 * Holds a table of named checks that drive one toolkit's controls and event loop through an
 * abstract maker, so the same expectations run against any toolkit. Each check asks the maker for
 * new controls or its loop, sets handlers that log into local variables, acts as code or as the
 * operator, and returns an empty string or a text saying what went wrong. Controls live as long as
 * the maker, longer than a check's locals, so a check that sets a handler clears it before
 * returning.
 */
#pragma once
// The clauses of core/controls.h that code can check by itself, each written
// once and run against every toolkit's controls: the headless ones
// (unit/controls_contract_test.cpp) and Qt's (qt/contract_test.cpp).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/controls.h"
#include "event/scheduler.h"

namespace zmt::test_support {

// Makes fresh controls of one toolkit, which live as long as the maker, and
// gives its event loop.
class ControlsMaker {
 public:
  virtual ~ControlsMaker() = default;
  // The box has to start unticked: the clauses count the first SetChecked(true) or click as a
  // change to ticked.
  virtual CheckBox& NewCheckBox() = 0;
  virtual ComboBox& NewComboBox(ComboStyle style) = 0;
  // The operator's click on a box `NewCheckBox` made, then what the click
  // left for the loop to do.
  virtual void ClickAsOperator(CheckBox& box) = 0;
  // Must be the loop that RunUntil runs, since clauses arm waits here and then wait for them
  // there.
  virtual Scheduler& Loop() = 0;
  // Runs the loop until `done` holds, or gives up (false) after what would
  // be seconds.
  virtual bool RunUntil(const std::function<bool()>& done) = 0;
};

// The check is a plain function pointer, so a clause's lambda can capture nothing and reaches the
// toolkit only through the maker.
struct ControlsClause {
  const char* name;
  // What broke the clause; empty when it holds.
  std::string (*check)(ControlsMaker& make);
};

// GoogleTest finds this by argument-dependent lookup and shows the clause's name as the parameter.
inline void PrintTo(const ControlsClause& clause, std::ostream* os) { *os << clause.name; }

// The text is built before the call even when the clause holds, so its expression must be valid in
// both cases.
inline std::string Broken(bool holds, const std::string& what) { return holds ? "" : what; }

inline const std::vector<ControlsClause>& ControlsClauses() {
  static const std::vector<ControlsClause> clauses{
      {"CheckBoxSetByCodeRunsItsHandlerOnlyOnAChange",
       [](ControlsMaker& make) {
         CheckBox& box = make.NewCheckBox();
         std::vector<bool> seen;
         box.SetOnClick([&] { seen.push_back(box.Checked()); });
         box.SetChecked(true);
         // Already ticked, so no call is due: the three sets log true, false. A handler run on
         // every set would log true, true, false.
         box.SetChecked(true);
         box.SetChecked(false);
         box.SetOnClick({});
         return Broken(seen == std::vector<bool>{true, false},
                       "the handler ran " + std::to_string(seen.size()) + " times, not 2");
       }},
      {"AnOperatorsClickChangesTheStateThenRunsTheHandler",
       [](ControlsMaker& make) {
         CheckBox& box = make.NewCheckBox();
         std::vector<bool> seen;
         box.SetOnClick([&] { seen.push_back(box.Checked()); });
         make.ClickAsOperator(box);
         make.ClickAsOperator(box);
         box.SetOnClick({});
         return Broken(seen == std::vector<bool>{true, false},
                       "the handler saw " + std::to_string(seen.size()) +
                           " states, not ticked then unticked");
       }},
      // Service mode unticks its own box from inside the click handler.
      {"AClickWhoseHandlerUnticksTheSameBoxRunsTheNestedHandlerInside",
       [](ControlsMaker& make) {
         CheckBox& box = make.NewCheckBox();
         std::vector<std::string> calls;
         int depth = 0;
         // The click logs "ticked at depth 1"; unticking re-enters the handler before it returns,
         // logging "unticked at depth 2". A toolkit that queued the nested call would log depth 1
         // twice.
         box.SetOnClick([&] {
           ++depth;
           calls.push_back(std::string(box.Checked() ? "ticked" : "unticked") + " at depth " +
                           std::to_string(depth));
           // The condition ends the recursion: the nested call finds the box unticked.
           if (box.Checked()) box.SetChecked(false);
           --depth;
         });
         make.ClickAsOperator(box);
         box.SetOnClick({});
         std::string seen;
         for (const std::string& call : calls) seen += call + "; ";
         return Broken(
             calls == std::vector<std::string>{"ticked at depth 1", "unticked at depth 2"} &&
                 !box.Checked(),
             "calls: " + seen + (box.Checked() ? "left ticked" : "left unticked"));
       }},
      {"ComboSetByCodeRunsNoChangeHandler",
       [](ControlsMaker& make) {
         ComboBox& combo = make.NewComboBox(ComboStyle::DropDownList);
         combo.SetItems({"a", "b", "c"});
         int changes = 0;
         combo.SetOnChange([&] { ++changes; });
         combo.SetItemIndex(1);
         // Picks the item with this text, so the index must move from 1 to 2, still without a
         // change call.
         combo.SetText("c");
         combo.SetOnChange({});
         return Broken(
             changes == 0 && combo.ItemIndex() == 2,
             "changes " + std::to_string(changes) + ", index " + std::to_string(combo.ItemIndex()));
       }},
      {"ComboIndexOutsideTheListLeavesNoSelection",
       [](ControlsMaker& make) {
         ComboBox& combo = make.NewComboBox(ComboStyle::DropDownList);
         combo.AddItem("a");
         // Selects a real item first, so that the -1 below comes from the bad index and not from
         // the starting state.
         combo.SetItemIndex(0);
         combo.SetItemIndex(4);
         return Broken(
             combo.ItemIndex() == -1 && combo.Text().empty(),
             "index " + std::to_string(combo.ItemIndex()) + ", text '" + combo.Text() + "'");
       }},
      {"ComboStyleSwitchKeepsItemsAndSelection",
       [](ControlsMaker& make) {
         ComboBox& combo = make.NewComboBox(ComboStyle::DropDown);
         combo.SetItems({"x", "y"});
         combo.SetItemIndex(1);
         combo.SetStyle(ComboStyle::DropDownList);
         // Read while the list style is in force; the text is checked only after switching back.
         const bool kept =
             combo.Items() == std::vector<std::string>{"x", "y"} && combo.ItemIndex() == 1;
         combo.SetStyle(ComboStyle::DropDown);
         return Broken(kept && combo.Text() == "y", "items or selection lost");
       }},
      {"WaitsDueAtTheSameMomentRunInTheOrderTheyWereArmed",
       [](ControlsMaker& make) {
         std::vector<std::string> order;
         make.Loop().PostAfter(20, [&] { order.push_back("first"); });
         make.Loop().PostAfter(20, [&] { order.push_back("second"); });
         // Armed last but without a delay, so it must run before both 20 ms waits.
         make.Loop().Post([&] { order.push_back("posted"); });
         // Leaving early also guards the message below, which reads order[0] to order[2].
         if (!make.RunUntil([&] { return order.size() == 3; })) return std::string("not all ran");
         return Broken(order == std::vector<std::string>{"posted", "first", "second"},
                       "ran as " + order[0] + ", " + order[1] + ", " + order[2]);
       }},
      {"ACancelledWaitNeverRuns",
       [](ControlsMaker& make) {
         std::vector<int> ran;
         const Scheduler::WaitId first = make.Loop().PostAfter(10, [&] { ran.push_back(1); });
         make.Loop().PostAfter(30, [&] { ran.push_back(2); });
         make.Loop().Cancel(first);
         make.Loop().Cancel(first);  // twice: nothing
         // Stops at the first wait to run. The cancelled one was due at 10 ms, before the other at
         // 30, so had it survived, 1 would be in the list.
         if (!make.RunUntil([&] { return !ran.empty(); })) return std::string("nothing ran");
         return Broken(ran == std::vector<int>{2}, "the cancelled wait ran");
       }},
  };
  return clauses;
}

}  // namespace zmt::test_support
