/*
 * Builds one WordNet on the first request and hands that same object back later for as long as it
 * is open.
 */
#include "search/wordnetslot.h"

#include "objects/messages/debuglog.h"

WordNetSlot::~WordNetSlot()
{
    delete wordNet_;
}

WordNet *WordNetSlot::get(const char *homeFolder)
{
    if (wordNet_ == nullptr && !tried_) {
        tried_ = true;
        wordNet_ = new (std::nothrow) WordNet;
        if (wordNet_ == nullptr)
            return nullptr;
        XFilename folder(homeFolder != nullptr ? homeFolder : "");
        folder.append("WordNet");
        debugLog("Opening WordNet Thesaurus... ", folder.c_str());
        wordNet_->open(folder.c_str());
        if (!wordNet_->isOpen())
            return nullptr;
        debugLog("WordNet Thesaurus opened OK");
        return wordNet_;
    }
    // A WordNet that failed to open stays allocated until the destructor, so the pointer alone
    // proves nothing.
    return wordNet_ != nullptr && wordNet_->isOpen() ? wordNet_ : nullptr;
}
