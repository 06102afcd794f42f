/* textrova: a small host of the engine's C interface. It indexes a folder
 * (creating the index the first time, bringing it up to date afterwards),
 * runs one request over the index and prints what it found, best first.
 *
 *   textrova [--folder DIR] [--index DIR] [--max N] REQUEST
 *
 * Exit status: 0 when documents were found, 1 when none were, 2 for a
 * failure (a missing folder, a bad request, a damaged index...), with the
 * engine's message on the standard error stream.
 *
 * Only the public header and the library are used, as any host would. */
#define _XOPEN_SOURCE 700

#include "trvdll.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#ifndef TEXTROVA_SAMPLE_DIR
#define TEXTROVA_SAMPLE_DIR "sample"
#endif

enum { kExitFound = 0, kExitNotFound = 1, kExitFailure = 2 };

typedef struct HostState {
    int failed;          /* the engine showed an error */
    int progress;        /* progress lines go to a terminal */
    time_t lastProgress; /* when the last one was drawn */
    int progressShown;
} HostState;

/* A message arrives as a list of NUL-terminated texts, the finished text
 * first; only that one is shown. */
static void showError(void *userData, const char *textList)
{
    HostState *state = (HostState *)userData;
    state->failed = 1;
    if (textList != NULL)
        fprintf(stderr, "textrova: %s\n", textList);
}

static void showInfo(void *userData, const char *textList)
{
    (void)userData;
    (void)textList; /* "No files retrieved" and the like: the exit status says it */
}

static int32_t askYesNo(void *userData, const char *textList)
{
    (void)userData;
    (void)textList;
    return 0; /* a batch program never halts a job on a question */
}

static int32_t askYesNoAll(void *userData, const char *textList)
{
    (void)userData;
    (void)textList;
    return trvAnswerNo;
}

static void beep(void *userData) { (void)userData; }

static int32_t indexProgress(void *reportData, void *report)
{
    HostState *state = (HostState *)reportData;
    const trvMessage *message = (const trvMessage *)report;
    const trvIndexProgressInfo *info;
    time_t now;
    if (!state->progress || message == NULL || message->pointer == NULL)
        return 0;
    now = time(NULL);
    if (now == state->lastProgress)
        return 0;
    state->lastProgress = now;
    info = (const trvIndexProgressInfo *)message->pointer;
    fprintf(stderr, "\rIndexing: %ld files done, %ld%%   ", (long)info->filesDone,
            (long)info->percentDone);
    state->progressShown = 1;
    return 0;
}

static void endProgress(HostState *state)
{
    if (state->progressShown)
        fprintf(stderr, "\r%60s\r", "");
    state->progressShown = 0;
}

