// CheckpointClock: when the word loop of a document asks for a position
// to mark and when it shows its progress. Both the loop that indexes a
// document and the one that reads it ahead on a helper thread count with
// it, so that the helper asks the document exactly what the indexer will.
#ifndef INDEX_CHECKPOINTCLOCK_H
#define INDEX_CHECKPOINTCLOCK_H

#include <cstdint>

class CheckpointClock {
public:
    static constexpr int32_t kWordsPerCheckpoint = 500;
    static constexpr int32_t kSlack = 535;

    // A line of `words` words was read: true when a checkpoint is due,
    // where the loop asks the document's position.
    bool lineRead(int32_t words)
    {
        const int32_t before = count_ + words;
        count_ = before + 1;
        return before > kWordsPerCheckpoint;
    }

    // At a checkpoint, with whether a position was had: true when the
    // progress is to be shown now.
    bool progressDue(bool positioned)
    {
        if (positioned)
            count_ = 0;
        if (count_ > kSlack)
            count_ = 0;
        if (count_ != 0 && count_ <= quiet_)
            return false;
        quiet_ = count_ + kWordsPerCheckpoint;
        return true;
    }

private:
    int32_t count_ = 0;   // words since the last checkpoint
    int32_t quiet_ = 0;   // no progress is shown up to this count
};

#endif
