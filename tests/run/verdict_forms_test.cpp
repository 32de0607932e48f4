// A device's verdict as the JSON document and the JUnit report write it,
// read back by real parsers: whatever text a device or a file put in it,
// a reader gets every field, and nothing XML 1.0 forbids.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include "record/junit_xml.h"
#include "record/verdict_json.h"

namespace zmt {
namespace {

// Quotes, markup, a line break, C0 and C1 controls, DEL, a byte that is no
// UTF-8, U+FFFE, and an accent.
const std::string kHostile =
    std::string("a\"b'<c>&d\r\ne\x01\x1B[2J\xC2\x9B\x7F\xFF\xEF\xBF\xBEő", 26);
// What a reader gets back: markup intact, the forbidden characters gone,
// the byte that is no UTF-8 as U+FFFD.
const QString kHostileRead = QString::fromUtf8("a\"b'<c>&d\r\ne[2J\xEF\xBF\xBDő");

// A record with a fixed device and duration; the arguments are what the reports tell steps apart
// by.
Record Step(int line, const char* command, Verdict verdict, std::string detail = "") {
  Record r;
  r.device = "tcp:127.0.0.1:2301";
  r.line = line;
  r.command = command;
  r.verdict = verdict;
  r.detail = std::move(detail);
  r.elapsedMs = 1250;
  return r;
}

// One device whose steps cover each result a JUnit case can have: passed, failure, error and
// skipped. VerdictBuilder is not involved, so the outcome, measurements and omitted count are set
// by hand and have to agree with the steps.
DeviceVerdict Sample() {
  DeviceVerdict v;
  v.identifier = "1234567";
  v.link = "tcp:127.0.0.1:2301";
  v.label = kHostile;
  v.address = 7;
  v.station = "állomás 3";
  v.operatorName = kHostile;
  v.plan = "beüzemelés";
  v.planHash = std::string(64, 'a');
  v.startMs = 1797339787051LL;
  v.endMs = 1797339789051LL;
  v.outcome = Outcome::Fail;
  Measurement m;
  m.name = "Tápfeszültség";
  m.unit = "V";
  m.value = 3.1;
  m.low = 3.2;
  m.high = 3.4;
  m.outcome = Outcome::Fail;
  m.detail = "a határon kívül";
  m.line = 4;
  v.measurements = {m};
  v.steps = {Step(0, "", Verdict::Ok), Step(2, ":GP;", Verdict::Failed, kHostile),
             Step(3, ":VER;", Verdict::NoAnswer), Step(4, ":ADC 1;", Verdict::Ok),
             Step(5, ":CH 16;", Verdict::Interrupted)};
  // This step's verdict is Ok while its 3.1 V lies under the low limit of 3.2, so only the
  // measurement makes it a failure.
  v.steps[3].measurement = m;
  v.steps[3].identifier = "1234567";
  v.omittedSteps = 2;
  return v;
}

TEST(VerdictJson, IsOneDocumentWithEveryField) {
  const std::string line = VerdictJsonLine(Sample());
  // The hostile label contains a line break, which has to be escaped for the document to stay on
  // one line.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
  const QJsonObject o = doc.object();
  EXPECT_EQ(o["event"].toString(), "verdict");
  EXPECT_EQ(o["identifier"].toString(), "1234567");
  EXPECT_EQ(o["link"].toString(), "tcp:127.0.0.1:2301");
  // JSON can carry control characters and U+FFFE as they are, so unlike in the XML only the byte
  // that is no UTF-8 is replaced.
  EXPECT_EQ(o["label"].toString(),
            QString::fromUtf8("a\"b'<c>&d\r\ne\x01\x1B[2J\xC2\x9B\x7F\xEF\xBF\xBD\xEF\xBF\xBEő"));
  EXPECT_EQ(o["address"].toInt(), 7);
  EXPECT_EQ(o["station"].toString(), QString::fromUtf8("állomás 3"));
  EXPECT_EQ(o["plan"].toString(), QString::fromUtf8("beüzemelés"));
  EXPECT_EQ(o["plan_hash"].toString().size(), 64);
  EXPECT_EQ(o["outcome"].toString(), "fail");
  // Milliseconds since the epoch do not fit in 32 bits, so toInt would not do here.
  EXPECT_EQ(o["start_ms"].toInteger(), 1797339787051LL);
  EXPECT_EQ(o["end_ms"].toInteger(), 1797339789051LL);
  // The written time is local and this test sets no time zone, so the day is left open: 13:03 UTC
  // on the 15th may already be the 16th elsewhere.
  EXPECT_TRUE(o["start"].toString().startsWith("2026-12-1")) << o["start"].toString().toStdString();
  const QJsonArray measurements = o["measurements"].toArray();
  ASSERT_EQ(measurements.size(), 1);
  const QJsonObject m = measurements[0].toObject();
  EXPECT_EQ(m["name"].toString(), QString::fromUtf8("Tápfeszültség"));
  EXPECT_EQ(m["unit"].toString(), "V");
  // Sample sets no source, so this is the default of Measurement.
  EXPECT_EQ(m["source"].toString(), "device");
  EXPECT_DOUBLE_EQ(m["value"].toDouble(), 3.1);
  EXPECT_DOUBLE_EQ(m["low"].toDouble(), 3.2);
  EXPECT_DOUBLE_EQ(m["high"].toDouble(), 3.4);
  EXPECT_EQ(m["outcome"].toString(), "fail");
  EXPECT_EQ(m["line"].toInt(), 4);
  const QJsonArray steps = o["steps"].toArray();
  ASSERT_EQ(steps.size(), 5);
  EXPECT_EQ(steps[1].toObject()["verdict"].toString(), "failed");
  EXPECT_EQ(steps[1].toObject()["command"].toString(), ":GP;");
  EXPECT_EQ(steps[3].toObject()["measurement"].toObject()["name"].toString(),
            QString::fromUtf8("Tápfeszültség"));
  EXPECT_EQ(steps[3].toObject()["identifier"].toString(), "1234567");
  EXPECT_TRUE(steps[0].toObject()["measurement"].isNull());
  EXPECT_EQ(o["omitted_steps"].toInt(), 2);
  EXPECT_EQ(o["omitted_measurements"].toInt(), 0);
}

TEST(VerdictJson, AValueNoneWasReadIsNull) {
  DeviceVerdict v;
  Measurement m;
  m.name = "x";
  m.high = 5;
  v.measurements = {m};
  const QJsonObject o =
      QJsonDocument::fromJson(QByteArray::fromStdString(VerdictJsonLine(v))).object();
  const QJsonObject read = o["measurements"].toArray()[0].toObject();
  EXPECT_TRUE(read["value"].isNull());
  EXPECT_TRUE(read["low"].isNull());
  EXPECT_EQ(read["high"].toDouble(), 5.0);
}

// The report read back: suites, their properties, and each case's result.
struct ReadCase {
  QString name;
  QString result;  // "", "failure", "error", "skipped"
  QString message;
};
struct ReadSuite {
  QMap<QString, QString> attributes;
  QMap<QString, QString> properties;
  QList<ReadCase> cases;
};

// Elements arrive in document order, so a property or a case belongs to the suite opened last, and
// a result to the case opened last. problem is written only on an error, so the caller passes an
// empty string; the suites read up to the error are still returned.
QList<ReadSuite> ReadReport(const std::string& document, QString* problem) {
  QXmlStreamReader xml(QByteArray::fromStdString(document));
  QList<ReadSuite> suites;
  // atEnd also turns true at an error, so a malformed document ends the loop as well.
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"testsuite") {
      suites.append(ReadSuite{});
      for (const auto& attribute : a) {
        suites.back().attributes[attribute.name().toString()] = attribute.value().toString();
      }
    } else if (xml.name() == u"property") {
      suites.back().properties[a.value("name").toString()] = a.value("value").toString();
    } else if (xml.name() == u"testcase") {
      // The result stays empty, which means passed, unless a failure, error or skipped element
      // follows inside the case.
      suites.back().cases.append(ReadCase{a.value("name").toString(), "", ""});
    } else if (xml.name() == u"failure" || xml.name() == u"error" || xml.name() == u"skipped") {
      suites.back().cases.back().result = xml.name().toString();
      suites.back().cases.back().message = a.value("message").toString();
    }
  }
  if (xml.hasError()) *problem = xml.errorString();
  return suites;
}

