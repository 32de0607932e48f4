#pragma once
// The bench's history database, version 1, as SQLite holds it: the one
// place its tables are written down, to be read beside the factory server's.
// SQLite's own additions: `runs.synced` (delivered to the server) and the
// index of runs still waiting for delivery.
namespace zmt::history {

inline constexpr int kSqliteSchemaVersion = 1;

inline constexpr const char* kSqliteSchemaV1 = R"sql(
CREATE TABLE IF NOT EXISTS meta(
  key TEXT PRIMARY KEY,
  value TEXT
);
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY,
  station TEXT NOT NULL,
  identifier TEXT NOT NULL,
  link TEXT NOT NULL,
  start_ms INTEGER NOT NULL,
  end_ms INTEGER NOT NULL,
  label TEXT NOT NULL,
  address INTEGER NOT NULL,
  operator TEXT NOT NULL,
  plan TEXT NOT NULL,
  plan_hash TEXT NOT NULL,
  outcome TEXT NOT NULL,
  omitted_steps INTEGER NOT NULL,
  omitted_measurements INTEGER NOT NULL,
  synced INTEGER NOT NULL DEFAULT 0,
  UNIQUE(station, identifier, link, start_ms)
);
CREATE INDEX IF NOT EXISTS runs_by_identifier ON runs(identifier, start_ms);
CREATE INDEX IF NOT EXISTS runs_by_start ON runs(start_ms);
CREATE INDEX IF NOT EXISTS runs_waiting ON runs(id) WHERE synced = 0;
CREATE TABLE IF NOT EXISTS measurements(
  run_id INTEGER NOT NULL REFERENCES runs(id),
  seq INTEGER NOT NULL,
  pass INTEGER NOT NULL,
  line INTEGER NOT NULL,
  name TEXT NOT NULL,
  unit TEXT NOT NULL,
  source TEXT NOT NULL,
  value REAL,
  low REAL,
  high REAL,
  outcome TEXT NOT NULL,
  detail TEXT NOT NULL,
  PRIMARY KEY(run_id, seq)
);
CREATE TABLE IF NOT EXISTS steps(
  run_id INTEGER NOT NULL REFERENCES runs(id),
  seq INTEGER NOT NULL,
  pass INTEGER NOT NULL,
  line INTEGER NOT NULL,
  event TEXT NOT NULL,
  command TEXT NOT NULL,
  answer TEXT NOT NULL,
  expect TEXT NOT NULL,
  verdict TEXT NOT NULL,
  detail TEXT NOT NULL,
  elapsed_ms INTEGER NOT NULL,
  raw_hex TEXT,
  PRIMARY KEY(run_id, seq)
);
INSERT OR IGNORE INTO meta(key, value) VALUES('schema_version', '1');
)sql";

}  // namespace zmt::history
