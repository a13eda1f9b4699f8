#pragma once
// Rollback journals earlier versions left in $XDG_CACHE_HOME/Talvex/journal
// when a save in place was cut short. None is rolled back: the old content
// each holds (after an append, the file's old part) becomes a kept copy with
// a record, which the next open of its file names. A journal goes only once
// its copy and the kept folder are flushed; the folder goes once empty.

namespace platform {

void ConvertOldJournals();

}  // namespace platform