TEST(JunitReport, HostileTextIsReadBackWithoutWhatXmlForbids) {
  JunitReport report;
  report.Add(Sample());
  DeviceVerdict second;
  second.link = "serial:/dev/ttyUSB0";
  second.label = "pad <2>";
  second.steps = {Step(1, ":GP;", Verdict::Ok)};
  report.Add(second);
  QString problem;
  const QList<ReadSuite> suites = ReadReport(report.Document(), &problem);
  // Characters XML 1.0 forbids are an error for the parser, so an empty problem already shows that
  // none were written.
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString() << "\n" << report.Document();
  ASSERT_EQ(suites.size(), 2);

  const ReadSuite& first = suites[0];
  EXPECT_EQ(first.attributes["name"], "1234567");
  // Only the steps in the document are counted; the 2 omitted ones appear as a property instead.
  EXPECT_EQ(first.attributes["tests"], "5");
  EXPECT_EQ(first.attributes["failures"], "2") << "the expectation and the measurement";
  EXPECT_EQ(first.attributes["errors"], "1");
  EXPECT_EQ(first.attributes["skipped"], "1");
  // In seconds: the sample ends 2000 ms after it starts.
  EXPECT_EQ(first.attributes["time"], "2.000");
  // An XML reader turns a bare line break in an attribute into a blank, so the one expected here
  // has to be written as a character reference.
  EXPECT_EQ(first.properties["label"], kHostileRead);
  EXPECT_EQ(first.properties["operator"], kHostileRead);
  EXPECT_EQ(first.properties["station"], QString::fromUtf8("állomás 3"));
  EXPECT_EQ(first.properties["plan"], QString::fromUtf8("beüzemelés"));
  EXPECT_EQ(first.properties["plan_hash"], QString(64, 'a'));
  EXPECT_EQ(first.properties["outcome"], "fail");
  EXPECT_EQ(first.properties["omitted_steps"], "2");
  ASSERT_EQ(first.cases.size(), 5);
  EXPECT_EQ(first.cases[0].result, "");
  EXPECT_EQ(first.cases[1].name, QString::fromUtf8("2. sor: :GP;"));
  EXPECT_EQ(first.cases[1].result, "failure");
  // The verdict's words come first, then the step's detail.
  EXPECT_EQ(first.cases[1].message, QString::fromUtf8("NEM FELELT MEG: ") + kHostileRead);
  EXPECT_EQ(first.cases[2].result, "error");
  EXPECT_EQ(first.cases[3].result, "failure");
  // The step itself was answered, so the message has to give the value and the limits it missed.
  EXPECT_TRUE(first.cases[3].message.contains("3.1 V [3.2..3.4]"))
      << first.cases[3].message.toStdString();
  EXPECT_EQ(first.cases[4].result, "skipped");

  // No identifier yet: the operator's label and the link name the suite.
  EXPECT_EQ(suites[1].attributes["name"], "pad <2> (serial:/dev/ttyUSB0)");
  EXPECT_EQ(suites[1].attributes["failures"], "0");
}

// An operator's answer has no command: its case is named by what was asked,
// so a report's reader finds the question among the device's steps.
TEST(JunitReport, AnOperatorsAnswerIsNamedByItsMeasurement) {
  DeviceVerdict v;
  v.identifier = "1001";
  v.steps = {Step(25, "", Verdict::Ok)};
  // The optional is filled first, because the name can only be set on a measurement that exists.
  v.steps[0].measurement = Measurement{};
  v.steps[0].measurement->name = "Kimenő teljesítmény";
  JunitReport report;
  report.Add(v);
  QString problem;
  const QList<ReadSuite> suites = ReadReport(report.Document(), &problem);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  ASSERT_EQ(suites.size(), 1);
  ASSERT_EQ(suites[0].cases.size(), 1);
  EXPECT_EQ(suites[0].cases[0].name, QString::fromUtf8("25. sor: Kimenő teljesítmény"));
}

TEST(JunitReport, AReportOfNoDevicesIsStillADocument) {
  QString problem;
  // Empty text would be reported as a document that ends too early, so a root element has to be
  // written even without suites.
  EXPECT_TRUE(ReadReport(JunitReport().Document(), &problem).isEmpty());
  EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

}  // namespace
}  // namespace zmt
