#pragma once
// Where the bench's runs go besides its own database, and their delivery:
// at the end of every zmtctl run, and on `zmtctl history --sync`. The
// server is named by `--history postgresql://...` or by the settings
// file's [HISTORY] server=; the bench's own file is still written.
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "ctl/ctl_options.h"
#include "history/outbox.h"
#include "history/server_connection.h"

namespace zmt {
class IniDocument;
}

namespace zmt::ctl {

// EX_UNAVAILABLE: runs are still waiting for the server.
inline constexpr int kExitServerUnavailable = 69;

// Whether a --history value names the factory's server (a postgresql://
// or postgres:// URI) rather than the bench's file.
bool NamesHistoryServer(const std::string& historyOption);

// The bench's file as --history names it: nothing (the usual place) when
// --history names the server instead.
std::optional<std::string> HistoryFileOption(const std::optional<std::string>& historyOption);

// [HISTORY] server= of the settings file; empty when it names none.
std::string SettingsHistoryServer(const IniDocument& settings);

// The server: --history's URI, else the settings file's; nothing when
// neither names one. A URI that cannot be read is the operator's error,
// said before any device is touched.
std::variant<std::optional<std::string>, UsageError> ChooseHistoryServer(
    const std::optional<std::string>& historyOption, const std::string& settingsServer);

// Delivers what waits in `outbox`, then says in one line on `err` why runs
// were left waiting, when any was. True when none is left.
bool SyncHistory(history::Outbox& outbox, const std::string& server, std::FILE* err,
                 const history::ServerLimits& limits = {});

// `zmtctl history --sync`: 0 when nothing waits any more (and how many runs
// went, on `out`), kExitServerUnavailable when runs still wait, kExitUsage
// when no server is named.
int HistorySyncCommand(history::Outbox& outbox, const std::optional<std::string>& server,
                       std::FILE* out, std::FILE* err);

}  // namespace zmt::ctl
