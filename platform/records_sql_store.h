#pragma once
// The records store on a database through Qt SQL: a SQLite file (the default,
// VQ5100Records.sqlite in the working folder) or a PostgreSQL server shared by several benches
// ("postgresql://USER@HOST:PORT/DB"). One schema for both, with a version and migrations. Every
// event is written in one transaction; values only ever travel as bound parameters.
//
// Nothing here throws or waits long: a store that is locked, corrupt, from a newer program,
// read-only, full or gone answers with a StoreStatus saying why.

#include <memory>
#include <optional>
#include <string>

#include "app/records.h"

namespace vq {

inline constexpr const char* kRecordsFileName = "VQ5100Records.sqlite";
// The schema this program writes; a store of a higher version is refused, a lower one migrated.
inline constexpr int kRecordsSchemaVersion = 2;

struct RecordsLocation {
    bool postgres = false;
    std::string path;  // SQLite: the file
    std::string user, password, host, database;
    int port = 5432;
    // For messages: the file, or the URL without a password.
    std::string describe() const;
};

// "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB" (also "postgres://"), else a SQLite file name,
// relative to `workDir`; empty: the default file in `workDir`. Nothing for a PostgreSQL URL that
// lacks a host or a database (`error` says why).
std::optional<RecordsLocation> ParseRecordsLocation(const std::string& text,
                                                    const std::string& workDir,
                                                    std::string* error = nullptr);

class RecordsSqlStore final : public RecordsStore {
  public:
    // Opens (creating or migrating the schema when needed). Null with the reason in `status` when
    // the store cannot be used.
    static std::unique_ptr<RecordsSqlStore> open(const RecordsLocation& location,
                                                 StoreStatus& status);
    ~RecordsSqlStore() override;
    RecordsSqlStore(const RecordsSqlStore&) = delete;
    RecordsSqlStore& operator=(const RecordsSqlStore&) = delete;

    StoreStatus record(const RecordEvent& event, bool* added = nullptr) override;
    StoreStatus recordAll(const std::vector<RecordEvent>& events, int* added = nullptr) override;
    StoreStatus instruments(std::vector<InstrumentSummary>& out) override;
    StoreStatus timeline(const std::string& serial, std::vector<TimelineEntry>& out) override;
    StoreStatus snapshot(long long eventId, std::string& text) override;

    const RecordsLocation& location() const { return location_; }

  private:
    class Impl;
    explicit RecordsSqlStore(RecordsLocation location);
    RecordsLocation location_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vq
