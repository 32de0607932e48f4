#pragma once
// Form1 on headless controls and the headless port, started as the program starts
// it, with its settings file in a temporary folder.
#include <filesystem>
#include <memory>
#include <string>

#include "console/headless/headless_form.h"
#include "link/headless/headless_port.h"
#include "settings/settings_location.h"
#include "temp_dir.h"
#include "zmt_zered.h"

namespace zmt::test_support {

struct HeadlessConsole {
  explicit HeadlessConsole(const std::string& iniContent = "", bool writeIni = false) {
    if (writeIni) dir.Write("zmtteszt.ini", iniContent);
    const SettingsLocation where = LocateSettings(exePath(), SettingsEnvironment::OfProcess(""));
    form = std::make_unique<TForm1>(ui.controls(), port,
                                    std::make_unique<IniDocument>(where.path, where.perUser));
    ui.guard.Run([this] { form->FormCreate(); });
  }
  std::string exePath() const { return dir.Path("zmtteszt"); }
  std::string iniPath() const { return dir.Path("zmtteszt.ini"); }

  TempDir dir;
  headless::HeadlessForm ui;
  headless::HeadlessPort port{ui.loop, ui.guard};
  std::unique_ptr<TForm1> form;
};

}  // namespace zmt::test_support
