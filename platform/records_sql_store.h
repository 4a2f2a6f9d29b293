#pragma once
// The records store on a database through Qt SQL: a SQLite file (the default,
// VQ5100Records.sqlite in the working folder) or a PostgreSQL server shared by several benches
// ("postgresql://USER@HOST:PORT/DB"). One schema for both, with a version and migrations. Every
// event is written in one transaction; values only ever travel as bound parameters.
//
// Nothing here throws or waits long: a store that is locked, corrupt, from a newer program,
// read-only, full or gone answers with a StoreStatus saying why.
//
// A SQLite file runs with a write-ahead log and a busy time-out, and every transaction is tried
// again while another program holds the lock (for a bounded time), so writers that start at once,
// even on a file that does not exist yet, all get their events in. Opening checks the file
// (PRAGMA quick_check: the whole file up to 8 MB, above that the small tables every opening
// relies on; checkIntegrity checks everything); a damaged file, or one whose damage shows later,
// is named as damaged and nothing more is written into it. A store opened read-only never writes,
// not even a lock file: in a folder that cannot be written it is read as an unchanging file.
//
// Each event carries a stable id (RecordEvent::eventId, 128 random bits), unique in every store:
// an event that reaches a store a second time is not added again. A local file can keep a queue
// of the events it still owes a shared store (records_sync.h sends them).

#include <memory>
#include <optional>
#include <string>

#include "app/records.h"

namespace vq {

inline constexpr const char* kRecordsFileName = "VQ5100Records.sqlite";
// The schema this program writes; a store of a higher version is refused, a lower one migrated.
inline constexpr int kRecordsSchemaVersion = 5;

// Whether opening may create, migrate and write the store.
enum class RecordsAccess { Write, ReadOnly };
// Why a store could not be opened, for the callers that act on it.
enum class RecordsProblem { None, Missing, Damaged, Other };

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
    // Opens (for writing: creating or migrating the schema when needed). Null with the reason in
    // `status` (and its kind in `problem`) when the store cannot be used. Read-only, a store that
    // does not exist is Missing and nothing is created.
    static std::unique_ptr<RecordsSqlStore> open(const RecordsLocation& location,
                                                 StoreStatus& status,
                                                 RecordsAccess access = RecordsAccess::Write,
                                                 RecordsProblem* problem = nullptr);
    ~RecordsSqlStore() override;
    RecordsSqlStore(const RecordsSqlStore&) = delete;
    RecordsSqlStore& operator=(const RecordsSqlStore&) = delete;

    StoreStatus record(const RecordEvent& event, bool* added = nullptr) override;
    StoreStatus recordAll(const std::vector<RecordEvent>& events, int* added = nullptr) override;
    StoreStatus instruments(std::vector<InstrumentSummary>& out) override;
    StoreStatus dueCandidates(double now, int days, std::vector<InstrumentSummary>& out) override;
    StoreStatus instrument(const std::string& serial,
                           std::optional<InstrumentSummary>& out) override;
    StoreStatus timeline(const std::string& serial, std::vector<TimelineEntry>& out) override;
    // Opens the same store read-only where it runs, reads, and closes it.
    std::function<StoreStatus(std::vector<TimelineEntry>&)> timelineReader(
        const std::string& serial) override;
    StoreStatus snapshot(long long eventId, std::string& text) override;
    StoreStatus serials(const std::string& serial, InstrumentSerials& out) override;
    // As record, for a serial change: `joined` false when the new serial already named another
    // instrument's history, so the two were kept apart (the change is in the old one's history).
    StoreStatus recordSerialChange(const RecordEvent& event, bool& joined);

    const RecordsLocation& location() const { return location_; }

    // Damage seen by the opening check or by any statement since (SQLite: "malformed", "not a
    // database"). A damaged store takes no more writes.
    bool damaged() const;
    // The whole check (SQLite: PRAGMA integrity_check, every page, row and index); what it found,
    // one line each, in `findings` (empty: no damage). PostgreSQL keeps its own pages: its check
    // is that the schema can be read.
    StoreStatus checkIntegrity(std::vector<std::string>& findings);

    // ---- the queue of events this (local) store owes a shared one ----
    // From now on every event added is queued too, in its own transaction.
    void setQueueForShared(bool queue);
    // The oldest `limit` queued events, with their settings text and eventId; `id` is this
    // store's.
    StoreStatus queued(int limit, std::vector<TimelineEntry>& out);
    StoreStatus queuedCount(long long& count);
    // Taken off the queue (the shared store has them).
    StoreStatus dequeue(const std::vector<long long>& ids);

  private:
    class Impl;
    explicit RecordsSqlStore(RecordsLocation location);
    RecordsLocation location_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vq
