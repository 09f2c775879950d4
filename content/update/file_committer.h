#pragma once

#include "content/update/partial_download.h"
#include "platform/core/result.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <memory>
#include <vector>

namespace Tolva {

// Puts verified downloads in place durably, many at a time: the files that finish while a round
// of syncs runs wait for the next round, which syncs their bytes (several at once), renames each
// over its final name and syncs their directories. A file's name thus never points at bytes that a power
// loss could take back, and the cost of a sync is shared by every file of its round. Main thread;
// the syncs run on the pool.
class FileCommitter : public std::enable_shared_from_this<FileCommitter> {
public:
    // False skips the syncs (renames only), for measuring what durability costs; never for a
    // device that may lose power.
    static inline bool Durable = true;

    // Completes (on the main thread) once the file is in place and durable, or failed.
    Tasks::Task<Velmor::Result<void>> Commit(std::shared_ptr<PartialDownload> partial);

private:
    struct Pending {
        std::shared_ptr<PartialDownload> partial;
        Tasks::TaskCompletionSource<Velmor::Result<void>> done;
    };
    static Tasks::Task<> Round(std::shared_ptr<FileCommitter> self, std::vector<Pending> batch);
    void StartRound();

    std::vector<Pending> _pending;
    bool _running = false;
};

// Syncs, renames and syncs the directories of a batch of verified partial files; one result per
// file. Blocks; any thread.
std::vector<Velmor::Result<void>> CommitFiles(std::vector<std::shared_ptr<PartialDownload>> const& files);

}
