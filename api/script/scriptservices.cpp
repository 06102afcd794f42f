#include "api/script/scriptservices.h"

#include "api/report/searchreport.h"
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

int makeReport(SearchResultsFile &results, const char *reportName, int32_t context, XString &)
{
    return makeSearchReport(results, reportName, context, nullptr, 0);
}

int verifyReport(const char *reportName, const char *document, const char *text, XString &error, XString &)
{
    return ::verifyReport(reportName, document, text, error);
}

}  // namespace ScriptService

bool keepScriptEnvironmentText(const char *text)
{
    return text != nullptr && environmentStore().strdup(text) != nullptr;
}

void createScriptEnvironmentStore() { environmentStore(); }

void resetScriptEnvironmentTexts() { environmentStore().reset(); }
