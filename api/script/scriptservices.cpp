#include "api/script/scriptservices.h"

#include "objects/containers/memblock.h"
#include "objects/strings/xstring.h"

namespace {

constexpr int32_t kEnvironmentStoreSize = 4096;

int notAvailable(XString &missing, const char *name)
{
    missing.clear();
    missing << "Not available: " << name;
    return ScriptService::kNotAvailable;
}

MemBlock &environmentStore()
{
    static MemBlock store(kEnvironmentStoreSize);
    return store;
}

}  // namespace

namespace ScriptService {

int verifyIndex(const char *, XString &missing) { return notAvailable(missing, "verifyIndex"); }

int listIndex(Listing, const char *, uint32_t, const char *, IOFile &, XString &missing)
{
    return notAvailable(missing, "IndexDumper");
}

int makeReport(SearchResultsFile &, const char *, int32_t, XString &missing)
{
    return notAvailable(missing, "SearchResultsFile::makeReport");
}

int verifyReport(const char *, const char *, const char *, XString &, XString &missing)
{
    return notAvailable(missing, "verifyReport");
}

}  // namespace ScriptService

bool keepScriptEnvironmentText(const char *text)
{
    return text != nullptr && environmentStore().strdup(text) != nullptr;
}

void createScriptEnvironmentStore() { environmentStore(); }

void resetScriptEnvironmentTexts() { environmentStore().reset(); }