static int isFolder(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static int makeFolder(const char *path)
{
    return mkdir(path, 0700) == 0 || errno == EEXIST ? 0 : -1;
}

/* Copies text into a fixed field; -1 when it does not fit. */
static int setField(char *field, size_t size, const char *text)
{
    size_t n = strlen(text);
    if (n >= size)
        return -1;
    memcpy(field, text, n + 1);
    return 0;
}

/* Each folder gets an index of its own under the private folder: a hash of
 * its whole name tells them apart. */
static unsigned long folderKey(const char *folder)
{
    unsigned long hash = 2166136261ul;
    for (; *folder != '\0'; ++folder)
        hash = ((hash ^ (unsigned char)*folder) * 16777619ul) & 0xfffffffful;
    return hash;
}

static void usage(void)
{
    fprintf(stderr, "usage: textrova [--folder DIR] [--index DIR] [--max N] REQUEST\n");
}

/* The index job: create the index when the folder holds none, otherwise
 * add what changed and drop what went. */
static int indexFolder(const char *folder, const char *indexDir, HostState *state)
{
    trvIndexJob job;
    trvIndexInfo info;
    int16_t result = -1;
    char spec[520];

    memset(&info, 0, sizeof info);
    info.structSize = sizeof info;
    memset(&job, 0, sizeof job);
    job.structSize = sizeof job;
    job.pReportCallBack = indexProgress;
    job.pReportData = state;
    if (setField(job.indexPath, sizeof job.indexPath, indexDir) != 0 ||
        setField(job.indexName, sizeof job.indexName, "textrova") != 0)
        return -1;
    if (snprintf(spec, sizeof spec, "%s/INDEX_I.IX", indexDir) >= (int)sizeof spec)
        return -1;
    if (access(spec, F_OK) != 0) {
        job.action.create = 1;
    } else {
        /* An index that cannot be read is reported, never made anew over
         * the old files. */
        trvsGetIndexInfo(indexDir, &info, &result);
        if (result != 0) {
            fprintf(stderr, "textrova: the index in %s is damaged\n", indexDir);
            state->failed = 1;
            return -1;
        }
        job.action.removeDeleted = 1;
    }
    if (snprintf(spec, sizeof spec, "%s<+>", folder) >= (int)sizeof spec ||
        setField(job.toAdd.dir, sizeof job.toAdd.dir, spec) != 0)
        return -1;
    job.action.add = 1;
    trvsDoIndexJob(&job, &result);
    endProgress(state);
    return result;
}

static int searchIndex(const char *indexDir, const char *request, int32_t max, HostState *state)
{
    trvSearchJob job;
    trvRetrievedFileTable table;
    int16_t result = -1;
    char indexes[520];
    size_t n = strlen(indexDir);
    int32_t i;
    int status;

    if (n + 2 > sizeof indexes)
        return kExitFailure;
    memcpy(indexes, indexDir, n);
    indexes[n] = '\0';
    indexes[n + 1] = '\0';

    memset(&table, 0, sizeof table);
    table.fileTable = (trvRetrievedFileItem *)calloc((size_t)max, sizeof *table.fileTable);
    table.sortOrder = (int32_t *)calloc((size_t)max, sizeof *table.sortOrder);
    table.maxCount = max;
    if (table.fileTable == NULL || table.sortOrder == NULL) {
        free(table.fileTable);
        free(table.sortOrder);
        fprintf(stderr, "textrova: not enough memory\n");
        return kExitFailure;
    }

    memset(&job, 0, sizeof job);
    job.structSize = sizeof job;
    job.request2 = request;
    if (strlen(request) < sizeof job.request)
        memcpy(job.request, request, strlen(request) + 1);
    job.sortFlags = 16; /* best score first */
    job.action.searchIndexes = 1;
    job.indexesToSearch = indexes;
    job.output.listingFlags = trvListingToResultsBuffer;
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = (int16_t)max;

    state->failed = 0;
    trvsDoSearchJob(&job, &result);
    if (state->failed) {
        status = kExitFailure;
    } else {
        for (i = 0; i < table.count; ++i) {
            const int32_t at = table.sortOrder[i];
            const trvRetrievedFileItem *item;
            if (at < 0 || at >= table.maxCount)
                continue;
            item = &table.fileTable[at];
            printf("%4ld  %8lu  %6lu  %s\n", (long)(i + 1), (unsigned long)item->Score,
                   (unsigned long)item->HitCount, item->FileName);
        }
        printf("%ld documents, %ld hits\n", (long)job.fileCount, (long)job.hitCount);
        status = job.fileCount > 0 ? kExitFound : kExitNotFound;
    }
    free(table.fileTable);
    free(table.sortOrder);
    return status;
}

int main(int argc, char **argv)
{
    const char *folder = TEXTROVA_SAMPLE_DIR;
    const char *indexArg = NULL;
    const char *request = NULL;
    long max = 20;
    char work[512], privateDir[512], indexDir[512];
    char folderPath[PATH_MAX], indexPath[PATH_MAX];
    const char *tmp = getenv("TMPDIR");
    HostState state;
    trvInitInfo init;
    int16_t result = -1;
    int status;
    int i;

    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else if (strcmp(argv[i], "--index") == 0 && i + 1 < argc) {
            indexArg = argv[++i];
        } else if (strcmp(argv[i], "--max") == 0 && i + 1 < argc) {
            char *end = NULL;
            max = strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || max < 1 || max > 32000) {
                fprintf(stderr, "textrova: --max takes a number from 1 to 32000\n");
                return kExitFailure;
            }
        } else if (argv[i][0] == '-' && argv[i][1] == '-' && request == NULL) {
            usage();
            return kExitFailure;
        } else if (request == NULL) {
            request = argv[i];
        } else {
            usage();
            return kExitFailure;
        }
    }
    if (request == NULL) {
        usage();
        return kExitFailure;
    }
    if (!isFolder(folder) || realpath(folder, folderPath) == NULL) {
        fprintf(stderr, "textrova: no folder %s\n", folder);
        return kExitFailure;
    }
    /* The engine works in its private folder: every name it gets is whole. */
    folder = folderPath;

    /* The engine's own files and, by default, the index live in a private
     * folder of this user's, never in the folder searched. */
    if (tmp == NULL || *tmp == '\0')
        tmp = "/tmp";
    if (snprintf(work, sizeof work, "%s/textrova-%ld", tmp, (long)getuid()) >= (int)sizeof work ||
        snprintf(privateDir, sizeof privateDir, "%s/private", work) >= (int)sizeof privateDir ||
        snprintf(indexDir, sizeof indexDir, "%s/index-%08lx", work, folderKey(folder)) >=
            (int)sizeof indexDir) {
        fprintf(stderr, "textrova: TMPDIR is too long\n");
        return kExitFailure;
    }
    if (makeFolder(work) != 0 || makeFolder(privateDir) != 0) {
        fprintf(stderr, "textrova: cannot make %s\n", privateDir);
        return kExitFailure;
    }
    if (indexArg != NULL) {
        if (strlen(indexArg) >= sizeof indexDir) {
            fprintf(stderr, "textrova: the index folder's name is too long\n");
            return kExitFailure;
        }
        strcpy(indexDir, indexArg);
    }
    if (makeFolder(indexDir) != 0 || realpath(indexDir, indexPath) == NULL) {
        fprintf(stderr, "textrova: cannot make %s\n", indexDir);
        return kExitFailure;
    }

    memset(&state, 0, sizeof state);
    state.progress = isatty(2);
    memset(&init, 0, sizeof init);
    init.structSize = sizeof init;
    setField(init.privateDir, sizeof init.privateDir, privateDir);
    init.pShowErrorFn = showError;
    init.pShowInfoFn = showInfo;
    init.pAskYesNoFn = askYesNo;
    init.pAskYesNoAllFn = askYesNoAll;
    init.pBeepFn = beep;
    init.userData = &state;
    trvsDoInit(&init, &result);
    if (result != 0) {
        fprintf(stderr, "textrova: the engine did not start: %s\n",
                init.lastErrorText != NULL ? init.lastErrorText : "");
        return kExitFailure;
    }

    if (indexFolder(folder, indexPath, &state) != 0 || state.failed) {
        if (!state.failed)
            fprintf(stderr, "textrova: indexing %s into %s failed\n", folder, indexPath);
        status = kExitFailure;
    } else {
        status = searchIndex(indexPath, request, (int32_t)max, &state);
    }
    trvsDoShutDown(&result);
    return status;
}
