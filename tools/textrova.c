/* textrova: a small host of the engine's C interface. It indexes a folder
 * (creating the index the first time, bringing it up to date afterwards),
 * runs one request over the index and prints what it found, best first;
 * or it runs a script of the engine's (--script). `textrova --help`
 * describes its options.
 *
 * Only the public header and the library are used, as any host would.
 *
 * The command line is one table (kOptions): each row names an option, the
 * name of its value (or none for a switch), the function that stores it
 * in Options and its help text. An option that starts another kind of run
 * sets Options.mode; main() runs each mode. */
#define _XOPEN_SOURCE 700
#define _DEFAULT_SOURCE /* flock */

#include "trvdll.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <iconv.h>
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#ifndef TEXTROVA_SAMPLE_DIR
#define TEXTROVA_SAMPLE_DIR "sample"
#endif

enum { kExitFound = 0, kExitNotFound = 1, kExitFailure = 2, kExitInterrupted = 130 };

/* Values of the engine's binaryFiles option. */
enum { kBinaryFilter = 1, kBinaryText = 2, kBinarySkip = 3 };

/* Report codes of the index job that the host follows. */
enum {
    kReportDocFailed = 3010,     /* the file could not be opened or read */
    kReportBinarySkipped = 3011  /* the file is binary and was left out */
};

/* ------------------------------------------------------------ options --- */

typedef enum Mode { kModeSearch, kModeScript, kModeHelp, kModeVersion } Mode;

typedef struct Options {
    Mode mode;
    const char *folder;   /* the folder indexed and searched */
    int folderGiven;      /* --folder was named */
    const char *indexArg; /* --index, or NULL for the folder's own index */
    long max;             /* entries of the results table */
    int noUpdate;         /* search the index as it stands */
    int binaryFiles;      /* the engine's binaryFiles value */
    int json;             /* results as one JSON object */
    int verbose;          /* name every file passed over */
    const char *htmlDir;  /* --html: the folder of the converted pages */
    const char *report;   /* --report: the search report to write */
    char *request;        /* the words after the options, joined by blanks */
    const char *script;   /* --script: the script file to run */
} Options;

typedef int (*OptionFn)(Options *options, const char *value);

typedef struct OptionSpec {
    const char *name;  /* long name, without the leading "--" */
    char shortName;    /* 0 when there is none */
    const char *value; /* the value's name in the help, NULL for a switch */
    OptionFn set;      /* stores the value; -1 (after a message) refuses it */
    const char *help;  /* lines of help, each ended by '\n' */
} OptionSpec;

static int setFolder(Options *options, const char *value)
{
    options->folder = value;
    options->folderGiven = 1;
    return 0;
}

static int setIndex(Options *options, const char *value)
{
    options->indexArg = value;
    return 0;
}

static int setMax(Options *options, const char *value)
{
    char *end = NULL;
    errno = 0;
    options->max = strtol(value, &end, 10);
    if (errno != 0 || end == value || *end != '\0' || options->max < 1 || options->max > 32000) {
        fprintf(stderr, "textrova: --max takes a number from 1 to 32000\n");
        return -1;
    }
    return 0;
}

static int setNoUpdate(Options *options, const char *value)
{
    (void)value;
    options->noUpdate = 1;
    return 0;
}

static int setBinaryFiles(Options *options, const char *value)
{
    if (strcmp(value, "skip") == 0) {
        options->binaryFiles = kBinarySkip;
    } else if (strcmp(value, "filter") == 0) {
        options->binaryFiles = kBinaryFilter;
    } else if (strcmp(value, "text") == 0) {
        options->binaryFiles = kBinaryText;
    } else {
        fprintf(stderr, "textrova: --binary-files takes skip, filter or text\n");
        return -1;
    }
    return 0;
}

static int setJson(Options *options, const char *value)
{
    (void)value;
    options->json = 1;
    return 0;
}

static int setVerbose(Options *options, const char *value)
{
    (void)value;
    options->verbose = 1;
    return 0;
}

static int setHtml(Options *options, const char *value)
{
    options->htmlDir = value;
    return 0;
}

static int setReport(Options *options, const char *value)
{
    options->report = value;
    return 0;
}

static int setScript(Options *options, const char *value)
{
    options->script = value;
    options->mode = kModeScript;
    return 0;
}

static int setHelp(Options *options, const char *value)
{
    (void)value;
    options->mode = kModeHelp;
    return 0;
}

static int setVersion(Options *options, const char *value)
{
    (void)value;
    options->mode = kModeVersion;
    return 0;
}

static const OptionSpec kOptions[] = {
    {"folder", 0, "DIR", setFolder,
     "the folder to index and search, with its sub-folders (default: the\n"
     "sample folder of the source tree)\n"},
    {"index", 0, "DIR", setIndex,
     "the folder of the index (default: one index a folder, under\n"
     "$TMPDIR/textrova-UID); an index belongs to the folder it was made for\n"},
    {"max", 0, "N", setMax, "list at most N documents, best first (default 20)\n"},
    {"no-update", 0, NULL, setNoUpdate,
     "search the index as it stands, without looking for changed files\n"
     "first: the answer takes milliseconds instead of a walk over the whole\n"
     "folder, but misses what changed since the last update\n"},
    {"binary-files", 0, "skip|filter|text", setBinaryFiles,
     "binary files (programs, images...) found while indexing: left out\n"
     "(skip, the default), read for the runs of text in them (filter), or\n"
     "read as text (text); it applies to the files added by this run\n"},
    {"json", 0, NULL, setJson,
     "print the results as one JSON object (rank, score, hits, name, size,\n"
     "date of each document, and the totals) for scripts\n"},
    {"script", 0, "FILE", setScript,
     "run the engine's script FILE instead of a search (its first line is\n"
     "TEXTROVA SCRIPT) and print its output lines; the whole output, with\n"
     "the listings sent to it, goes to FILE's log beside it (FILE.log)\n"},
    {"verbose", 'v', NULL, setVerbose, "name every file that indexing left out or could not read\n"},
    {"html", 0, "DIR", setHtml,
     "convert each document listed to HTML with its hits in bold, into\n"
     "DIR/RANK.html (DIR is made when missing), and print each page's path\n"
     "after its document\n"},
    {"report", 0, "FILE", setReport,
     "write a search report of the documents found into FILE: every\n"
     "document with the 30 words around each of its hits, the hits' lines\n"
     "marked; textrova reads it back as a document (a \"Search Report\")\n"},
    {"help", 'h', NULL, setHelp, "print this help and exit\n"},
    {"version", 0, NULL, setVersion, "print the engine's version and exit\n"},
};

