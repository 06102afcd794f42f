/* A host written in C, compiled against the public header alone and linked
 * with the engine's shared library only: it starts the engine through the
 * stdcall twins with stdcall callbacks, indexes two documents of its own,
 * reads their text back, shuts down, and then reads, renames and closes
 * documents through the document-information functions. Exit status 0
 * when everything answered as the header says. */
#define _POSIX_C_SOURCE 200809L

#include "trvdll.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(condition)                                                    \
    do {                                                                    \
        if (!(condition)) {                                                 \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

/* What the host's callbacks saw. */
typedef struct Host {
    int logEntries;
    int logForeignData;
    int reports;
    int reportsForeignData;
    int32_t firstCode;
    int32_t lastCode;
} Host;

static Host host;

static void logStdcall(void *userData, int32_t kind, const char *text)
{
    (void)kind;
    (void)text;
    ++host.logEntries;
    if (userData != &host)
        ++host.logForeignData;
}

static int32_t reportStdcall(void *reportData, void *message)
{
    trvMessage record;
    memcpy(&record, message, sizeof record);
    if (reportData != &host)
        ++host.reportsForeignData;
    if (host.reports++ == 0)
        host.firstCode = record.code;
    host.lastCode = record.code;
    return 0;
}

static int staleCalls = 0;
static int32_t staleCdeclReport(void *reportData, void *message)
{
    (void)reportData;
    (void)message;
    ++staleCalls;
    return -2;
}

static void writeFile(const char *path, const char *text)
{
    FILE *file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file != NULL) {
        fputs(text, file);
        fclose(file);
    }
}

static char *readFile(const char *path)
{
    static char buffer[4096];
    size_t n = 0;
    FILE *file = fopen(path, "rb");
    buffer[0] = '\0';
    if (file != NULL) {
        n = fread(buffer, 1, sizeof buffer - 1, file);
        buffer[n] = '\0';
        fclose(file);
    }
    return buffer;
}

int main(void)
{
    char root[] = "/tmp/trvhostXXXXXX";
    char work[600], docs[600], ix[600], one[600], two[600], renamed[600], text[600], command[700], html[4096];
    trvInitInfoStdcall init;
    trvIndexJobStdcall job;
    trvFileConvertJobStdcall convert;
    trvIndexDocInfo info;
    trvIndexHandle handle;
    int16_t result = 7;
    int32_t id;

    if (mkdtemp(root) == NULL) {
        puts("no temporary folder");
        return 1;
    }
    sprintf(work, "%s/work", root);
    sprintf(docs, "%s/docs", root);
    sprintf(ix, "%s/ix", root);
    sprintf(one, "%s/docs/one.txt", root);
    sprintf(two, "%s/docs/two.txt", root);
    sprintf(renamed, "%s/docs/three.txt", root);
    sprintf(text, "%s/one.out", root);
    mkdir(docs, 0700);
    writeFile(one, "alpha beta gamma\r\n");
    writeFile(two, "delta epsilon\r\n");

    /* The engine through tx_DoInit: its log reaches the stdcall callback
     * with the host's data. */
    memset(&init, 0, sizeof init);
    init.structSize = sizeof init;
    strcpy(init.privateDir, work);
    init.pLogFnStdcall = logStdcall;
    init.userDataStdcall = &host;
    tx_DoInit(&init, &result);
    CHECK(result == 0);
    trvsAddToLog("from the C host");
    CHECK(host.logEntries > 0);
    CHECK(host.logForeignData == 0);

    /* An index job through tx_DoIndexJob: the stdcall callback hears it
     * with the host's data, from the test call (code 0) to 1003; the cdecl
     * callback left in the record is never called. */
    memset(&job, 0, sizeof job);
    job.structSize = sizeof job;
    strcpy(job.indexPath, ix);
    strcpy(job.toAdd.dir, docs);
    job.action.create = 1;
    job.action.add = 1;
    job.pReportCallBack = staleCdeclReport;
    job.pReportCallBackStdcall = reportStdcall;
    job.pReportDataStdcall = &host;
    result = 7;
    tx_DoIndexJob(&job, &result);
    CHECK(result == 0);
    CHECK(host.reports > 2);
    CHECK(host.reportsForeignData == 0);
    CHECK(host.firstCode == 0);
    CHECK(host.lastCode == 1003);
    CHECK(staleCalls == 0);

    /* A cdecl-sized record is refused whole. */
    job.structSize = sizeof(trvIndexJob);
    result = 7;
    tx_DoIndexJob(&job, &result);
    CHECK(result == -1);
    CHECK(strcmp(init.lastErrorText, "Parameter Validation Error: Bad Object Pointer trvIndexJob ") == 0);

    result = 7;
    tx_DoGetFileText(one, text, &result);
    CHECK(result == 0);
    CHECK(strncmp(readFile(text), "alpha beta gamma", 16) == 0);

    memset(&convert, 0, sizeof convert);
    convert.structSize = sizeof convert;
    convert.inputFile = one;
    convert.outputBuf = html;
    convert.outputBufSize = sizeof html;
    convert.outputFormat = trvFormatHTML;
    result = 7;
    tx_ConvertFile(&convert, &result);
    CHECK(result == 0);
    CHECK(strstr(html, "alpha") != NULL);
    result = 7;
    tx_RunScript("script.scr", &result);
    CHECK(result == -1);

    result = 7;
    tx_DoShutDown(&result);
    CHECK(result == 0);

    /* The index without the engine. */
    handle = _IndexOpen(ix, trvIndexOpenRead);
    CHECK(handle != NULL);
    memset(&info, 0, sizeof info);
    CHECK(_IndexGetDocInfo(handle, 1, &info) == 0);
    CHECK(info.structSize == sizeof info && sizeof info == 103);
    CHECK(info.docId == 1);
    CHECK(info.fileName != NULL && (strcmp(info.fileName, one) == 0 || strcmp(info.fileName, two) == 0));
    id = _IndexGetDocInfoByName(handle, one, &info) == 0 ? info.docId : 0;
    CHECK(id > 0);
    CHECK(_IndexGetDocInfo(handle, 3, &info) == -1);
    CHECK(_IndexRenameDoc(handle, one, renamed) == -1);
    _IndexClose(handle);
    /* Freed: refused without being read. */
    CHECK(_IndexGetDocInfo(handle, 1, &info) == -1);

    handle = _IndexOpen(ix, trvIndexOpenRead | trvIndexOpenWrite);
    CHECK(handle != NULL);
    CHECK(_IndexRenameDoc(handle, one, renamed) == 0);
    CHECK(_IndexGetDocInfoByName(handle, renamed, &info) == 0 && info.docId == id);
    CHECK(_IndexGetDocInfoByName(handle, one, &info) == -1);
    _IndexClose(handle);

    sprintf(command, "rm -rf '%s'", root);
    if (system(command) != 0)
        puts("the temporary folder stays");
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    puts("a C host runs the stdcall twins and the document-information functions");
    return 0;
}
