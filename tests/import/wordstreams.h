// Word for Windows documents for the tests and fuzz target of the Word
// reader: a main stream and named further streams held in memory, handed
// to the reader as a trvInputSource whose openStream callback serves the
// named streams the way a compound-document source does (each opened
// stream is a record of its own, freed by its release function).
#ifndef TESTS_IMPORT_WORDSTREAMS_H
#define TESTS_IMPORT_WORDSTREAMS_H

#include "import/memorydocument.h"
#include "trvdll.h"

#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

namespace wordstreams {

struct Streams {
    std::string main;
    std::map<std::string, std::string> others;   // by stream name, "1Table"
    int32_t opened = 0;                          // streams opened and not yet released
    bool throwInOthers = false;                  // reading a named stream throws (a damaged compound file)
    memorydoc::Memory memory{nullptr, 0, 0};

    // A record over the main stream; the streams must outlive its readers.
    trvInputSource source(bool withOpenStream = true)
    {
        memory = {reinterpret_cast<const uint8_t *>(main.data()), static_cast<int32_t>(main.size()), 0};
        trvInputSource s = memorydoc::sourceOver(memory, "WordDocument");
        s.userData = &memory;
        if (withOpenStream) {
            s.userData = this;
            s.seek = [](void *user, int32_t p) { return memorydoc::memSeek(&static_cast<Streams *>(user)->memory, p); };
            s.read = [](void *user, void *buffer, int32_t n) {
                return memorydoc::memRead(&static_cast<Streams *>(user)->memory, buffer, n);
            };
            s.openStream = openStream;
        }
        return s;
    }

    struct Opened {
        memorydoc::Memory memory;
        Streams *owner;
    };

    static int32_t openStream(void *user, const char *name, trvInputSource *target)
    {
        Streams &streams = *static_cast<Streams *>(user);
        const auto it = name != nullptr ? streams.others.find(name) : streams.others.end();
        if (it == streams.others.end() || target == nullptr)
            return -1;
        Opened *opened = new (std::nothrow)
            Opened{{reinterpret_cast<const uint8_t *>(it->second.data()), static_cast<int32_t>(it->second.size()), 0},
                   &streams};
        if (opened == nullptr)
            return -1;
        target->clear();
        target->name = it->first.c_str();
        target->size = opened->memory.size;
        target->userData = opened;
        target->seek = [](void *u, int32_t p) { return memorydoc::memSeek(&static_cast<Opened *>(u)->memory, p); };
        target->read = [](void *u, void *buffer, int32_t n) {
            if (static_cast<Opened *>(u)->owner->throwInOthers)
                throw std::runtime_error("damaged stream");
            return memorydoc::memRead(&static_cast<Opened *>(u)->memory, buffer, n);
        };
        target->release = [](void *u) {
            Opened *o = static_cast<Opened *>(u);
            --o->owner->opened;
            delete o;
        };
        ++streams.opened;
        return 0;
    }
};

} // namespace wordstreams

#endif