enum { kOptionCount = sizeof kOptions / sizeof kOptions[0] };

static void printHelp(void)
{
    size_t i;
    printf("usage: textrova [OPTION]... REQUEST...\n"
           "\n"
           "Indexes a folder (the first run creates its index, later runs add\n"
           "what changed and drop what went), then answers the request over the\n"
           "index and lists the documents found, best first. The words of the\n"
           "request are joined by blanks: textrova general public license\n"
           "finds the phrase. A word that begins with '-' follows \"--\".\n"
           "\n"
           "Options:\n");
    for (i = 0; i < kOptionCount; ++i) {
        const OptionSpec *o = &kOptions[i];
        char head[64];
        const char *line = o->help;
        if (o->shortName != 0)
            snprintf(head, sizeof head, "-%c, --%s%s%s", o->shortName, o->name, o->value ? "=" : "",
                     o->value ? o->value : "");
        else
            snprintf(head, sizeof head, "    --%s%s%s", o->name, o->value ? "=" : "", o->value ? o->value : "");
        printf("  %s\n", head);
        while (*line != '\0') {
            const char *end = strchr(line, '\n');
            if (end == NULL)
                end = line + strlen(line);
            printf("        %.*s\n", (int)(end - line), line);
            line = *end == '\0' ? end : end + 1;
        }
    }
    printf("\n"
           "Use --no-update when the folder changes seldom or its walk is slow (a\n"
           "large tree), and run once without it after changes; the default, an\n"
           "update before every search, always answers over the files as they are.\n"
           "\n"
           "Exit status: 0 when documents were found, 1 when none were, 2 for a\n"
           "failure (a bad option or request, a missing folder, an index in use\n"
           "or made for another folder...), 130 when Ctrl-C stopped indexing.\n"
           "With --script: 0 when every line of the script ran, 1 when a line\n"
           "failed (its output says which), 2 when the script could not be run.\n");
}

static void printVersion(void)
{
    trvVersionInfo version;
    memset(&version, 0, sizeof version);
    trvsVersionEx(&version);
    printf("textrova (engine %ld.%ld, build %ld)\n", (long)version.majorVersion, (long)version.minorVersion,
           (long)version.build);
}

static int usageError(void)
{
    fprintf(stderr, "Try 'textrova --help' for more information.\n");
    return kExitFailure;
}

static const OptionSpec *findOption(const char *arg, size_t nameLength)
{
    size_t i;
    for (i = 0; i < kOptionCount; ++i) {
        const OptionSpec *o = &kOptions[i];
        if (arg[1] == '-' ? strlen(o->name) == nameLength && strncmp(o->name, arg + 2, nameLength) == 0
                          : o->shortName != 0 && o->shortName == arg[1] && arg[2] == '\0')
            return o;
    }
    return NULL;
}

/* Appends a word of the request, a blank before all but the first. */
static int addWord(Options *options, const char *word)
{
    const size_t had = options->request != NULL ? strlen(options->request) : 0;
    const size_t n = strlen(word);
    char *joined = (char *)realloc(options->request, had + n + 2);
    if (joined == NULL) {
        fprintf(stderr, "textrova: not enough memory\n");
        return -1;
    }
    if (had > 0)
        joined[had] = ' ';
    memcpy(joined + (had > 0 ? had + 1 : 0), word, n + 1);
    options->request = joined;
    return 0;
}

/* Reads the command line into options: "--name value", "--name=value", the
 * short forms, "--" before words that begin with '-'. 0, or -1 after the
 * message. */
static int parseOptions(int argc, char **argv, Options *options)
{
    int words = 0; /* past "--": everything is a word */
    int i;
    for (i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const OptionSpec *o;
        const char *value = NULL;
        size_t nameLength;
        if (words || arg[0] != '-' || arg[1] == '\0') {
            if (addWord(options, arg) != 0)
                return -1;
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            words = 1;
            continue;
        }
        nameLength = strcspn(arg + 2, "=");
        o = findOption(arg, nameLength);
        if (o == NULL) {
            fprintf(stderr, "textrova: unknown option %s\n", arg);
            return -1;
        }
        if (arg[1] == '-' && arg[2 + nameLength] == '=')
            value = arg + 3 + nameLength;
        if (o->value == NULL && value != NULL) {
            fprintf(stderr, "textrova: --%s takes no value\n", o->name);
            return -1;
        }
        if (o->value != NULL && value == NULL) {
            if (i + 1 >= argc) {
                fprintf(stderr, "textrova: --%s needs %s\n", o->name, o->value);
                return -1;
            }
            value = argv[++i];
        }
        if (o->set(options, value) != 0)
            return -1;
    }
    return 0;
}

/* ---------------------------------------------------------- encodings --- */

/* The engine reads and writes Windows-1252; the terminal speaks the
 * locale's encoding. Requests go in converted, texts come back converted.
 * File names are the file system's bytes: a name that is valid UTF-8 is
 * shown as it is, any other (a container member's, say) as Windows-1252. */
