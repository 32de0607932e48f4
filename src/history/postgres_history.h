#pragma once
// The factory's history on a PostgreSQL server that the benches share: the
// same tables as a bench's own (version 1) without the local mark of what
// was delivered. A run's key (station, identifier, link, start) makes a
// delivery repeated after a crash between the server's commit and the
// bench's mark store nothing twice.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "history/server_connection.h"
#include "record/device_verdict.h"

namespace zmt::history {

inline constexpr int kServerSchemaVersion = 1;

class PostgresHistory {
 public:
  // Connects and makes sure the history's tables are there: created when
  // the server has none, refused when they are of a newer version.
  static std::variant<std::unique_ptr<PostgresHistory>, ServerFailure> Open(
      const std::string& uri, const ServerLimits& limits = {});

  // Stores the runs, each with its measurements and steps, in one
  // transaction; a run the server already holds is left as it is. Nothing
  // once the server has committed them.
  std::optional<ServerFailure> Deliver(
      const std::vector<std::pair<std::int64_t, DeviceVerdict>>& runs);

 private:
  explicit PostgresHistory(std::unique_ptr<ServerConnection> connection)
      : connection_(std::move(connection)) {}
  std::optional<ServerFailure> MakeSchema();
  std::optional<ServerFailure> VersionProblem(const std::string& text) const;
  std::optional<ServerFailure> StoreRun(const DeviceVerdict& run);

  std::unique_ptr<ServerConnection> connection_;
};

}  // namespace zmt::history
