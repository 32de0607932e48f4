/*
 * Settles which server, if any, receives the recorded runs, and reports how handing them over
 * went. A --history value is split by its prefix into a server URI or a file name, and
 * ChooseHistoryServer combines it with the settings file's entry. Both SyncHistory and
 * HistorySyncCommand go through Deliver, which empties the outbox as far as it can and prints a
 * failure.
 */
#include "ctl/history_sync.h"

#include "console/command_line.h"
#include "core/integer_text.h"
#include "ctl/ctl_texts.h"
#include "ctl/history_sync_texts.h"
#include "history/delivery.h"
#include "history/server_connection.h"
#include "settings/ini_document.h"
#include "settings/settings.h"

namespace zmt::ctl {

bool NamesHistoryServer(const std::string& historyOption) {
  return historyOption.starts_with("postgresql://") || historyOption.starts_with("postgres://");
}

std::optional<std::string> HistoryFileOption(const std::optional<std::string>& historyOption) {
  if (historyOption && NamesHistoryServer(*historyOption)) return std::nullopt;
  return historyOption;
}

std::string SettingsHistoryServer(const IniDocument& settings) {
  return settings.ReadText(kHistorySection, "server", "");
}

std::variant<std::optional<std::string>, UsageError> ChooseHistoryServer(
    const std::optional<std::string>& historyOption, const std::string& settingsServer) {
  // A --history value that names a file does not switch the server off: the one from the settings
  // still applies.
  const std::string server =
      historyOption && NamesHistoryServer(*historyOption) ? *historyOption : settingsServer;
  // No server is a valid outcome, so it is returned as an empty optional rather than as a
  // UsageError.
  if (server.empty()) return std::optional<std::string>();
  if (auto problem = history::ServerUriProblem(server)) return UsageError{*problem};
  return std::optional<std::string>(server);
}

namespace {

struct Delivery {
  bool complete = false;
  std::size_t delivered = 0;
};

// A failure does not erase the count: runs delivered before it are still reported beside complete
// = false.
Delivery Deliver(history::Outbox& outbox, const std::string& server, std::FILE* err,
                 const history::ServerLimits& limits = {}) {
  const history::DeliveryReport report = history::DeliverWaiting(outbox, server, limits);
  if (report.failure) std::fprintf(err, "%s%s\n", texts::kProgram, report.failure->c_str());
  return {!report.failure, report.delivered};
}

}  // namespace

bool SyncHistory(history::Outbox& outbox, const std::string& server, std::FILE* err,
                 const history::ServerLimits& limits) {
  return Deliver(outbox, server, err, limits).complete;
}

int HistorySyncCommand(history::Outbox& outbox, const std::optional<std::string>& server,
                       std::FILE* out, std::FILE* err) {
  if (!server) {
    std::fprintf(err, "%s%s\n%s\n", texts::kProgram, texts::kNoHistoryServer, texts::kSeeHelp);
    return kExitUsage;
  }
  // Calls Deliver rather than SyncHistory because the count is needed as well as the outcome.
  const Delivery delivery = Deliver(outbox, *server, err);
  // Printed even after a failure: with 3 runs delivered before one, `out` gets the 3, `err` the
  // reason, and the exit code is kExitServerUnavailable.
  if (delivery.delivered > 0) {
    std::fprintf(out, "%s%s\n",
                 DecimalText64(static_cast<std::int64_t>(delivery.delivered)).c_str(),
                 texts::kHistoryDelivered);
  }
  return delivery.complete ? 0 : kExitServerUnavailable;
}

}  // namespace zmt::ctl