typedef struct Encoding {
    iconv_t toEngine;   /* locale to Windows-1252 */
    iconv_t toLocale;   /* Windows-1252 to the locale */
    iconv_t toUtf8;     /* Windows-1252 to UTF-8, for JSON */
    int localeIsUtf8;
} Encoding;

static Encoding encoding;

static int openEncoding(void)
{
    const char *codeset;
    setlocale(LC_ALL, "");
    codeset = nl_langinfo(CODESET);
    /* The C locale's ASCII is read as UTF-8: a request typed there comes
     * from a terminal that nearly always sends UTF-8, and ASCII is the same
     * in both. */
    if (codeset == NULL || *codeset == '\0' || strcmp(codeset, "ANSI_X3.4-1968") == 0)
        codeset = "UTF-8";
    encoding.localeIsUtf8 = strcmp(codeset, "UTF-8") == 0;
    encoding.toEngine = iconv_open("WINDOWS-1252", codeset);
    encoding.toLocale = iconv_open(codeset, "WINDOWS-1252");
    encoding.toUtf8 = iconv_open("UTF-8", "WINDOWS-1252");
    if (encoding.toEngine == (iconv_t)-1 || encoding.toLocale == (iconv_t)-1 || encoding.toUtf8 == (iconv_t)-1) {
        fprintf(stderr, "textrova: no conversion between %s and Windows-1252\n", codeset);
        return -1;
    }
    return 0;
}

static void closeEncoding(void)
{
    if (encoding.toEngine != (iconv_t)-1 && encoding.toEngine != NULL)
        iconv_close(encoding.toEngine);
    if (encoding.toLocale != (iconv_t)-1 && encoding.toLocale != NULL)
        iconv_close(encoding.toLocale);
    if (encoding.toUtf8 != (iconv_t)-1 && encoding.toUtf8 != NULL)
        iconv_close(encoding.toUtf8);
}

/* The text converted by `cd` into new memory (the caller frees it). A
 * character without a counterpart fails the conversion when `strict`,
 * else it becomes '?'. NULL on a failure. */
static char *convertText(iconv_t cd, const char *text, int strict)
{
    size_t inLeft = strlen(text);
    size_t size = inLeft * 4 + 8;
    char *out = (char *)malloc(size);
    char *in = (char *)text;
    char *at = out;
    size_t outLeft = size - 1;
    if (out == NULL)
        return NULL;
    iconv(cd, NULL, NULL, NULL, NULL);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &at, &outLeft) != (size_t)-1)
            break;
        if (errno == E2BIG || strict || outLeft == 0) {
            free(out);
            return NULL;
        }
        /* EILSEQ or EINVAL: one byte stands for the character */
        *at++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    *at = '\0';
    return out;
}

static int isUtf8(const char *text)
{
    const unsigned char *s = (const unsigned char *)text;
    while (*s != '\0') {
        int follow;
        if (*s < 0x80) {
            ++s;
            continue;
        }
        if (*s >= 0xc2 && *s <= 0xdf)
            follow = 1;
        else if (*s >= 0xe0 && *s <= 0xef)
            follow = 2;
        else if (*s >= 0xf0 && *s <= 0xf4)
            follow = 3;
        else
            return 0;
        for (++s; follow > 0; --follow, ++s)
            if ((*s & 0xc0) != 0x80)
                return 0;
    }
    return 1;
}

/* Prints a text of the engine (a name, a message) in the locale's
 * encoding. */
static void printText(FILE *stream, const char *text)
{
    char *converted = NULL;
    if (!isUtf8(text) || !encoding.localeIsUtf8)
        converted = convertText(encoding.toLocale, text, 0);
    fputs(converted != NULL ? converted : text, stream);
    free(converted);
}

/* ------------------------------------------------------------ Ctrl-C --- */

/* Set by the first SIGINT; the jobs' callbacks answer their abort query
 * with a stop while it is set. The handler resets itself, so a second
 * Ctrl-C ends the program at once (the next run repairs the index). */
static volatile sig_atomic_t interrupted = 0;

static void onInterrupt(int signal)
{
    (void)signal;
    interrupted = 1;
}

static void catchInterrupt(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, NULL);
}

/* ----------------------------------------------------- engine callbacks --- */

enum { kAbortQuery = 1001, kStopAfterSaving = -1 };

typedef struct HostState {
    int failed;          /* the engine showed an error */
    int progress;        /* progress lines go to a terminal */
    int verbose;         /* name the files passed over */
    time_t lastProgress; /* when the last one was drawn */
    int progressShown;
    long filesDone;      /* totals of the index job */
    long binarySkipped;
    long unreadable;
} HostState;

static void endProgress(HostState *state)
{
    if (state->progressShown)
        fprintf(stderr, "\r%60s\r", "");
    state->progressShown = 0;
}

/* A message arrives as a list of NUL-terminated texts, the finished text
 * first; only that one is shown. */
