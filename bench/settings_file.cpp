// Prints how long the console's start-up and close take with a large
// settings file beside it: the hand-kept sections padded with comment lines
// to the size given in MiB (default 1, the most the console reads). Form1
// on the headless controls, so only the settings file is measured. A
// measurement, not a test; `settings_file --check` asserts at the default
// size that the start-up read the file and the close wrote it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_check.h"
#include "console/headless/headless_form.h"
#include "link/headless/headless_port.h"
#include "settings/ini_document.h"
#include "zmt_zered.h"

int main(int argc, char** argv) {
  const bool check = bench::CheckMode(argc, argv);
  const double mib = argc > 1 ? std::atof(argv[1]) : 1.0;
  const auto size = static_cast<std::size_t>(mib * 1024 * 1024);
  const auto dir = std::filesystem::temp_directory_path() / "zmt-settings-bench";
  std::filesystem::create_directories(dir);
  const auto path = dir / "zmtteszt.ini";
  {
    std::string content = "[PORTS]\nCOM1=/dev/ttyUSB0\n[COMMUNICATION]\nIP=10.0.0.1\n";
    const std::string comment = "; " + std::string(77, 'x') + "\n";
    while (content.size() + comment.size() <= size) content += comment;
    std::ofstream(path, std::ios::binary) << content;
  }
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };

  zmt::headless::HeadlessForm ui;
  zmt::headless::HeadlessPort port{ui.loop, ui.guard};
  const auto started = Clock::now();
  zmt::TForm1 form(ui.controls(), port, std::make_unique<zmt::IniDocument>(path.string()));
  form.FormCreate();
  const auto created = Clock::now();
  const std::string address = ui.edtTCP.Text();
  ui.edtTCP.SetText("192.0.2.1");
  std::string outcome;
  try {
    form.FormClose();
    outcome =
        "IP read back " + zmt::IniDocument(path.string()).ReadString("COMMUNICATION", "IP", "?");
  } catch (const std::exception&) {
    outcome = "file too large: not read, not written";
  }
  const auto closed = Clock::now();

  std::printf("settings file %.1f MiB: start-up %.1f ms, close %.1f ms, %s\n", mib,
              ms(created - started), ms(closed - created), outcome.c_str());
  std::filesystem::remove_all(dir);
  if (check) {
    // A file the console refused would time nothing: the start-up must
    // show its address and the close write the new one into it.
    bench::Check(address == "10.0.0.1", "the start-up showed the file's address");
    bench::Check(outcome == "IP read back 192.0.2.1", "the close wrote the address back");
  }
  return 0;
}
