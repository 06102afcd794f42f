/*
 * Helper threads take numbered entries from one list, import each document without holding the
 * lock, and leave the result in the slot of that number, where take picks it up. The list, the
 * slots and the counters are shared under lock_. The counters keep helpers within the allowed
 * distance of the job.
 */
#include "index/docprefetcher.h"

#include "index/docaddinfo.h"

DocPrefetcher::DocPrefetcher(const char *listName, const Alphabet &alphabet, const Settings &settings)
    : alphabet_(alphabet), settings_(settings)
{
    // With 0 a helper would start an entry only once the job asks for it; below 0 it would still
    // hold back then, while the job waits.
    if (settings_.ahead < 1)
        settings_.ahead = 1;
    list_.open(listName, std::ios::in | std::ios::binary);
    if (!list_.is_open())
        return;
    for (int32_t i = 0; i < settings_.threads; ++i) {
        try {
            threads_.emplace_back(&DocPrefetcher::work, this);
        } catch (...) {
            // Fewer helpers, or none: the job reads the rest itself.
            break;
        }
    }
    // Helpers may already be running, hence the lock. With none started, the flag keeps take from
    // waiting.
    std::lock_guard<std::mutex> guard(lock_);
    if (threads_.empty())
        listEnded_ = true;
}

DocPrefetcher::~DocPrefetcher()
{
    // Destroying a std::thread that is still joinable ends the program.
    stop();
}

void DocPrefetcher::stop()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    room_.notify_all();
    // Joined without the lock, which the helpers need to finish. A helper busy with a document
    // completes it first.
    for (std::thread &t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
    slots_.clear();
}

void DocPrefetcher::work()
{
    std::unique_ptr<ImportRecording::Scratch> scratch;
    try {
        scratch.reset(new ImportRecording::Scratch);
    } catch (...) {
        // No more is read ahead: the job reads the rest itself.
        std::lock_guard<std::mutex> guard(lock_);
        listEnded_ = true;
        ready_.notify_one();
        return;
    }
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
        // With ahead 4 and reached_ 2, entries up to number 5 may be started. The test is repeated
        // after each wake-up.
        if (nextEntry_ - reached_ >= settings_.ahead) {
            room_.wait(guard);
            continue;
        }
        DocAddInfo entry;
        if (listEnded_ || entry.readFull(list_) != 0) {
            listEnded_ = true;
            break;
        }
        // Reading and numbering happen under one lock, so numbers follow the list's order.
        const int64_t n = nextEntry_++;
        try {
            slots_[n];
        } catch (...) {
            // No slot: the job finds none and reads the entry itself.
            continue;
        }
        guard.unlock();
        std::unique_ptr<ImportRecording> recording;
        const bool small = settings_.maxFileBytes <= 0 || entry.FileSize <= settings_.maxFileBytes;
        try {
            if (small)
                recording.reset(new ImportRecording);
            if (recording != nullptr && !recording->record(entry.FileName.c_str(), alphabet_, settings_.limits, *scratch))
                recording.reset();
        } catch (...) {
            recording.reset();
        }
        guard.lock();
        // Looked up again because take may have erased the slot meanwhile; the recording is then
        // dropped. A null recording still marks the slot done.
        const auto slot = slots_.find(n);
        if (slot != slots_.end()) {
            slot->second.done = true;
            slot->second.recording = std::move(recording);
        }
        if (waitingFor_ == n)
            ready_.notify_one();
    }
    // The job may be waiting for an entry no helper will read now.
    ready_.notify_one();
}

std::unique_ptr<ImportRecording> DocPrefetcher::take(int64_t n, const char *name)
{
    std::unique_ptr<ImportRecording> recording;
    {
        std::unique_lock<std::mutex> guard(lock_);
        // One more entry may be read ahead: one helper is enough for it.
        if (n + 1 > reached_) {
            reached_ = n + 1;
            room_.notify_one();
        }
        // Entries the job passed by are of no more use.
        while (!slots_.empty() && slots_.begin()->first < n)
            slots_.erase(slots_.begin());
        for (;;) {
            const auto slot = slots_.find(n);
            if (slot != slots_.end()) {
                if (slot->second.done) {
                    recording = std::move(slot->second.recording);
                    slots_.erase(slot);
                    break;
                }
            } else if (n < nextEntry_ || listEnded_ || stopping_) {
                // No slot for a number already handed out, or no more reading, means nothing will
                // come. Otherwise the entry is in work or still to be taken, and the job waits.
                break;
            }
            waitingFor_ = n;
            ready_.wait(guard);
            waitingFor_ = -1;
        }
    }
    // The slot is used up even when the names differ.
    if (recording != nullptr && (name == nullptr || recording->name() != name))
        recording.reset();
    return recording;
}