static void showError(void *userData, const char *textList)
{
    HostState *state = (HostState *)userData;
    state->failed = 1;
    endProgress(state);
    if (textList == NULL)
        return;
    /* the engine's texts begin with their kind and number: "$E 0116 " */
    if (textList[0] == '$' && textList[1] != '\0' && textList[2] == ' ' &&
        strspn(textList + 3, "0123456789") == 4 && textList[7] == ' ')
        textList += 8;
    fputs("textrova: ", stderr);
    printText(stderr, textList);
    fputc('\n', stderr);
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

static void namePassedOver(HostState *state, const char *why, const trvIndexProgressInfo *info)
{
    if (!state->verbose || info->fileName == NULL)
        return;
    endProgress(state);
    fputs("textrova: ", stderr);
    fputs(why, stderr);
    fputs(": ", stderr);
    printText(stderr, info->fileName);
    fputc('\n', stderr);
}

static int32_t indexProgress(void *reportData, void *report)
{
    HostState *state = (HostState *)reportData;
    const trvMessage *message = (const trvMessage *)report;
    const trvIndexProgressInfo *info;
    time_t now;
    if (message == NULL)
        return 0;
    if (message->code == kAbortQuery)
        return interrupted ? kStopAfterSaving : 0;
    if (message->pointer == NULL)
        return 0;
    info = (const trvIndexProgressInfo *)message->pointer;
    state->filesDone = info->filesDone;
    state->binarySkipped = info->binarySkipped;
    state->unreadable = info->openFailures;
    if (message->code == kReportBinarySkipped)
        namePassedOver(state, "binary, left out", info);
    else if (message->code == kReportDocFailed)
        namePassedOver(state, "could not be read", info);
    if (!state->progress)
        return 0;
    now = time(NULL);
    if (now == state->lastProgress)
        return 0;
    state->lastProgress = now;
    fprintf(stderr, "\rIndexing: %ld files done, %ld%%   ", (long)info->filesDone, (long)info->percentDone);
    state->progressShown = 1;
    return 0;
}

static int32_t searchProgress(void *reportData, void *report)
{
    const trvMessage *message = (const trvMessage *)report;
    (void)reportData;
    return message != NULL && message->code == kAbortQuery && interrupted ? kStopAfterSaving : 0;
}

/* ------------------------------------------------------------ folders --- */

static int isFolder(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static int makeFolder(const char *path)
{
    return mkdir(path, 0700) == 0 || errno == EEXIST ? 0 : -1;
}

/* The folder of this user's indexes under TMPDIR: made for the user alone,
 * and refused when someone else made it first. */
static int makeOwnFolder(const char *path)
{
    struct stat st;
    if (makeFolder(path) != 0 || lstat(path, &st) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        fprintf(stderr, "textrova: %s is not a folder of this user's alone\n", path);
        return -1;
    }
    return 0;
}

static int removeEntry(const char *path, const struct stat *st, int type, struct FTW *ftw)
{
    (void)st;
    (void)type;
    (void)ftw;
    return remove(path) == 0 ? 0 : -1;
}

/* Removes the run's private folder with what the engine left in it. */
static void removeFolder(const char *path)
{
    if (path[0] != '\0')
        nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

/* Each run holds a lock on its private folder while it lives; the folders
 * of runs that were killed hold none, and a later run removes them. A
 * folder is left alone for a minute after its last change, so that a run
 * that has just made its own and not locked it yet keeps it. The
 * descriptor of the run's own lock, or -1. */
static int claimPrivateFolder(const char *work, const char *privateDir)
{
    DIR *dir;
    struct dirent *entry;
    const int fd = open(privateDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    dir = opendir(work);
    while (dir != NULL && (entry = readdir(dir)) != NULL) {
        char path[PATH_MAX];
        struct stat st;
        int other;
        if (strncmp(entry->d_name, "run-", 4) != 0 ||
            snprintf(path, sizeof path, "%s/%s", work, entry->d_name) >= (int)sizeof path ||
            strcmp(path, privateDir) == 0 || lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_mtime > time(NULL) - 60)
            continue;
        other = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (other < 0)
            continue;
        if (flock(other, LOCK_EX | LOCK_NB) == 0)
            removeFolder(path);
        close(other);
    }
    if (dir != NULL)
        closedir(dir);
    return fd;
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

/* The host's note in the index folder of the folder the index was made for:
 * one index never mixes two folders. */
static const char kFolderNote[] = "textrova.folder";

static int indexFile(char *path, size_t size, const char *indexDir, const char *name)
{
    return snprintf(path, size, "%s/%s", indexDir, name) < (int)size ? 0 : -1;
}

static int hasIndex(const char *indexDir)
{
    char path[PATH_MAX];
    return indexFile(path, sizeof path, indexDir, "INDEX_I.IX") == 0 && access(path, F_OK) == 0;
}

/* An update that broke off leaves its undo record behind. */
static int hasUndoRecord(const char *indexDir)
{
    char path[PATH_MAX];
    struct stat st;
    return indexFile(path, sizeof path, indexDir, "INDEX_X.IX") == 0 && stat(path, &st) == 0 && st.st_size > 0;
}

/* 0 when the index is the folder's or new (the note is written then), -1
 * after the message otherwise. */
static int checkIndexFolder(const char *indexDir, const char *folder, int update)
{
    char path[PATH_MAX], noted[PATH_MAX];
    FILE *file;
    size_t n = 0;
    if (indexFile(path, sizeof path, indexDir, kFolderNote) != 0)
        return -1;
    file = fopen(path, "r");
    if (file != NULL) {
        n = fread(noted, 1, sizeof noted - 1, file);
        fclose(file);
        noted[n] = '\0';
        if (n > 0 && noted[n - 1] == '\n')
            noted[--n] = '\0';
        if (strcmp(noted, folder) == 0)
            return 0;
        fputs("textrova: the index in ", stderr);
        printText(stderr, indexDir);
        fputs(" belongs to the folder ", stderr);
        printText(stderr, noted);
        fputc('\n', stderr);
        return -1;
    }
    if (hasIndex(indexDir)) {
        if (!update)
            return 0; /* another host's index can be searched as it stands */
        fputs("textrova: the index in ", stderr);
        printText(stderr, indexDir);
        fputs(" was not made by textrova; search it with --no-update\n", stderr);
        return -1;
    }
    if (!update)
        return 0;
    file = fopen(path, "w");
    if (file == NULL || fprintf(file, "%s\n", folder) < 0 || fclose(file) != 0) {
        fprintf(stderr, "textrova: cannot write %s\n", path);
        return -1;
    }
    return 0;
}

/* Runs of this program that update one index take turns: the second waits
 * on a lock of the index folder (released when the process ends) instead
 * of failing on the engine's writer lock. The descriptor, or -1 after the
 * message. */
static int waitForIndex(const char *indexDir)
{
    int fd = open(indexDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "textrova: cannot open %s\n", indexDir);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    fputs("textrova: another textrova run is updating the index in ", stderr);
    printText(stderr, indexDir);
    fputs("; waiting for it\n", stderr);
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR || interrupted) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

/* ------------------------------------------------------------- engine --- */

static int startEngine(const char *privateDir, HostState *state, int binaryFiles, trvLogFn log)
{
    trvInitInfo init;
    trvOptions options;
    int16_t result = -1;
    memset(&init, 0, sizeof init);
    init.structSize = sizeof init;
    if (setField(init.privateDir, sizeof init.privateDir, privateDir) != 0) {
        fprintf(stderr, "textrova: the private folder's name is too long\n");
        return -1;
    }
    init.pShowErrorFn = showError;
    init.pShowInfoFn = showInfo;
    init.pAskYesNoFn = askYesNo;
    init.pAskYesNoAllFn = askYesNoAll;
    init.pBeepFn = beep;
    init.userData = state;
    init.pLogFn = log;
    trvsDoInit(&init, &result);
    if (result != 0) {
        fprintf(stderr, "textrova: the engine did not start: %s\n",
                init.lastErrorText != NULL ? init.lastErrorText : "");
        return -1;
    }
    memset(&options, 0, sizeof options);
    options.structSize = sizeof options;
    trvsGetOptions(&options, &result);
    if (result == 0) {
        options.binaryFiles = binaryFiles;
        trvsSetOptions(&options, &result);
    }
    if (result != 0) {
        fprintf(stderr, "textrova: the engine's options cannot be set\n");
        trvsDoShutDown(&result);
        return -1;
    }
    return 0;
}

/* The index job: create the index when the folder holds none, otherwise
 * add what changed and drop what went. The update takes the index's
 * writer lock first, and that lock undoes an update that broke off (its
 * undo record), so nothing is read from the index before. */
static int updateIndex(const char *folder, const char *indexDir, HostState *state)
{
    trvIndexJob job;
    int16_t result = -1;
    char spec[520];
    const int undo = hasUndoRecord(indexDir);

    memset(&job, 0, sizeof job);
    job.structSize = sizeof job;
    job.pReportCallBack = indexProgress;
    job.pReportData = state;
    /* searches of --no-update runs go on meanwhile */
    job.allowConcurrentAccess = 1;
    if (setField(job.indexPath, sizeof job.indexPath, indexDir) != 0 ||
        setField(job.indexName, sizeof job.indexName, "textrova") != 0)
        return -1;
    if (!hasIndex(indexDir))
        job.action.create = 1;
    else
        job.action.removeDeleted = 1;
    if (snprintf(spec, sizeof spec, "%s<+>", folder) >= (int)sizeof spec ||
        setField(job.toAdd.dir, sizeof job.toAdd.dir, spec) != 0)
        return -1;
    job.action.add = 1;
    trvsDoIndexJob(&job, &result);
    endProgress(state);
    if (undo && !hasUndoRecord(indexDir)) {
        fputs("textrova: an update of the index in ", stderr);
        printText(stderr, indexDir);
        fputs(" had been interrupted; it was undone, and this run indexed its files again\n", stderr);
    }
    return result;
}

/* ------------------------------------------------------------ results --- */

static void printJsonText(const char *text)
{
    char *utf8 = isUtf8(text) ? NULL : convertText(encoding.toUtf8, text, 0);
    const char *s = utf8 != NULL ? utf8 : text;
    putchar('"');
    for (; *s != '\0'; ++s) {
        const unsigned char c = (unsigned char)*s;
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c < 0x20)
            printf("\\u%04x", c);
        else
            putchar(c);
    }
    putchar('"');
    free(utf8);
}

static void printJsonDate(const trvFileDate *date)
{
    if (date->year == 0) {
        printf("null");
        return;
    }
    printf("\"%04u-%02u-%02uT%02u:%02u:%02u\"", date->year, date->month, date->day, date->hour, date->minute,
           date->second);
}

/* Converts the listed document to DIR/RANK.html with its stored hits in
 * bold; the page's path in page. 0, or -1 when it could not be converted. */
static int convertListed(const trvRetrievedFileItem *item, long rank, const char *htmlDir, char *page,
                         size_t pageSize)
{
    trvFileConvertJob convert;
    int16_t result = -1;
    if (snprintf(page, pageSize, "%s/%ld.html", htmlDir, rank) >= (int)pageSize)
        return -1;
    memset(&convert, 0, sizeof convert);
    convert.structSize = sizeof convert;
    convert.inputFile = item->FileName;
    convert.outputFile = page;
    convert.outputFormat = trvFormatHTML;
    convert.hits = item->HitPosCount > 0 ? item->HitPos : NULL;
    convert.hitCount = item->HitPosCount > 0 && item->HitPosCount <= trvMaxHitPositions ? item->HitPosCount : 0;
    trvsConvertFile(&convert, &result);
    return result == 0 ? 0 : -1;
}

static void printResults(const trvSearchJob *job, const trvRetrievedFileTable *table, const Options *options,
                         const char *request, const HostState *state, const char *htmlDir)
{
    int32_t i, shown = 0;
    char page[PATH_MAX];
    if (options->json) {
        printf("{\"request\": ");
        printJsonText(request);
        printf(", \"results\": [");
    }
    for (i = 0; i < table->count; ++i) {
        const int32_t at = table->sortOrder[i];
        const trvRetrievedFileItem *item;
        if (at < 0 || at >= table->maxCount)
            continue;
        item = &table->fileTable[at];
        ++shown;
        const int converted = htmlDir != NULL && convertListed(item, (long)shown, htmlDir, page, sizeof page) == 0;
        if (options->json) {
            printf("%s\n  {\"rank\": %ld, \"score\": %lu, \"hits\": %lu, \"name\": ", shown > 1 ? "," : "",
                   (long)shown, (unsigned long)item->Score, (unsigned long)item->HitCount);
            printJsonText(item->FileName);
            printf(", \"size\": %lu, \"date\": ", (unsigned long)item->FileSize);
            printJsonDate(&item->ModDate);
            if (htmlDir != NULL) {
                printf(", \"html\": ");
                if (converted)
                    printJsonText(page);
                else
                    printf("null");
            }
            putchar('}');
        } else {
            printf("%4ld  %8lu  %6lu  ", (long)shown, (unsigned long)item->Score, (unsigned long)item->HitCount);
            printText(stdout, item->FileName);
            if (htmlDir != NULL) {
                fputs(converted ? "  " : "  (not converted)", stdout);
                if (converted)
                    printText(stdout, page);
            }
            putchar('\n');
        }
    }
    if (options->json) {
        printf("],\n \"documents\": %ld, \"hits\": %ld", (long)job->fileCount, (long)job->hitCount);
        if (!options->noUpdate)
            printf(", \"indexed\": %ld, \"binarySkipped\": %ld, \"unreadable\": %ld", state->filesDone,
                   state->binarySkipped, state->unreadable);
        printf("}\n");
        return;
    }
    if (!options->noUpdate && (state->binarySkipped > 0 || state->unreadable > 0))
        printf("%ld binary and %ld unreadable files left out\n", state->binarySkipped, state->unreadable);
    printf("%ld documents, %ld hits\n", (long)job->fileCount, (long)job->hitCount);
}

/* Makes the search report of the results file through a script of the
 * engine's (its REPORT command, 30 words around each hit). 0 or -1. */
static int makeReport(const char *privateDir, const char *results, const char *report)
{
    char script[PATH_MAX];
    FILE *f;
    int16_t result = -1;
    struct stat st;
    if (snprintf(script, sizeof script, "%s/report.scr", privateDir) >= (int)sizeof script)
        return -1;
    f = fopen(script, "w");
    if (f == NULL)
        return -1;
    fprintf(f, "TEXTROVA SCRIPT\nREPORT %s %s 30\n", results, report);
    if (fclose(f) != 0)
        return -1;
    remove(report);
    trvsRunScript(script, &result);
    return result == 0 && stat(report, &st) == 0 ? 0 : -1;
}

/* The search again, every document found kept in a results file (the
 * table holds the best ones alone). 0 or -1. */
static int saveResults(const trvSearchJob *listed, const char *resultsFile)
{
    trvSearchJob job;
    int16_t result = -1;
    memcpy(&job, listed, sizeof job);
    job.pReportCallBack = NULL;
    job.pReportData = NULL;
    job.output.listingFlags = 0;
    job.resultsBuffer = NULL;
    job.maxFilesToRetrieve = 0;
    if (setField(job.output.resultsName, sizeof job.output.resultsName, resultsFile) != 0)
        return -1;
    trvsDoSearchJob(&job, &result);
    return job.fileCount == listed->fileCount ? 0 : -1;
}

/* The search job over one index; `request` is in Windows-1252. */
static int searchIndex(const char *indexDir, const char *request, const Options *options, HostState *state,
                       const char *privateDir, const char *htmlDir, const char *resultsFile, const char *report)
{
    trvSearchJob job;
    trvRetrievedFileTable table;
    int16_t result = -1;
    char indexes[PATH_MAX + 2];
    const size_t n = strlen(indexDir);
    int status;

    if (n + 2 > sizeof indexes)
        return kExitFailure;
    memcpy(indexes, indexDir, n);
    indexes[n] = '\0';
    indexes[n + 1] = '\0';

    memset(&table, 0, sizeof table);
    table.fileTable = (trvRetrievedFileItem *)calloc((size_t)options->max, sizeof *table.fileTable);
    table.sortOrder = (int32_t *)calloc((size_t)options->max, sizeof *table.sortOrder);
    table.maxCount = (int32_t)options->max;
    if (table.fileTable == NULL || table.sortOrder == NULL) {
        free(table.fileTable);
        free(table.sortOrder);
        fprintf(stderr, "textrova: not enough memory\n");
        return kExitFailure;
    }

    memset(&job, 0, sizeof job);
    job.structSize = sizeof job;
    job.pReportCallBack = searchProgress;
    job.request2 = request;
    if (strlen(request) < sizeof job.request)
        memcpy(job.request, request, strlen(request) + 1);
    job.sortFlags = 16; /* best score first */
    job.action.searchIndexes = 1;
    job.indexesToSearch = indexes;
    job.output.listingFlags = trvListingToResultsBuffer;
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = (int16_t)options->max;

    state->failed = 0;
    trvsDoSearchJob(&job, &result);
    if (interrupted) {
        status = kExitInterrupted;
    } else if (state->failed) {
        status = kExitFailure;
    } else {
        const int reported = report != NULL && saveResults(&job, resultsFile) == 0 &&
                             makeReport(privateDir, resultsFile, report) == 0;
        printResults(&job, &table, options, request, state, htmlDir);
        if (report != NULL && !reported) {
            fputs("textrova: the search report could not be written to ", stderr);
            printText(stderr, report);
            fputc('\n', stderr);
            status = kExitFailure;
        } else {
            if (reported && !options->json) {
                fputs("report: ", stdout);
                printText(stdout, report);
                putchar('\n');
            }
            status = job.fileCount > 0 ? kExitFound : kExitNotFound;
        }
    }
    free(table.fileTable);
    free(table.sortOrder);
    return status;
}

/* --------------------------------------------------------------- runs --- */

/* The folders of one run: the engine's private folder is made for the run
 * (so that runs never share the engine's work files and locks) and removed
 * at its end. */
typedef struct RunFolders {
    char folder[PATH_MAX];     /* the folder indexed, whole */
    char index[PATH_MAX];      /* the index folder, whole */
    char privateDir[PATH_MAX]; /* empty until made */
    int privateLock;           /* held while the run lives */
    char htmlDir[PATH_MAX];    /* --html, whole; empty without it */
    char report[PATH_MAX];     /* --report, whole; empty without it */
    char results[PATH_MAX];    /* the results file the report is made of */
} RunFolders;

/* The path made whole against the current folder (which the engine's start
 * changes). 0, or -1 when it does not fit. */
static int wholePath(char *out, size_t size, const char *path)
{
    char here[PATH_MAX];
    if (path[0] == '/')
        return snprintf(out, size, "%s", path) < (int)size ? 0 : -1;
    if (getcwd(here, sizeof here) == NULL)
        return -1;
    return snprintf(out, size, "%s/%s", here, path) < (int)size ? 0 : -1;
}

/* A path that a script line can carry as one word: no blank, quote or
 * control character, so that nothing of it can become a command. */
static int isScriptWord(const char *path)
{
    const unsigned char *p;
    for (p = (const unsigned char *)path; *p != '\0'; ++p)
        if (*p <= ' ' || *p == '"' || *p == 127)
            return 0;
    return path[0] != '\0';
}

/* This user's folder under TMPDIR into work, and the run's own private
 * folder in it, made and locked. 0, or -1 after the message. */
static int makePrivateFolder(RunFolders *run, char *work, size_t workSize)
{
    const char *tmp = getenv("TMPDIR");
    if (tmp == NULL || *tmp == '\0')
        tmp = "/tmp";
    if (snprintf(work, workSize, "%s/textrova-%ld", tmp, (long)getuid()) >= (int)workSize ||
        snprintf(run->privateDir, sizeof run->privateDir, "%s/run-XXXXXX", work) >= (int)sizeof run->privateDir) {
        run->privateDir[0] = '\0';
        fprintf(stderr, "textrova: TMPDIR is too long\n");
        return -1;
    }
    if (makeOwnFolder(work) != 0 || mkdtemp(run->privateDir) == NULL) {
        fprintf(stderr, "textrova: cannot make a folder in %s\n", work);
        run->privateDir[0] = '\0';
        return -1;
    }
    run->privateLock = claimPrivateFolder(work, run->privateDir);
    return 0;
}

static int prepareFolders(const Options *options, RunFolders *run)
{
    char work[PATH_MAX], indexDir[PATH_MAX];

    if (!isFolder(options->folder) || realpath(options->folder, run->folder) == NULL) {
        fprintf(stderr, "textrova: no folder %s\n", options->folder);
        return -1;
    }
    if (options->htmlDir != NULL) {
        if (wholePath(run->htmlDir, sizeof run->htmlDir, options->htmlDir) != 0 ||
            (makeFolder(run->htmlDir) != 0 && !isFolder(run->htmlDir)) || !isFolder(run->htmlDir)) {
            fprintf(stderr, "textrova: cannot make the folder %s\n", options->htmlDir);
            return -1;
        }
    }
    if (options->report != NULL) {
        if (wholePath(run->report, sizeof run->report, options->report) != 0 || !isScriptWord(run->report)) {
            fprintf(stderr, "textrova: --report takes a path without blanks, quotes or control characters\n");
            return -1;
        }
    }
    /* The engine's own files and, by default, the index live in a folder
     * of this user's, never in the folder searched. */
    if (makePrivateFolder(run, work, sizeof work) != 0)
        return -1;
    if (run->report[0] != '\0' &&
        (snprintf(run->results, sizeof run->results, "%s/SRCH1.SRS", run->privateDir) >= (int)sizeof run->results ||
         !isScriptWord(run->results))) {
        fprintf(stderr, "textrova: TMPDIR must be a path without blanks for --report\n");
        return -1;
    }
    if (snprintf(indexDir, sizeof indexDir, "%s/index-%08lx", work, folderKey(run->folder)) >=
        (int)sizeof indexDir) {
        fprintf(stderr, "textrova: TMPDIR is too long\n");
        return -1;
    }
    if (options->indexArg != NULL) {
        struct stat st;
        if (setField(indexDir, sizeof indexDir, options->indexArg) != 0) {
            fprintf(stderr, "textrova: the index folder's name is too long\n");
            return -1;
        }
        if (stat(indexDir, &st) == 0 && !S_ISDIR(st.st_mode)) {
            fprintf(stderr, "textrova: --index names the file %s; it takes a folder\n", indexDir);
            return -1;
        }
    }
    if (options->noUpdate) {
        if (!hasIndex(indexDir) || realpath(indexDir, run->index) == NULL) {
            fprintf(stderr, "textrova: no index in %s yet; run once without --no-update\n", indexDir);
            return -1;
        }
    } else if (makeFolder(indexDir) != 0 || realpath(indexDir, run->index) == NULL) {
        fprintf(stderr, "textrova: cannot make %s\n", indexDir);
        return -1;
    }
    return 0;
}

/* Indexes the folder unless told not to, then answers the request. */
static int runSearch(const Options *options)
{
    RunFolders run;
    HostState state;
    char *request = NULL;
    int16_t result = -1;
    int lockFd = -1;
    int status = kExitFailure;

    if (options->request == NULL) {
        fprintf(stderr, "textrova: no request given\n");
        return usageError();
    }
    if (openEncoding() != 0)
        return kExitFailure;
    request = convertText(encoding.toEngine, options->request, 1);
    if (request == NULL) {
        fprintf(stderr, "textrova: the request holds a character that Windows-1252, the engine's "
                        "alphabet, does not have\n");
        return kExitFailure;
    }
    memset(&run, 0, sizeof run);
    run.privateLock = -1;
    memset(&state, 0, sizeof state);
    state.progress = isatty(2) && !options->json;
    state.verbose = options->verbose;
    catchInterrupt();
    if (prepareFolders(options, &run) != 0)
        goto done;
    if (!options->noUpdate && (lockFd = waitForIndex(run.index)) < 0) {
        status = interrupted ? kExitInterrupted : kExitFailure;
        goto done;
    }
    /* --index with --no-update and no --folder searches that index, whoever
     * it belongs to */
    if ((options->folderGiven || options->indexArg == NULL || !options->noUpdate) &&
        checkIndexFolder(run.index, run.folder, !options->noUpdate) != 0)
        goto done;
    if (startEngine(run.privateDir, &state, options->binaryFiles, NULL) != 0)
        goto done;
    if (!options->noUpdate && (updateIndex(run.folder, run.index, &state) != 0 || state.failed) &&
        !interrupted) {
        fputs("textrova: the index in ", stderr);
        printText(stderr, run.index);
        fputs(" could not be updated; if another program is not using it, it is damaged:\n"
              "delete the folder and run again to make it anew\n",
              stderr);
        status = kExitFailure;
    } else if (interrupted) {
        if (!options->noUpdate)
                fprintf(stderr, "textrova: indexing stopped after %ld files; the index holds them, and the "
                            "next run adds the rest\n",
                    state.filesDone);
        status = kExitInterrupted;
    } else {
        status = searchIndex(run.index, request, options, &state, run.privateDir,
                             run.htmlDir[0] != '\0' ? run.htmlDir : NULL, run.report[0] != '\0' ? run.results : NULL,
                             run.report[0] != '\0' ? run.report : NULL);
    }
    trvsDoShutDown(&result);
done:
    if (lockFd >= 0)
        close(lockFd);
    removeFolder(run.privateDir);
    if (run.privateLock >= 0)
        close(run.privateLock);
    free(request);
    closeEncoding();
    return status;
}

/* ------------------------------------------------------------ scripts --- */

/* What a script run showed: whether a line of it failed. The runner's
 * result says only whether the script could be run; a failed line shows
 * as one of these output lines. */
static int scriptLineFailed = 0;

static const char *const kScriptFailures[] = {
    "*** Error executing command ***", "*** Unrecognized option: ", "]]]  Test >>> FAILED <<<: ",
    "Execution error: ",
};

/* The engine's log callback: the script's output lines (kind 1) are
 * printed as the runner hands them over; debug-log lines are not. */
static void scriptOutput(void *userData, int32_t kind, const char *text)
{
    size_t i;
    (void)userData;
    if (kind != 1 || text == NULL)
        return;
    for (i = 0; i < sizeof kScriptFailures / sizeof kScriptFailures[0]; ++i)
        if (strncmp(text, kScriptFailures[i], strlen(kScriptFailures[i])) == 0)
            scriptLineFailed = 1;
    printText(stdout, text);
    fputc('\n', stdout);
}

/* Runs the script through trvsRunScript on a private folder of the run's
 * own. Names in the script without a folder are the engine's (its private
 * folder, removed at the end); other relative names are taken from the
 * folder textrova was started in. */
static int runScript(const Options *options)
{
    RunFolders run;
    HostState state;
    char work[PATH_MAX], cwd[PATH_MAX], script[PATH_MAX];
    int16_t result = -1;
    int status = kExitFailure;

    if (options->request != NULL) {
        fprintf(stderr, "textrova: --script takes no request\n");
        return usageError();
    }
    if (getcwd(cwd, sizeof cwd) == NULL) {
        fprintf(stderr, "textrova: the current folder cannot be named\n");
        return kExitFailure;
    }
    /* The engine starts in its private folder, so the script is named in
     * full. */
    if (options->script[0] == '/' ? setField(script, sizeof script, options->script) != 0
                                  : snprintf(script, sizeof script, "%s/%s", cwd, options->script) >=
                                        (int)sizeof script) {
        fprintf(stderr, "textrova: the script's name is too long\n");
        return kExitFailure;
    }
    if (openEncoding() != 0)
        return kExitFailure;
    memset(&run, 0, sizeof run);
    run.privateLock = -1;
    memset(&state, 0, sizeof state);
    if (makePrivateFolder(&run, work, sizeof work) != 0)
        goto done;
    if (startEngine(run.privateDir, &state, kBinarySkip, scriptOutput) != 0)
        goto done;
    if (chdir(cwd) != 0) {
        fprintf(stderr, "textrova: cannot go back to %s\n", cwd);
    } else {
        fflush(stdout);
        scriptLineFailed = 0;
        trvsRunScript(script, &result);
        fflush(stdout);
        status = result != 0 ? kExitFailure : scriptLineFailed ? kExitNotFound : kExitFound;
    }
    trvsDoShutDown(&result);
done:
    removeFolder(run.privateDir);
    if (run.privateLock >= 0)
        close(run.privateLock);
    closeEncoding();
    return status;
}

int main(int argc, char **argv)
{
    Options options;
    int status = kExitFailure;

    memset(&options, 0, sizeof options);
    options.mode = kModeSearch;
    options.folder = TEXTROVA_SAMPLE_DIR;
    options.max = 20;
    options.binaryFiles = kBinarySkip;
    if (parseOptions(argc, argv, &options) != 0) {
        free(options.request);
        return usageError();
    }
    switch (options.mode) {
    case kModeHelp:
        printHelp();
        status = kExitFound;
        break;
    case kModeVersion:
        printVersion();
        status = kExitFound;
        break;
    case kModeSearch:
        status = runSearch(&options);
        break;
    case kModeScript:
        status = runScript(&options);
        break;
    }
    free(options.request);
    return status;
}
