#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dataaccess/provider.h"

namespace ado::provider {

/// Reads the rows of another cursor ahead on a thread of its own, so that the provider's work
/// (stepping the statement, reading and converting the values) overlaps with the caller's work
/// on the rows before. The reader hands rows over in batches of `batch_rows`, each value copied
/// into buffers that go round between the two threads, and never holds more than a few
/// batches: memory stays bounded whatever the row count. Rows come out in the order the
/// provider gives them. A failure of the provider reaches the caller where it would have
/// without the reader, after the rows read before it: from Next when stepping failed, from
/// Value when reading the row's values did. Destroying the cursor (or rewinding it)
/// stops the reader after the row it is reading and waits for it.
///
/// While the reader runs, only it calls the provider's cursor; the session that made the
/// cursor must run nothing else until the cursor is gone.
class ReadAheadCursor : public Cursor {
 public:
  ReadAheadCursor(std::unique_ptr<Cursor> source, std::size_t batch_rows);
  ~ReadAheadCursor() override;
  ReadAheadCursor(const ReadAheadCursor&) = delete;
  ReadAheadCursor& operator=(const ReadAheadCursor&) = delete;

  const std::vector<std::string>& ColumnNames() const override { return names_; }
  bool Next() override;
  const Variant& Value(int column) override;
  void Rewind() override;

 private:
  struct Batch {
    std::vector<std::vector<Variant>> rows;  // capacity batch_rows_; `count` of them are filled
    std::size_t count = 0;
    bool last = false;         // the source has nothing after these rows
    std::exception_ptr error;  // why it has nothing more, when it failed
    // The failure came while reading the values of the last row, not while stepping to it:
    // the caller meets it when it reads that row's values, as it would have without a reader.
    bool failed_in_values = false;
  };

  void Start();
  /// Asks the reader to stop and waits for it; afterwards every batch is free again.
  void Stop();
  /// The reader thread: fills free batches and queues them until the rows end, a failure,
  /// or Stop.
  void Read();
  void FillBatch(Batch* batch);

  std::unique_ptr<Cursor> source_;
  const std::vector<std::string> names_;
  const std::size_t batch_rows_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Batch>> batches_;  // owns every batch
  std::vector<Batch*> free_;                     // ready for the reader to fill
  std::deque<Batch*> filled_;                    // queued for the caller, oldest first
  bool stopping_ = false;
  std::atomic<bool> stop_requested_ = false;  // read by the reader between rows

  std::thread reader_;
  Batch* current_ = nullptr;  // the caller's batch
  std::size_t position_ = 0;  // the current row in current_
  bool ended_ = false;        // the caller has seen the last row
};

}  // namespace ado::provider
