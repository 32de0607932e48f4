// Where the settings file lives: beside the program where its folder can
// hold it or a file is already there, else per user.
#include "settings/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "console/headless/headless_form.h"
#include "link/headless/headless_port.h"
#include "settings/ini_document.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "zmt_zered.h"

namespace zmt {
namespace {

using test_support::TempDir;

// The dot that counts is the last one in the file name itself: "zmt.v2.bin" loses just ".bin", the
// dot in the folder "zmt.d" stays, and a name with no dot gets ".ini" appended.
TEST(SettingsLocation, BesideTheProgramIsItsPathWithIniAsExtension) {
  EXPECT_EQ(SettingsPathFor("/opt/zmt/zmtteszt"), "/opt/zmt/zmtteszt.ini");
  EXPECT_EQ(SettingsPathFor("/opt/zmt/zmtteszt.exe"), "/opt/zmt/zmtteszt.ini");
  EXPECT_EQ(SettingsPathFor("/opt/zmt.d/zmt.v2.bin"), "/opt/zmt.d/zmt.v2.ini");
}

// The program in <dir>/bin, the user's home in <dir>/home.
struct Place {
  // Ends up in the test's name through the generator at the end of the suite, so it must be unique
  // and made of letters and digits.
  const char* name;
  // Runs once bin exists and before the lookup, and may change the disk, the environment or both.
  std::function<void(TempDir&, SettingsEnvironment&)> arrange;
  const char* expected;  // relative to the folder; "" for beside the program
  bool asUserOnly;       // root may write any folder
};

// GoogleTest finds this by argument-dependent lookup and shows the name on a failure instead of
// the struct's raw bytes.
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class SettingsPlace : public ::testing::TestWithParam<Place> {};

TEST_P(SettingsPlace, Is) {
  const Place& p = GetParam();
  if (p.asUserOnly && ::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  std::filesystem::create_directory(dir.Path("bin"));
  // The xdg and home folders are named but not created, so the lookup has to answer without them.
  // The empty third value means no installed folder.
  SettingsEnvironment env{dir.Path("xdg"), dir.Path("home"), ""};
  p.arrange(dir, env);
  // The answer is taken while the folder still has the mode the case gave it. The mode is put back
  // straight after, since files in a folder without write permission cannot be removed by an
  // ordinary user.
  const SettingsLocation where = LocateSettings(dir.Path("bin/zmtteszt"), env);
  ::chmod(dir.Path("bin").c_str(), 0755);
  // The first character decides: "" has only its terminating zero and selects the path beside the
  // program.
  const std::string expected = *p.expected ? dir.Path(p.expected) : dir.Path("bin/zmtteszt.ini");
  EXPECT_EQ(where.path, expected);
  EXPECT_EQ(where.perUser, *p.expected != 0);
}

const auto kReadOnlyBin = [](TempDir& d, SettingsEnvironment&) {
  ::chmod(d.Path("bin").c_str(), 0555);
};
// The folder stays writable, so a per-user answer here comes from the installed folder and not
// from a failed write check.
const auto kInstalled = [](TempDir& d, SettingsEnvironment& env) {
  env.installedBinDir = d.Path("bin");
};

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPlace,
    ::testing::Values(Place{"aFolderItCanWrite", [](TempDir&, SettingsEnvironment&) {}, "", false},
                      Place{"portableFileInAReadOnlyFolder",
                            [](TempDir& d, SettingsEnvironment& env) {
                              // Written before the mode changes, as a file can no longer be
                              // created in the folder afterwards.
                              d.Write("bin/zmtteszt.ini", "[COMMUNICATION]\n");
                              kReadOnlyBin(d, env);
                            },
                            "", true},
                      Place{"portableFileInTheInstalledFolder",
                            [](TempDir& d, SettingsEnvironment& env) {
                              d.Write("bin/zmtteszt.ini", "[COMMUNICATION]\n");
                              kInstalled(d, env);
                            },
                            "", false},
                      Place{"danglingLinkBesideTheProgram",
                            [](TempDir& d, SettingsEnvironment& env) {
                              // The target is never created, so a check that follows the link
                              // would find nothing. The link itself has to count as a file already
                              // there.
                              std::filesystem::create_symlink(d.Path("gone.ini"),
                                                              d.Path("bin/zmtteszt.ini"));
                              kInstalled(d, env);
                            },
                            "", false},
                      Place{"readOnlyFolder", kReadOnlyBin, "xdg/zmtteszt/zmtteszt.ini", true},
                      Place{"installedFolder", kInstalled, "xdg/zmtteszt/zmtteszt.ini", false},
                      Place{"noXdgConfigHome",
                            [](TempDir& d, SettingsEnvironment& env) {
                              kInstalled(d, env);
                              env.xdgConfigHome.clear();
                            },
                            "home/.config/zmtteszt/zmtteszt.ini", false},
                      Place{"relativeXdgConfigHomeIsIgnored",
                            [](TempDir& d, SettingsEnvironment& env) {
                              // A relative value gives the same result as an empty one, the folder
                              // under home.
                              kInstalled(d, env);
                              env.xdgConfigHome = "relative/config";
                            },
                            "home/.config/zmtteszt/zmtteszt.ini", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The per-user file is a settings file like the other: created with its
// folders at the first close, read at the next start, [PORTS] and [SERVICE]
// included, and kept.
TEST(SettingsLocation, ThePerUserFileIsReadAndWrittenLikeThePortableOne) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("bin"));
  const SettingsEnvironment env{dir.Path("xdg"), dir.Path("home"), dir.Path("bin")};
  // One whole run of the program, from lookup to close. Nothing survives between two calls but the
  // disk, so what the second run sees was read from the file.
  const auto start = [&](const auto& use) {
    const SettingsLocation where = LocateSettings(dir.Path("bin/zmtteszt"), env);
    auto settings = std::make_unique<IniDocument>(where.path, where.perUser);
    // Has to come before the form is built, because the document is moved into it and the pointer
    // is null from then on.
    const auto ports = ReadPortMap(*settings);
    headless::HeadlessForm ui;
    headless::HeadlessPort port{ui.loop, ui.guard};
    TForm1 form(ui.controls(), port, std::move(settings));
    ui.guard.Run([&] { form.FormCreate(); });
    use(ui, form, ports);
    ui.form.Close();
    EXPECT_TRUE(ui.form.Closed());
  };

  start([](auto& ui, auto&, const auto&) { ui.edtTCP.SetText("192.0.2.7"); });
  const std::string file = dir.Path("xdg/zmtteszt/zmtteszt.ini");
  struct stat folder {};
  ASSERT_EQ(::stat(dir.Path("xdg/zmtteszt").c_str(), &folder), 0);
  // The mask drops the file type bits; what remains must let the owner in and nobody else.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("bin/zmtteszt.ini")));

  const std::string byHand = "[PORTS]\nCOM1=/dev/ttyUSB7\n[SERVICE]\nACCESSCODE=0011223344556677\n";
  // The old content is read before the write begins, so the new sections land in front of what the
  // first run saved.
  dir.Write("xdg/zmtteszt/zmtteszt.ini", byHand + dir.Read("xdg/zmtteszt/zmtteszt.ini"));
  start([](auto& ui, auto& form, const auto& ports) {
    EXPECT_EQ(ui.edtTCP.Text(), "192.0.2.7");
    EXPECT_EQ(ports[0], "/dev/ttyUSB7");
    // Two hex digits make one byte, in the order written: "00" is the first byte and "77" the
    // eighth.
    EXPECT_EQ(form.ServiceAccessCode, (AccessCode{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
  });
  // Searching backwards from position 0 can match only at the start, so 0 means the file still
  // begins with the sections added by hand.
  EXPECT_EQ(dir.Read("xdg/zmtteszt/zmtteszt.ini").rfind(byHand, 0), 0u);
}

}  // namespace
}  // namespace zmt
