#pragma once

namespace platform {

/// Whether this process notes termination requests (NoteTerminationRequests was called), so
/// that a child's failure may be a request the console has not yet handed to this process.
bool NotingTerminationRequests();

}  // namespace platform
