// What a host's search-job callback sees of a search, for the searcher's
// tests: every call copied while its record is valid, with the found
// document's notification item read and its hits walked during the call.
#ifndef TESTS_SEARCH_SEARCHRECORDER_H
#define TESTS_SEARCH_SEARCHRECORDER_H

#include "include/trvdll.h"
#include "search/searcher.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One call of the job's callback, copied while the record is valid.
struct Report {
    int32_t code = 0;
    int32_t first = 0;
    intptr_t second = 0;
    std::string text;
    bool hasText = false;
    void *pointer = nullptr;
    // 2004: the text `pointer` shows, which lives only during the call.
    std::string pointerText;
    // 2004: the item as the host reads it during the call.
    uint32_t itemSize = 0;
    std::string fileName;
    std::string displayName;
    std::string title;
    int16_t indexNumber = 0;
    int32_t hitCount = 0;
    std::vector<int32_t> hits; // getNextHit up to its 0
    bool hasHandler = false;
};

// The job's callback: copies every record, answers 1001 with abortAnswer
// (with -1 once abortAfterFinds documents were found, when that is not
// negative), and lets a test act during a 2004.
class Recorder {
public:
    int32_t abortAnswer = 0;
    int32_t abortAfterFinds = -1;
    std::function<void(trvSearchNotificationItem *)> onFound;
    std::vector<Report> reports;
    int32_t finds = 0;

    static int32_t callback(void *data, void *record)
    {
        Recorder &self = *static_cast<Recorder *>(data);
        const trvMessage &message = *static_cast<trvMessage *>(record);
        Report r;
        r.code = message.code;
        r.first = message.first;
        r.second = message.second;
        r.hasText = message.text != nullptr;
        if (r.hasText)
            r.text = message.text;
        r.pointer = message.pointer;
        if (message.code == searchDocFound && message.second != 0) {
            auto *item = reinterpret_cast<trvSearchNotificationItem *>(message.second);
            r.itemSize = item->size;
            r.fileName = item->FileName;
            r.displayName = item->DisplayName;
            r.title = item->Title;
            r.indexNumber = item->indexNumber;
            r.hitCount = item->HitCount;
            r.hasHandler = item->handler != nullptr;
            if (message.pointer != nullptr)
                r.pointerText = static_cast<const char *>(message.pointer);
            if (self.onFound)
                self.onFound(item);
            for (int32_t hit = item->getNextHit(item), n = 0; hit > 0 && n < 1000;
                 hit = item->getNextHit(item), ++n)
                r.hits.push_back(hit);
        }
        if (message.code == searchDocFound)
            ++self.finds;
        self.reports.push_back(r);
        if (message.code != searchAbortQuery)
            return 0;
        if (self.abortAfterFinds >= 0 && self.finds >= self.abortAfterFinds)
            return -1;
        return self.abortAnswer;
    }

    // The reports of one code.
    std::vector<Report> of(int32_t code) const
    {
        std::vector<Report> out;
        for (const Report &r : reports)
            if (r.code == code)
                out.push_back(r);
        return out;
    }

    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> c;
        for (const Report &r : reports)
            c.push_back(r.code);
        return c;
    }
};

#endif
