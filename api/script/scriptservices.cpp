/*
 * Runs one index listing into an open file and holds the bounded store for script texts. The
 * listing places a std::ostream over a callback buffer, so what the dumper streams reaches the
 * IOFile as write calls. The store functions share one function-local static, built by whichever
 * of them is called first.
 */
#include "api/script/scriptservices.h"

#include "io/iofile.h"
#include "objects/containers/memblock.h"
#include "objects/messages/messagehandler.h"
#include "objects/strings/cbstreambuf.h"
#include "search/indexdumper.h"

#include <ostream>

namespace {

constexpr int32_t kEnvironmentStoreSize = 4096;

MemBlock &environmentStore()
{
    static MemBlock store(kEnvironmentStoreSize);
    return store;
}

}  // namespace

namespace ScriptService {

int listIndex(Listing kind, const char *indexFolder, uint32_t flags, const char *pattern, IOFile &out)
{
    IndexDumper dumper;
    dumper.flags = flags;
    if (dumper.open(indexFolder) != 0) {
        messageHandler.showMsgf(1, indexFolder != nullptr ? indexFolder : "");
        return -1;
    }
    cbstreambuf buffer(
        [](void *file, const char *text, int32_t count) {
            return static_cast<int32_t>(static_cast<IOFile *>(file)->write(text, count));
        },
        &out);
    std::ostream stream(&buffer);
    switch (kind) {
    case Listing::kInfo:
        dumper.showInfo(stream);
        break;
    case Listing::kFiles:
        dumper.listFiles(pattern, stream);
        break;
    case Listing::kWords:
        // Only the word listing turns a null pattern into an empty string; the file listing
        // receives the null itself.
        dumper.listWords(pattern != nullptr ? pattern : "", stream);
        break;
    }
    // Hands any text still buffered to the file before success is returned.
    stream.flush();
    return 0;
}

}  // namespace ScriptService

bool keepScriptEnvironmentText(const char *text)
{
    return text != nullptr && environmentStore().strdup(text) != nullptr;
}

void createScriptEnvironmentStore() { environmentStore(); }

void resetScriptEnvironmentTexts() { environmentStore().reset(); }
