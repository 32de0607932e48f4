/*
 * Builds a failed run from an identifier, a start and a number of measurements, with nothing
 * random or read from a clock. A test can therefore call it again with the same arguments to get
 * the run it expects back.
 */
#pragma once
// Verdicts for the history's tests: every field set, so a field the
// database drops or mixes up shows.
#include <cstdint>
#include <string>

#include "record/device_verdict.h"

namespace zmt::test_support {

inline DeviceVerdict SampleVerdict(const std::string& identifier, std::int64_t startMs,
                                   int measurements = 2) {
  DeviceVerdict v;
  v.identifier = identifier;
  v.link = "tcp:127.0.0.1:4000";
  v.label = "bal felső";
  v.address = 7;
  v.station = "pad-1";
  v.operatorName = "Kovács Éva";
  v.plan = "beüzemelés.txt";
  v.planHash = std::string(64, 'a');
  v.startMs = startMs;
  v.endMs = startMs + 1500;
  v.outcome = Outcome::Fail;
  v.omittedSteps = 3;
  v.omittedMeasurements = 4;
  for (int i = 0; i < measurements; ++i) {
    Measurement m;
    m.name = "Tápfeszültség " + std::to_string(i);
    m.unit = "mV";
    m.source = i % 2 ? MeasurementSource::Operator : MeasurementSource::Device;
    // The index decides what is left unset: 0 has a value and both limits, 1 has no high, 2 has no
    // value.
    if (i % 3 != 2) m.value = 3300.5 + i;
    m.low = 3000;
    if (i % 2 == 0) m.high = 3600;
    m.outcome = i % 2 ? Outcome::Fail : Outcome::Pass;
    m.detail = i % 2 ? "a határon kívül" : "";
    m.line = 10 + i;
    m.pass = 1 + i / 2;
    v.measurements.push_back(m);
  }
  Record step;
  step.device = v.link;
  step.label = v.label;
  step.address = v.address;
  step.identifier = identifier;
  step.pass = 2;
  step.line = 5;
  step.event = RecordEvent::Command;
  step.command = ":VDD;";
  // The literal is split because \x would take A, B and C as further hex digits. The length 4 has
  // to match the four flags of rawMasked.
  step.raw = std::string(
      "\x01"
      "ABC",
      4);
  step.rawMasked = {false, true, true, false};
  step.answer = "3300 mV";
  step.expect = "3000..3600";
  step.verdict = Verdict::Refused;
  step.detail = "elutasítva";
  step.elapsedMs = 42;
  v.steps.push_back(step);
  step.event = RecordEvent::ServiceOut;
  step.raw.reset();
  step.rawMasked.clear();
  step.verdict = Verdict::Ok;
  v.steps.push_back(step);
  return v;
}

}  // namespace zmt::test_support
