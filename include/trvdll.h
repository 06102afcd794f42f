/*
 * The engine's public C interface: the records that hosts and viewer plug-ins
 * exchange with the engine, and the exported functions. Plain C, so that
 * hosts written in C compile against it unchanged.
 *
 * Every record is byte-packed: each field follows the previous one without a
 * gap, all integers are little-endian. Pointer and callback fields are 8
 * bytes on x86_64, so the offsets behind them differ from the 32-bit layout
 * by 4 for every pointer before them; records without pointers keep their
 * 32-bit sizes and offsets exactly. Records that begin with `structSize`
 * carry their real `sizeof` there. Text fields are NUL-terminated and cut to
 * the field's size. Reserved areas are zero when the engine builds a record
 * and are copied with it; nothing reads them.
 *
 * Lists ("list" below) are host-owned texts stored back to back, each
 * NUL-terminated, ended by an empty text (a double NUL).
 */
#ifndef TRVDLL_H
#define TRVDLL_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TRV_EXPORT __attribute__((visibility("default")))
#else
#define TRV_EXPORT
#endif

/* The calling-convention split of the original platform has no meaning on
 * x86_64 Linux; the marker stays so that both function families read alike. */
#define TRV_STDCALL

#ifdef __cplusplus
#include <string.h>
extern "C" {
#endif

/* Tags used before their records are complete. */
struct trvSearchJob;
struct trvInputSource;
struct trvRetrievedFileTable;

#pragma pack(push, 1)

/* ------------------------------------------------------------- dates --- */

/* A date and time as the public records carry it (7 bytes). Filled from a
 * `DateTime`; the hour is always in 24-hour form. */
typedef struct trvFileDate {
    uint16_t year;   /* four digits; 0 means no date */
    uint8_t month;   /* 1-12 */
    uint8_t day;     /* 1-31 */
    uint8_t hour;    /* 0-23 */
    uint8_t minute;
    uint8_t second;
#ifdef __cplusplus
    trvFileDate() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvFileDate;

/* ------------------------------------------------------ file selection --- */

/* The documents to index, or the unindexed documents to search. */
typedef struct trvFileSpec {
    const char *includeFilters; /* list of name patterns to accept; null: all */
    const char *excludeFilters; /* list of name patterns to reject */
    char dir[512];              /* one folder; "<+>" at its end adds sub-folders */
    char dirListName[512];      /* text file listing folders, one a line */
    char fileListName[512];     /* text file listing files, one a line */
    const char *fileConditions; /* file-conditions text, at most 512 characters */
    const char *dirs;           /* list of further folders (each may end "<+>") */
    unsigned char reserved[16];
#ifdef __cplusplus
    trvFileSpec() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvFileSpec;

/* ---------------------------------------------------------- job records --- */

/* The record of every call of a job's pReportCallBack (index and search
 * jobs). Index jobs put the progress record into `pointer` and the message
 * code into `code`; an automation callback writes its answer into `result`.
 * The abort query (code 1001) leaves every other field 0. */
typedef struct trvMessage {
    int32_t first;        /* first number */
    intptr_t second;      /* second number, or a pointer */
    const char *text;     /* a text, or null */
    void *pointer;        /* the progress record, or null */
    int32_t result;       /* written by the callback */
    int32_t code;         /* message code */
#ifdef __cplusplus
    trvMessage() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvMessage;

/* Called with `pReportData` and a report record (laid out by the index and
 * search jobs); a non-zero answer asks the job to stop. */
typedef int32_t (*trvReportCallBackFn)(void *reportData, void *report);

/* The first part of every job record. A job record may be handed to code
 * that only knows this part: the fields below come first in each of them. */
#define TRV_JOB_BASE_FIELDS                                                  \
    uint32_t structSize;                 /* sizeof the whole record */       \
    trvReportCallBackFn pReportCallBack; /* progress and event callback */   \
    void *pReportData;                   /* handed to the callback */        \
    int32_t cancelFlag;                  /* 0 while the job runs */          \
    unsigned char reservedBase[20];

typedef struct trvJobBase {
    TRV_JOB_BASE_FIELDS
} trvJobBase;

/* indexingFlags */
#define trvAlwaysAdd 0x00000001u /* add every document, changed or not */

/* The index job's fields, shared with its stdcall form. */
#define TRV_INDEX_JOB_FIELDS                                                  \
    TRV_JOB_BASE_FIELDS                                                       \
    char indexName[40];            /* used when the index is created */       \
    char indexPath[512];           /* folder of the index */                  \
    int16_t allowConcurrentAccess; /* non-zero: searches may run meanwhile */ \
    struct {                                                                  \
        int16_t create;                                                       \
        int16_t add;           /* add the documents of toAdd */               \
        int16_t compress;                                                     \
        int16_t remove;        /* remove the documents of toRemoveListName */ \
        int16_t removeDeleted; /* remove documents whose files are gone */    \
    } action;                                                                 \
    int16_t caseSensitive;   /* creation settings */                          \
    int16_t accentSensitive;                                                  \
    int16_t relativePaths;   /* store paths relative to the index */          \
    int16_t addToLibrary;    /* record the new index in the index library */  \
    trvFileSpec toAdd;                                                        \
    char toRemoveListName[512];  /* text file naming documents to remove */   \
    const char *tempFileDir;     /* folder for temporary files, or null */    \
    int32_t maxMergeFileSize;    /* bytes; 0 means 10 MB */                   \
    void *dataSource;            /* host documents instead of files, or null */\
    const char *storedFields;    /* list of field names stored per document */\
    uint32_t indexingFlags;      /* trvAlwaysAdd */                           \
    unsigned char reserved[20];

typedef struct trvIndexJob {
    TRV_INDEX_JOB_FIELDS
#ifdef __cplusplus
    trvIndexJob() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvIndexJob;

/* The index job of tx_DoIndexJob: the cdecl record, then the host's
 * stdcall report callback and its user data. The engine puts its own
 * adapter into pReportCallBack and the record's address into pReportData
 * for the length of the call; a cdecl callback left in the record is not
 * called. */
typedef struct trvIndexJobStdcall {
    TRV_INDEX_JOB_FIELDS
    trvReportCallBackFn pReportCallBackStdcall; /* null: no reports */
    void *pReportDataStdcall;                   /* its first argument */
#ifdef __cplusplus
    trvIndexJobStdcall() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvIndexJobStdcall;

/* The host's choice of sort order when sortFlags is 0. */
typedef uint16_t (*trvGetSortTypeFn)(struct trvSearchJob *job);

/* output.listingFlags */
#define trvListingToResultsBuffer 0x1000u /* fill resultsBuffer */

/* searchFlags */
#define trvSearchFuzzy 1u
#define trvSearchPhonic 2u
#define trvSearchStemming 4u
#define trvSearchNatural 8u
#define trvSearchSynonyms 16u
#define trvSearchUserSynonyms 32u
#define trvSearchWordNetSynonyms 64u
#define trvSearchWordNetRelated 128u

#define TRV_SEARCH_JOB_FIELDS                                                \
    TRV_JOB_BASE_FIELDS                                                      \
    char request[256];                                                       \
    char fileConditions[256];                                                \
    uint16_t sortFlags;           /* 1 found order; 0 ask getSortType; else  \
                                     sort field (8 date, 16 score, else name) \
                                     with bit value 2 as reverse flag */     \
    trvGetSortTypeFn getSortType; /* optional */                             \
    struct {                                                                 \
        int16_t searchFiles;   /* search filesToSearch without an index */   \
        int16_t searchIndexes; /* search the indexes of indexesToSearch */   \
    } action;                                                                \
    trvFileSpec filesToSearch;                                               \
    const char *indexesToSearch; /* list of index folders */                 \
    struct {                                                                 \
        char resultsName[512]; /* results file to write */                   \
        char listingName[512]; /* listing to write */                        \
        uint32_t listingFlags; /* trvListingToResultsBuffer ... */           \
    } output;                                                                \
    int32_t fileCount;           /* out: documents found */                  \
    int32_t hitCount;            /* out: hits */                             \
    unsigned char reserved1[4];                                              \
    const char *request2;        /* optional longer request, 8192 at most */ \
    unsigned char reserved2[16];                                             \
    struct trvRetrievedFileTable *resultsBuffer;                             \
    int16_t maxFilesToRetrieve;                                              \
    unsigned char reserved3[2];                                              \
    uint16_t searchFlags;        /* trvSearchFuzzy ... */                    \
    int16_t fuzziness;                                                       \
    void *searchHandle;          /* searcher from trvsCreateSearcher, or null */

typedef struct trvSearchJob {
    TRV_SEARCH_JOB_FIELDS
#ifdef __cplusplus
    trvSearchJob() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvSearchJob;

/* The search job of tx_DoSearchJob: the cdecl record, then the host's
 * stdcall callback and its data. The twin puts its own adapter into
 * pReportCallBack and the record's address into pReportData for the call. */
typedef struct trvSearchJobStdcall {
    TRV_SEARCH_JOB_FIELDS
    trvReportCallBackFn pReportCallBackStdcall; /* null: no reports */
    void *pReportDataStdcall;                   /* its first argument */
#ifdef __cplusplus
    trvSearchJobStdcall() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvSearchJobStdcall;

typedef struct trvIndexMergeJob {
    TRV_JOB_BASE_FIELDS
    const char *indexesToMerge;     /* list of index folders */
    int32_t iTargetIndex;           /* position in the list of the receiver */
    int32_t fAllowConcurrentAccess;
    int32_t fClearTarget;
    int32_t mergeResult;            /* out: -1 while running, 0 when done */
    unsigned char reserved[56];
#ifdef __cplusplus
    trvIndexMergeJob() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvIndexMergeJob;

/* What a merge's callback receives as the progress pointer of its report
 * record (message code 0). The name stays valid during the call only. */
typedef struct trvMergeProgressInfo {
    uint32_t structSize;     /* sizeof the record */
    const char *name;        /* the document's file name in the document
                                stage, the word in the word stage, else "" */
    int32_t docsDone;        /* source documents examined */
    int32_t docsTotal;       /* the sources' document counts added up */
    int32_t reserved0;
    int32_t wordsTotal;      /* the sources' word counts added up */
    int32_t wordsDone;       /* source words merged */
    int32_t step;            /* 1 documents, 3 words */
    unsigned char reserved[80];
#ifdef __cplusplus
    trvMergeProgressInfo() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvMergeProgressInfo;

/* Receives converted output in pieces. */
typedef int32_t (*trvOutputFn)(void *data, const char *text, int32_t count);

/* outputFormat */
#define trvFormatHTML 226

/* The conversion job's fields, shared with its stdcall form. */
#define TRV_FILE_CONVERT_JOB_FIELDS                                           \
    uint32_t structSize;                                                      \
    const char *inputFile;      /* document to convert, 512 characters at most */\
    const char *outputFile;     /* used when outputBuf is null */             \
    void *outputBuf;            /* host memory, used first when not null */   \
    uint32_t outputBufSize;     /* bytes in outputBuf */                      \
    int32_t hitCount;           /* entries in hits */                         \
    const int32_t *hits;        /* word positions to mark, sorted */          \
    int32_t outputFormat;       /* only trvFormatHTML */                      \
    trvOutputFn outputFunction; /* when outputBuf and outputFile are null */  \
    void *outputFunctionData;                                                 \
    const char *beforeHit;                                                    \
    const char *afterHit;                                                     \
    const char *header;                                                       \
    const char *footer;

typedef struct trvFileConvertJob {
    TRV_FILE_CONVERT_JOB_FIELDS
#ifdef __cplusplus
    trvFileConvertJob() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvFileConvertJob;

/* The conversion job of tx_ConvertFile: the cdecl record, then the host's
 * stdcall output function and its user data (the engine's adapter and the
 * record's address go into outputFunction and outputFunctionData). */
typedef struct trvFileConvertJobStdcall {
    TRV_FILE_CONVERT_JOB_FIELDS
    trvOutputFn outputFunctionStdcall;
    void *outputFunctionDataStdcall;
#ifdef __cplusplus
    trvFileConvertJobStdcall() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvFileConvertJobStdcall;

/* ------------------------------------------- index document information --- */

/* _IndexOpen and _IndexOpenDocInfo flags */
#define trvIndexOpenRead 0x0001u      /* read access */
#define trvIndexOpenWrite 0x0002u     /* write access (renames) */
#define trvIndexOpenExclusive 0x0800u /* no sharing asked for */

/* One document of an open index, filled by _IndexGetDocInfo and
 * _IndexGetDocInfoByName in the caller's memory. Laid out as the record
 * of a found document that a search hands to its host, field for field;
 * the fields marked "not written" keep what the caller had there. The texts
 * belong to the handle: they stay valid until its next document call or
 * its _IndexClose. */
typedef struct trvIndexDocInfo {
    uint32_t structSize;         /* sizeof(trvIndexDocInfo) */
    void *reserved1;             /* null */
    const char *fileName;
    const char *displayName;
    const char *title;
    trvFileDate modDate;
    unsigned char reserved2[4];  /* not written */
    uint32_t wordCount;
    uint32_t fileSize;
    unsigned char reserved3[4];  /* zero */
    const char *userFields;      /* list of field name, value, name, value ... */
    int32_t docId;
    unsigned char reserved4[4];  /* not written */
    void *reserved5;             /* not written */
    unsigned char reserved6[12]; /* not written */
    void *reserved7;             /* null */
} trvIndexDocInfo;

/* ------------------------------------------------------ options, setup --- */

typedef struct trvOptions {
    uint32_t structSize;
    int32_t binaryFiles;              /* option "binaryFiles" */
    char binaryFilterTextChars[256];  /* characters counted as text */
    int32_t hyphens;                  /* option "hyphens" */
    char alphabetName[512];           /* option "alphabetName" */
    int32_t indexNumbers;             /* option "indexNumbers" */
    unsigned char reserved[2048];
#ifdef __cplusplus
    trvOptions() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvOptions;

/* Message callbacks. `textList` is one or more NUL-terminated texts ended by
 * an empty one; the first is the message, the others its arguments. */
typedef void (*trvShowTextFn)(void *userData, const char *textList);
typedef int32_t (*trvAskYesNoFn)(void *userData, const char *textList);
typedef void (*trvBeepFn)(void *userData);
/* Receives every debug-log entry; `kind` is 0. */
typedef void (*trvLogFn)(void *userData, int32_t kind, const char *text);

/* askYesNoAll answers */
#define trvAnswerNoToAll (-2)
#define trvAnswerNo 0
#define trvAnswerYes 1
#define trvAnswerYesToAll 2

#define TRV_INIT_INFO_FIELDS                                                   \
    uint32_t structSize;          /* sizeof the whole record */             \
    uintptr_t hostValue;          /* handed on to every viewer plug-in */   \
    char privateDir[512];         /* work folder; must exist or be creatable */ \
    char homeDir[512];            /* empty: the folder of the library */    \
    trvShowTextFn pShowErrorFn;                                             \
    trvAskYesNoFn pAskYesNoFn;    /* non-zero answer means yes */           \
    trvShowTextFn pShowInfoFn;                                              \
    trvBeepFn pBeepFn;                                                      \
    void *userData;               /* first argument of every callback */    \
    uint32_t flags;               /* cleared by the engine */               \
    trvAskYesNoFn pAskYesNoAllFn; /* answers trvAnswerNoToAll ... */        \
    int32_t errorCode;            /* out: 0 after a successful start */     \
    const char *lastErrorText;    /* out: the engine's last-error text */   \
    trvLogFn pLogFn;              /* optional debug-log callback */         \
    unsigned char reserved[16];                                             \
    const char *commandLine;      /* switches such as "/DBG" */

typedef struct trvInitInfo {
    TRV_INIT_INFO_FIELDS
#ifdef __cplusplus
    trvInitInfo() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvInitInfo;

/* The init record of tx_DoInit: the cdecl record, then the host's stdcall
 * callbacks and their user data. The engine puts its own adapters into the
 * cdecl callback fields and the record's address into userData, so the
 * record must stay valid and unchanged in these fields until the last
 * shutdown. pAskYesNoAllFn is used as it is. */
typedef struct trvInitInfoStdcall {
    TRV_INIT_INFO_FIELDS
    trvShowTextFn pShowErrorFnStdcall;
    trvAskYesNoFn pAskYesNoFnStdcall;
    trvShowTextFn pShowInfoFnStdcall;
    trvBeepFn pBeepFnStdcall;
    trvLogFn pLogFnStdcall;
    void *userDataStdcall;        /* first argument of the five above */
#ifdef __cplusplus
    trvInitInfoStdcall() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvInitInfoStdcall;

/* ------------------------------------------------------ index information --- */

typedef struct trvIndexInfo {
    uint32_t structSize;
    int32_t docCount;        /* documents minus obsolete ones */
    int32_t wordCount;
    int32_t dirCount;
    int32_t fragmentation;
    int32_t obsoleteCount;   /* deleted documents still in the index */
    char name[40];
    trvFileDate created;
    trvFileDate updated;
    trvFileDate compressed;
    uint8_t accentSensitive; /* 1 when the index keeps accents */
    uint8_t caseSensitive;   /* 1 when the index keeps case */
    uint8_t relativePaths;
    uint32_t indexSize;      /* bytes of all index files */
    char infoText[32];       /* the index tag */
    unsigned char reserved[68];
#ifdef __cplusplus
    trvIndexInfo() { clear(); }
    void clear()
    {
        memset(static_cast<void *>(this), 0, sizeof(*this));
        structSize = sizeof(*this);
    }
#endif
} trvIndexInfo;

/* The record handed to an index job's callback while it runs. The texts
 * stay valid during the call only. */
typedef struct trvIndexProgressInfo {
    int32_t updateType;        /* code of the current report */
    int32_t step;              /* 1 begin ... 8 done */
    const char *indexName;
    const char *indexPath;
    const char *indexRoot;     /* root of the index folder */
    int32_t percentDone;
    uint32_t bytesToIndex;
    int32_t filesToIndex;
    int32_t filesFound;
    int32_t filesChecked;
    unsigned char reserved1[4];
    uint32_t bytesDone;
    int32_t filesDone;
    int32_t docsDone;
    const char *fileName;      /* current file */
    const char *fileLocation;  /* its folder or container */
    const char *fileType;      /* its type name */
    const char *fileInfoText;  /* e.g. why it could not be read */
    uint32_t fileSize;
    uint32_t fileBytesRead;
    int32_t fileWordCount;
    int16_t filePercentDone;
    uint16_t fileTypeId;
    unsigned char reserved2[20];
    uint32_t bytesAtLastMerge;
    int32_t mergePercent;
    int32_t docsInIndex;
    int32_t wordsInIndex;
    int32_t elapsedSeconds;
    uint32_t freeDiskBytes;
    int32_t binarySkipped;
    int32_t openFailures;
    int32_t compressPercent;
    int32_t encryptedSkipped;
    uint32_t freeDiskKB;
    int32_t docsRemoved;
    unsigned char reserved3[68];
#ifdef __cplusplus
    trvIndexProgressInfo() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvIndexProgressInfo;

/* --------------------------------------------------------- search results --- */

#define trvMaxHitPositions 128

typedef struct trvRetrievedFileItem {
    trvFileDate ModDate;
    uint32_t FileSize;
    uint32_t WordCount;
    uint32_t HitCount;
    uint32_t Score;
    int32_t HitPosCount;                     /* entries of HitPos in use */
    int32_t HitPos[trvMaxHitPositions];      /* word positions of hits */
    char FileName[256];
} trvRetrievedFileItem;

/* The results buffer of a search job. A host may fill it with arrays of its
 * own; the engine's constructor allocates them and its destructor frees them. */
typedef struct trvRetrievedFileTable {
    trvRetrievedFileItem *fileTable; /* maxCount items */
    int32_t *sortOrder;              /* maxCount indexes into fileTable */
    int32_t maxCount;                /* capacity, at least 1 */
    int32_t count;                   /* entries in use */
#ifdef __cplusplus
    // Allocates both arrays for `capacity` items (at least 1); on a failed
    // allocation maxCount is 0 and both arrays are null.
    explicit trvRetrievedFileTable(int32_t capacity);
    ~trvRetrievedFileTable();
    trvRetrievedFileTable(const trvRetrievedFileTable &) = delete;
    trvRetrievedFileTable &operator=(const trvRetrievedFileTable &) = delete;
    void clear() { count = 0; }
    // The item at result position i (fileTable[sortOrder[i]]); null when i is
    // outside 0 .. count-1 or the order names no item of the table.
    trvRetrievedFileItem *getItem(int32_t i) const;
#endif
} trvRetrievedFileTable;

/* ------------------------------------------------ search notifications --- */

/* A search job's callback receives the trvMessage record: 2001 the search
 * starts, 2003 an index or a listed file starts, 2004 a document is found
 * (`second` holds its trvSearchNotificationItem), 2005 the file scan goes
 * on, 2002 indexes and files are done, 1003 the results are complete; each
 * but 1003 is followed by the abort query 1001, whose answer -1 stops the
 * search. The engine then sets the job's cancelFlag and never clears it:
 * a host resets it before it runs the record again. */

struct trvSearchNotificationItem;

/* The next hit position of the item's document, in increasing order; the
 * first call starts at the lowest. 0 after the last, -1 for an item that is
 * not the one of the notification being delivered. */
typedef int32_t (*trvGetNextHitFn)(struct trvSearchNotificationItem *item);

/* A found document, handed to a search job's callback with notification
 * 2004 (the address in the record's `second` field). It and everything it
 * points to are valid only during that call. */
typedef struct trvSearchNotificationItem {
    uint32_t size;              /* sizeof the record */
    trvGetNextHitFn getNextHit; /* call with this item */
    const char *FileName;
    const char *DisplayName;    /* empty when it equals FileName */
    const char *Title;
    trvFileDate ModDate;
    int32_t HitCount;
    int32_t WordCount;
    int32_t FileSize;
    int32_t Score;
    const char *UserFields;     /* list of field name, value, name, value ... */
    int32_t DocId;
    int16_t indexNumber;        /* position of the index in indexesToSearch;
                                   -1 for a document of no index */
    int16_t checkpointCount;    /* entries behind checkpoints */
    const void *checkpoints;    /* the document's position checkpoints, 28
                                   bytes each, opaque to the host; or null */
    unsigned char reserved[12];
    void *handler;              /* the engine's own; not to be changed */
} trvSearchNotificationItem;

#ifdef __cplusplus
static_assert(sizeof(trvSearchNotificationItem) == 103, "trvSearchNotificationItem size");
static_assert(offsetof(trvSearchNotificationItem, size) == 0, "trvSearchNotificationItem.size");
static_assert(offsetof(trvSearchNotificationItem, getNextHit) == 4, "trvSearchNotificationItem.getNextHit");
static_assert(offsetof(trvSearchNotificationItem, FileName) == 12, "trvSearchNotificationItem.FileName");
static_assert(offsetof(trvSearchNotificationItem, DisplayName) == 20, "trvSearchNotificationItem.DisplayName");
static_assert(offsetof(trvSearchNotificationItem, Title) == 28, "trvSearchNotificationItem.Title");
static_assert(offsetof(trvSearchNotificationItem, ModDate) == 36, "trvSearchNotificationItem.ModDate");
static_assert(offsetof(trvSearchNotificationItem, HitCount) == 43, "trvSearchNotificationItem.HitCount");
static_assert(offsetof(trvSearchNotificationItem, WordCount) == 47, "trvSearchNotificationItem.WordCount");
static_assert(offsetof(trvSearchNotificationItem, FileSize) == 51, "trvSearchNotificationItem.FileSize");
static_assert(offsetof(trvSearchNotificationItem, Score) == 55, "trvSearchNotificationItem.Score");
static_assert(offsetof(trvSearchNotificationItem, UserFields) == 59, "trvSearchNotificationItem.UserFields");
static_assert(offsetof(trvSearchNotificationItem, DocId) == 67, "trvSearchNotificationItem.DocId");
static_assert(offsetof(trvSearchNotificationItem, indexNumber) == 71, "trvSearchNotificationItem.indexNumber");
static_assert(offsetof(trvSearchNotificationItem, checkpointCount) == 73, "trvSearchNotificationItem.checkpointCount");
static_assert(offsetof(trvSearchNotificationItem, checkpoints) == 75, "trvSearchNotificationItem.checkpoints");
static_assert(offsetof(trvSearchNotificationItem, reserved) == 83, "trvSearchNotificationItem.reserved");
static_assert(offsetof(trvSearchNotificationItem, handler) == 95, "trvSearchNotificationItem.handler");
#endif

/* ---------------------------------------------------------- input sources --- */

/* Callbacks of an input source; all take the source's userData first. */
typedef int32_t (*trvSourceSeekFn)(void *userData, int32_t position);
typedef int32_t (*trvSourceReadFn)(void *userData, void *buffer, int32_t count);
typedef void (*trvSourceReleaseFn)(void *userData);
typedef int32_t (*trvSourceOpenStreamFn)(void *userData, const char *name,
                                         struct trvInputSource *target);

/* sourceFlags */
#define trvSourceFilterBinary 0x00000001u /* filter binary data for text */

/* A document delivered from anywhere through two callbacks. */
typedef struct trvInputSource {
    const char *name;            /* document name */
    unsigned char reserved1[4];
    int32_t size;                /* bytes */
    trvFileDate modified;
    trvFileDate created;
    void *userData;              /* first argument of every callback */
    trvSourceSeekFn seek;
    trvSourceReadFn read;        /* returns the number of bytes read */
    trvSourceReleaseFn release;  /* optional: destroys the source */
    unsigned char reserved2[24];
    trvSourceOpenStreamFn openStream; /* optional: compound-file members */
    uint32_t sourceFlags;        /* trvSourceFilterBinary */
#ifdef __cplusplus
    trvInputSource() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
    // True when both the seek and the read callback are usable code.
    bool isValid() const;
#endif
} trvInputSource;

/* The host's own documents for an index job (trvIndexJob.dataSource): the
 * engine rewinds the source once, then asks for items until the next-item
 * callback gives -1, and releases each item through its own release
 * callback. */
typedef int32_t (*trvDataSourceRewindFn)(void *userData);   /* 0, or -1 */
typedef int32_t (*trvDataSourceNextFn)(void *userData, trvInputSource *item); /* 0, or -1 at the end */

typedef struct trvDataSource {
    void *userData;               /* first argument of both callbacks */
    trvDataSourceRewindFn rewind;
    trvDataSourceNextFn nextItem; /* fills the item */
} trvDataSource;

/* itemFlags */
#define trvItemEncrypted 0x00000001u
#define trvItemNoExtract 0x00000002u

typedef struct trvFileInfo {
    char filename[512];
    char displayName[512];
    uint32_t size;
    trvFileDate modified;
    trvFileDate created;
    char title[512];       /* empty: the importer finds the title */
    uint32_t typeId;       /* document type code */
    char typeName[40];
    uint32_t itemFlags;    /* container members: trvItemEncrypted ... */
    unsigned char reserved[20];
#ifdef __cplusplus
    trvFileInfo() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvFileInfo;

typedef struct trvContainerItemInfo {
    trvFileInfo fileInfo;
    char itemName[512];    /* the member's name inside its container */
    uint32_t itemNumber;   /* the member's index within its container */
#ifdef __cplusplus
    trvContainerItemInfo() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvContainerItemInfo;

/* ---------------------------------------------------------------- viewers --- */

/* What the engine hands to every registered viewer plug-in. */
typedef struct ViewerHostInfo {
    void (*logFn)(const char *text);     /* the engine's debug log */
    uintptr_t hostValue;                 /* trvInitInfo.hostValue */
    unsigned char reserved[72];
    const unsigned char *charClassTable; /* 256 word-breaking classes */
#ifdef __cplusplus
    ViewerHostInfo() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} ViewerHostInfo;

typedef struct ViewerBookMark {
    uint32_t position;           /* 0: the start of the document */
    unsigned char textFormat[8]; /* packed text format */
    unsigned char reserved[8];
    uint8_t flag;                /* 1 when the engine built the bookmark */
#ifdef __cplusplus
    ViewerBookMark() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} ViewerBookMark;

typedef struct ViewerTextBlock {
    uint32_t length;         /* bytes of text in buffer */
    uint32_t bufferSize;
    char *buffer;
    ViewerBookMark bookMark; /* where the block starts */
    uint32_t progress;       /* thousandths of the document after the block */
#ifdef __cplusplus
    ViewerTextBlock() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
    // Copies the other block's text (cut to this block's bufferSize) into
    // this block's buffer, and its progress and bookmark. REQUIRES: buffer
    // holds bufferSize bytes.
    void assign(const ViewerTextBlock &other);
#endif
} ViewerTextBlock;

/* How a viewer recognises its format by bytes at an offset. */
typedef struct trvViewerSignature {
    uint32_t signatureOffset;     /* byte offset in the document */
    int16_t signatureLength;      /* 0: none; above 255 never matches */
    const char *signature;        /* bytes, or a wildcard pattern */
    uint8_t signatureUpper;       /* upper-case the document's bytes first */
    uint8_t signatureWild;        /* signature is a '?'/'*' pattern */
    int16_t signatureConfidence;
#ifdef __cplusplus
    trvViewerSignature() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvViewerSignature;

typedef void *trvViewerHandle;

typedef int32_t (*trvRecognizeFn)(trvInputSource *source);
typedef trvViewerHandle (*trvMakeViewerFn)(trvInputSource *source);
typedef void (*trvDestroyViewerFn)(trvViewerHandle handle);
typedef int32_t (*trvReadTextBlockFn)(trvViewerHandle handle, ViewerTextBlock *block);
typedef int32_t (*trvGotoBookMarkFn)(trvViewerHandle handle, ViewerBookMark *mark);
typedef int32_t (*trvGetFileInfoFn)(trvViewerHandle handle, trvFileInfo *info);
typedef int32_t (*trvGetCountFn)(trvViewerHandle handle);
typedef int32_t (*trvGetItemFn)(trvViewerHandle handle, trvContainerItemInfo *item);
typedef int32_t (*trvGetInfoByNameFn)(trvViewerHandle handle, const char *name,
                                      trvContainerItemInfo *item);
typedef int32_t (*trvGetInfoByIndexFn)(trvViewerHandle handle, int32_t index,
                                       trvContainerItemInfo *item);
typedef int32_t (*trvExtractToMemFn)(trvViewerHandle handle, trvContainerItemInfo *item,
                                     void *buffer, uint32_t size);
typedef int32_t (*trvExtractToFileFn)(trvViewerHandle handle, trvContainerItemInfo *item,
                                      const char *fileName);
typedef void *(*trvMakeImportFn)(trvInputSource *source);
typedef void (*trvSetCallbacksFn)(const void *callbacks);

/* Viewer flags */
#define trvViewerContainer 0x0001u
#define trvViewerHypertext 0x0002u
#define trvViewerAnsi 0x0004u
#define trvViewerOpensFile 0x0008u
#define trvViewerRTF 0x0010u
#define trvViewerBuiltIn 0x0400u
#define trvViewerBinary 0x0800u
#define trvViewerSearchReport 0x2000u

/* The description of a document format and of the viewer that reads it. */
typedef struct trvViewerInfo {
    unsigned char reserved1[4];
    char name[40];              /* viewer and default type name */
    uint16_t typeId;            /* document type code */
    char version[40];
    trvViewerSignature sig;
    const char *patterns;       /* file-name patterns, or null */
    int32_t patternConfidence;
    uint32_t blockSize;         /* text-block buffer; 0 means 2048 */
    const char *unitText1;      /* first position unit; blank: "Page" */
    const char *unitText2;      /* second unit; blank: "Paragraph" */
    trvRecognizeFn recognize;   /* optional */
    trvMakeViewerFn makeViewer;
    trvDestroyViewerFn destroyViewer;
    trvReadTextBlockFn readTextBlock;
    trvGotoBookMarkFn gotoBookMark;
    trvGetFileInfoFn getFileInfo;
    uint32_t flags;             /* trvViewerContainer ... */
    trvGetCountFn getCount;     /* container functions */
    trvGetItemFn getFirst;
    trvGetItemFn getNext;
    trvGetInfoByNameFn getInfoByName;
    trvGetInfoByIndexFn getInfoByIndex;
    trvExtractToMemFn extractToMem;
    trvExtractToFileFn extractToFile;
    uint8_t canExtractToMem;
    unsigned char reserved2[2];
    trvMakeImportFn makeImport;      /* built-in importers */
    trvSetCallbacksFn setCallbacks;  /* optional */
    unsigned char reserved3[60];
#ifdef __cplusplus
    trvViewerInfo() { clear(); }
    void clear() { memset(static_cast<void *>(this), 0, sizeof(*this)); }
#endif
} trvViewerInfo;

#pragma pack(pop)

/* ---- exported functions ------------------------------------------------ */

/* Registers a viewer (a document format) with the engine. The record and
 * everything it points to are copied; the caller may reuse or free them.
 * Returns 0, or -1 for a null record. Plug-in libraries call it from their
 * "trvMakeViewerInfo" export. */
TRV_EXPORT int32_t _trvRegisterViewer(trvViewerInfo *info);

/* The entry of a viewer plug-in library ("_trvMakeViewerInfo", else
 * "trvMakeViewerInfo"): the engine calls it with index 0, 1, 2 ... and one
 * record; for each viewer the library describes it fills the record and
 * returns 0, after the last it returns -1. The engine registers each record
 * before the next call. */
typedef int32_t (*trvMakeViewerInfoFn)(int32_t index, trvViewerInfo *info);

/* The engine's version (the record of trvsVersionEx). */
#pragma pack(push, 1)
typedef struct trvVersionInfo {
    int32_t minorVersion;
    int32_t majorVersion;
    int32_t build;
} trvVersionInfo;
#pragma pack(pop)

/* Every function below checks its pointers before it uses them and answers a
 * bad one, and every call before trvsDoInit, with -1 in *result (nothing is
 * written when `result` itself cannot be written); the failure's text is in
 * the last-error text (trvInitInfo.lastErrorText) and in the debug log.
 * No call throws. */

/* Starts the engine, or counts one more start of a running engine. 0, or -1
 * (errorCode 2 when the private folder cannot be used). Every trvsDoInit
 * is balanced by one trvsDoShutDown. */
TRV_EXPORT void trvsDoInit(trvInitInfo *init, int16_t *result);
/* Counts one start off; the last one stops the engine. 0. */
TRV_EXPORT void trvsDoShutDown(int16_t *result);
/* The information record of the index in `indexPath`. 0, or -1 when the
 * index does not open (the last-error text says why). */
/* Runs the search job (the record is checked first). 0 when documents were
 * found, -1 when none were or the job failed. */
TRV_EXPORT void trvsDoSearchJob(trvSearchJob *job, int16_t *result);
/* A searcher a host keeps for many jobs (its searchHandle); null before
 * trvsDoInit. trvsDeleteSearcher ignores a handle that is not a live one. */
TRV_EXPORT void *trvsCreateSearcher(void);
TRV_EXPORT void trvsDeleteSearcher(void *searcher);
TRV_EXPORT void trvsGetIndexInfo(const char *indexPath, trvIndexInfo *info, int16_t *result);
/* The index library as a list of name, path pairs into `buffer` (null: none,
 * only the count and the needed size come back); pairs that do not fit
 * are left out. `bufSizeNeeded` may be null. */
TRV_EXPORT void trvsGetIndexList(int16_t *count, char *buffer, int32_t bufSize,
                                 int32_t *bufSizeNeeded);
/* Deletes the index files of the folder. 0, or -1 when they are still there. */
TRV_EXPORT void trvsDeleteIndex(const char *indexPath, int16_t *result);
/* Takes the record's five settings and saves the option set. 0. */
TRV_EXPORT void trvsSetOptions(trvOptions *options, int16_t *result);
/* Fills the record's five settings from the option set. 0. */
TRV_EXPORT void trvsGetOptions(trvOptions *options, int16_t *result);
/* 5 and 0; no start needed. */
TRV_EXPORT void trvsVersion(int16_t *major, int16_t *minor);
/* Minor 0, major 5, build 5010; no start needed. */
TRV_EXPORT void trvsVersionEx(trvVersionInfo *info);
/* trvsDebugLogEx with flags 2. */
TRV_EXPORT void trvsDebugLog(const char *logName);
/* Starts the debug log in `logName` (flags: 1 elapsed time before each
 * entry, 2 open and close the file for every entry, 4 keep an existing file,
 * 8 detailed memory report after each call); a null or empty name stops it.
 * A name that is not readable or longer than 255 characters changes
 * nothing. */
TRV_EXPORT void trvsDebugLogEx(const char *logName, int32_t flags);
/* One entry into the debug log. */
TRV_EXPORT void trvsAddToLog(const char *text);

/* ---- index jobs, document text, document information ------------------ */

/* Runs the index job (create, add, remove, compress; see trvIndexJob)
 * with reports through its callback. structSize is sizeof(trvIndexJob) or
 * sizeof(trvIndexJobStdcall). 0, or -1 when the job failed or was
 * stopped. */
TRV_EXPORT void trvsDoIndexJob(trvIndexJob *job, int16_t *result);
/* Writes the text of the document `toExtractName` into the new file
 * `toCreateName`, a line of text a line, each ended by CR LF. 0, or -1
 * (a document that does not open leaves "Unable to open file" there). */
TRV_EXPORT void trvsDoGetFileText(const char *toExtractName, const char *toCreateName,
                                  int16_t *result);
/* Merges the indexes of indexesToMerge other than the one at iTargetIndex
 * into that one (cleared first when fClearTarget is set), reporting with
 * message code 0 and a trvMergeProgressInfo; a non-zero answer stops it.
 * mergeResult: 0 when the merge was committed, else -1 (a stopped or
 * failed merge is undone at the target's next lock for writing). A target
 * that is also a source, or a folder listed twice, is refused. */
TRV_EXPORT void trvsMergeIndexes(trvIndexMergeJob *job);
/* Converts the document inputFile to HTML (outputFormat trvFormatHTML):
 * an HTML document (a name matching "*.htm*") is copied with beforeHit and
 * afterHit around the words at the hit positions, any other is written as
 * preformatted text with its bold, italic and underlined runs and its hits
 * marked. "%%PrevHit%%", "%%ThisHit%%" and "%%NextHit%%" in the hit texts
 * become the hit numbers (1, 2, 3 ... in document order, 0 before the
 * first and after the last); with a blank beforeHit the marks are <B> and
 * </B>. The output goes to outputBuf (at most outputBufSize - 1 bytes and
 * a NUL), else to outputFile, else to outputFunction, else to "~ERROR.TMP"
 * in the current folder. 0, or -1 for another format, a document that does
 * not open or cannot be read ("Unable to convert file" in the output) and
 * an output file that cannot be written. The record's texts must be
 * readable (paths of 511 characters at most, the hit texts, header and
 * footer of 32000). */
TRV_EXPORT void trvsConvertFile(trvFileConvertJob *job, int16_t *result);
/* Runs the script file: its first line must begin with the words TEXTROVA
 * SCRIPT. Every output line goes to the init record's pLogFn (kind 1) and to
 * the log beside the script (its extension replaced by "log"). 0 when the
 * script ran, whatever its commands did; -1 when it could not be opened or
 * read as a script (message 117 or 173 among its output lines). */
TRV_EXPORT void trvsRunScript(const char *scriptName, int16_t *result);

TRV_EXPORT void TRV_STDCALL tx_DoIndexJob(trvIndexJobStdcall *job, int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_DoGetFileText(const char *toExtractName, const char *toCreateName,
                                             int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_ConvertFile(trvFileConvertJobStdcall *job, int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_RunScript(const char *scriptName, int16_t *result);

/* An index opened by _IndexOpen or _IndexOpenDocInfo; no trvsDoInit is
 * needed. The handle holds the index lock in its mode until _IndexClose:
 * shared reading, or with trvIndexOpenWrite an update beside readers. */
typedef void *trvIndexHandle;

/* Opens the index in the folder with its document table, key file,
 * reference file and noise words (_IndexOpenDocInfo: the document table
 * only, so no lookups by name and no renames). The handle, or null when
 * the index does not open. */
TRV_EXPORT trvIndexHandle _IndexOpen(const char *indexPath, int32_t flags);
TRV_EXPORT trvIndexHandle _IndexOpenDocInfo(const char *indexPath, int32_t flags);
/* Closes the index and frees the handle; nothing for a handle that is not
 * an open one. */
TRV_EXPORT void _IndexClose(trvIndexHandle handle);
/* Gives the document `oldName` the file name `newName` (write access
 * needed). 0, or -1 (also when oldName is not in the index). */
TRV_EXPORT int32_t _IndexRenameDoc(trvIndexHandle handle, const char *oldName,
                                   const char *newName);
/* The document of the id into *info. 0, or -1 for an unknown or removed
 * document. */
TRV_EXPORT int32_t _IndexGetDocInfo(trvIndexHandle handle, int32_t docId, trvIndexDocInfo *info);
/* The document of the file name into *info. 0, or -1 (*info unchanged)
 * when the name is not in the index. */
TRV_EXPORT int32_t _IndexGetDocInfoByName(trvIndexHandle handle, const char *fileName,
                                          trvIndexDocInfo *info);
/* Every _Index* call refuses, with -1 (or null), a handle that is not one
 * it handed out and has not freed, and names, records and folders that
 * cannot be read (records that cannot be written). */

/* The stdcall twins: the same operations as their trvs* functions. tx_DoInit
 * takes the stdcall init record (structSize its own size, writable whole);
 * it refuses a bad one before writing any of its fields, else installs the
 * engine's adapters to the host's stdcall callbacks and calls trvsDoInit. */
TRV_EXPORT void TRV_STDCALL tx_DoInit(trvInitInfoStdcall *init, int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_DoShutDown(int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_GetIndexInfo(const char *indexPath, trvIndexInfo *info,
                                            int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_GetIndexList(int16_t *count, char *buffer, int32_t bufSize,
                                            int32_t *bufSizeNeeded);
TRV_EXPORT void TRV_STDCALL tx_DeleteIndex(const char *indexPath, int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_SetOptions(trvOptions *options, int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_GetOptions(trvOptions *options, int16_t *result);
TRV_EXPORT void TRV_STDCALL tx_Version(int16_t *major, int16_t *minor);
TRV_EXPORT void TRV_STDCALL tx_DebugLog(const char *logName);
TRV_EXPORT void TRV_STDCALL tx_DoSearchJob(trvSearchJobStdcall *job, int16_t *result);
TRV_EXPORT void *TRV_STDCALL tx_CreateSearcher(void);
TRV_EXPORT void TRV_STDCALL tx_DeleteSearcher(void *searcher);


#ifdef __cplusplus
} /* extern "C" */

/* The layout hosts and plug-ins are compiled against. */
static_assert(sizeof(trvFileDate) == 7, "trvFileDate size");
static_assert(offsetof(trvFileDate, year) == 0, "trvFileDate.year");
static_assert(offsetof(trvFileDate, month) == 2, "trvFileDate.month");
static_assert(offsetof(trvFileDate, day) == 3, "trvFileDate.day");
static_assert(offsetof(trvFileDate, hour) == 4, "trvFileDate.hour");
static_assert(offsetof(trvFileDate, minute) == 5, "trvFileDate.minute");
static_assert(offsetof(trvFileDate, second) == 6, "trvFileDate.second");
static_assert(sizeof(trvFileSpec) == 1584, "trvFileSpec size");
static_assert(offsetof(trvFileSpec, includeFilters) == 0, "trvFileSpec.includeFilters");
static_assert(offsetof(trvFileSpec, excludeFilters) == 8, "trvFileSpec.excludeFilters");
static_assert(offsetof(trvFileSpec, dir) == 16, "trvFileSpec.dir");
static_assert(offsetof(trvFileSpec, dirListName) == 528, "trvFileSpec.dirListName");
static_assert(offsetof(trvFileSpec, fileListName) == 1040, "trvFileSpec.fileListName");
static_assert(offsetof(trvFileSpec, fileConditions) == 1552, "trvFileSpec.fileConditions");
static_assert(offsetof(trvFileSpec, dirs) == 1560, "trvFileSpec.dirs");
static_assert(sizeof(trvJobBase) == 44, "trvJobBase size");
static_assert(offsetof(trvJobBase, structSize) == 0, "trvJobBase.structSize");
static_assert(offsetof(trvJobBase, pReportCallBack) == 4, "trvJobBase.pReportCallBack");
static_assert(offsetof(trvJobBase, pReportData) == 12, "trvJobBase.pReportData");
static_assert(offsetof(trvJobBase, cancelFlag) == 20, "trvJobBase.cancelFlag");
static_assert(sizeof(trvIndexJob) == 2764, "trvIndexJob size");
static_assert(offsetof(trvIndexJob, structSize) == 0, "trvIndexJob.structSize");
static_assert(offsetof(trvIndexJob, pReportCallBack) == 4, "trvIndexJob.pReportCallBack");
static_assert(offsetof(trvIndexJob, pReportData) == 12, "trvIndexJob.pReportData");
static_assert(offsetof(trvIndexJob, cancelFlag) == 20, "trvIndexJob.cancelFlag");
static_assert(offsetof(trvIndexJob, indexName) == 44, "trvIndexJob.indexName");
static_assert(offsetof(trvIndexJob, indexPath) == 84, "trvIndexJob.indexPath");
static_assert(offsetof(trvIndexJob, allowConcurrentAccess) == 596, "trvIndexJob.allowConcurrentAccess");
static_assert(offsetof(trvIndexJob, action.create) == 598, "trvIndexJob.action.create");
static_assert(offsetof(trvIndexJob, action.add) == 600, "trvIndexJob.action.add");
static_assert(offsetof(trvIndexJob, action.compress) == 602, "trvIndexJob.action.compress");
static_assert(offsetof(trvIndexJob, action.remove) == 604, "trvIndexJob.action.remove");
static_assert(offsetof(trvIndexJob, action.removeDeleted) == 606, "trvIndexJob.action.removeDeleted");
static_assert(offsetof(trvIndexJob, caseSensitive) == 608, "trvIndexJob.caseSensitive");
static_assert(offsetof(trvIndexJob, accentSensitive) == 610, "trvIndexJob.accentSensitive");
static_assert(offsetof(trvIndexJob, relativePaths) == 612, "trvIndexJob.relativePaths");
static_assert(offsetof(trvIndexJob, addToLibrary) == 614, "trvIndexJob.addToLibrary");
static_assert(offsetof(trvIndexJob, toAdd) == 616, "trvIndexJob.toAdd");
static_assert(offsetof(trvIndexJob, toRemoveListName) == 2200, "trvIndexJob.toRemoveListName");
static_assert(offsetof(trvIndexJob, tempFileDir) == 2712, "trvIndexJob.tempFileDir");
static_assert(offsetof(trvIndexJob, maxMergeFileSize) == 2720, "trvIndexJob.maxMergeFileSize");
static_assert(offsetof(trvIndexJob, dataSource) == 2724, "trvIndexJob.dataSource");
static_assert(offsetof(trvIndexJob, storedFields) == 2732, "trvIndexJob.storedFields");
static_assert(offsetof(trvIndexJob, indexingFlags) == 2740, "trvIndexJob.indexingFlags");
static_assert(sizeof(trvSearchJob) == 3250, "trvSearchJob size");
static_assert(offsetof(trvSearchJob, structSize) == 0, "trvSearchJob.structSize");
static_assert(offsetof(trvSearchJob, pReportCallBack) == 4, "trvSearchJob.pReportCallBack");
static_assert(offsetof(trvSearchJob, pReportData) == 12, "trvSearchJob.pReportData");
static_assert(offsetof(trvSearchJob, cancelFlag) == 20, "trvSearchJob.cancelFlag");
static_assert(offsetof(trvSearchJob, request) == 44, "trvSearchJob.request");
static_assert(offsetof(trvSearchJob, fileConditions) == 300, "trvSearchJob.fileConditions");
static_assert(offsetof(trvSearchJob, sortFlags) == 556, "trvSearchJob.sortFlags");
static_assert(offsetof(trvSearchJob, getSortType) == 558, "trvSearchJob.getSortType");
static_assert(offsetof(trvSearchJob, action.searchFiles) == 566, "trvSearchJob.action.searchFiles");
static_assert(offsetof(trvSearchJob, action.searchIndexes) == 568, "trvSearchJob.action.searchIndexes");
static_assert(offsetof(trvSearchJob, filesToSearch) == 570, "trvSearchJob.filesToSearch");
static_assert(offsetof(trvSearchJob, indexesToSearch) == 2154, "trvSearchJob.indexesToSearch");
static_assert(offsetof(trvSearchJob, output.resultsName) == 2162, "trvSearchJob.output.resultsName");
static_assert(offsetof(trvSearchJob, output.listingName) == 2674, "trvSearchJob.output.listingName");
static_assert(offsetof(trvSearchJob, output.listingFlags) == 3186, "trvSearchJob.output.listingFlags");
static_assert(offsetof(trvSearchJob, fileCount) == 3190, "trvSearchJob.fileCount");
static_assert(offsetof(trvSearchJob, hitCount) == 3194, "trvSearchJob.hitCount");
static_assert(offsetof(trvSearchJob, request2) == 3202, "trvSearchJob.request2");
static_assert(offsetof(trvSearchJob, resultsBuffer) == 3226, "trvSearchJob.resultsBuffer");
static_assert(offsetof(trvSearchJob, maxFilesToRetrieve) == 3234, "trvSearchJob.maxFilesToRetrieve");
static_assert(offsetof(trvSearchJob, searchFlags) == 3238, "trvSearchJob.searchFlags");
static_assert(offsetof(trvSearchJob, fuzziness) == 3240, "trvSearchJob.fuzziness");
static_assert(offsetof(trvSearchJob, searchHandle) == 3242, "trvSearchJob.searchHandle");
static_assert(sizeof(trvSearchJobStdcall) == 3266, "trvSearchJobStdcall size");
static_assert(offsetof(trvSearchJobStdcall, pReportCallBackStdcall) == 3250,
              "trvSearchJobStdcall.pReportCallBackStdcall");
static_assert(offsetof(trvSearchJobStdcall, pReportDataStdcall) == 3258,
              "trvSearchJobStdcall.pReportDataStdcall");
static_assert(sizeof(trvIndexMergeJob) == 124, "trvIndexMergeJob size");
static_assert(offsetof(trvIndexMergeJob, structSize) == 0, "trvIndexMergeJob.structSize");
static_assert(offsetof(trvIndexMergeJob, pReportCallBack) == 4, "trvIndexMergeJob.pReportCallBack");
static_assert(offsetof(trvIndexMergeJob, pReportData) == 12, "trvIndexMergeJob.pReportData");
static_assert(offsetof(trvIndexMergeJob, cancelFlag) == 20, "trvIndexMergeJob.cancelFlag");
static_assert(offsetof(trvIndexMergeJob, indexesToMerge) == 44, "trvIndexMergeJob.indexesToMerge");
static_assert(offsetof(trvIndexMergeJob, iTargetIndex) == 52, "trvIndexMergeJob.iTargetIndex");
static_assert(offsetof(trvIndexMergeJob, fAllowConcurrentAccess) == 56, "trvIndexMergeJob.fAllowConcurrentAccess");
static_assert(offsetof(trvIndexMergeJob, fClearTarget) == 60, "trvIndexMergeJob.fClearTarget");
static_assert(offsetof(trvIndexMergeJob, mergeResult) == 64, "trvIndexMergeJob.mergeResult");
static_assert(sizeof(trvMergeProgressInfo) == 116, "trvMergeProgressInfo size");
static_assert(offsetof(trvMergeProgressInfo, name) == 4, "trvMergeProgressInfo.name");
static_assert(offsetof(trvMergeProgressInfo, docsDone) == 12, "trvMergeProgressInfo.docsDone");
static_assert(offsetof(trvMergeProgressInfo, docsTotal) == 16, "trvMergeProgressInfo.docsTotal");
static_assert(offsetof(trvMergeProgressInfo, wordsTotal) == 24, "trvMergeProgressInfo.wordsTotal");
static_assert(offsetof(trvMergeProgressInfo, wordsDone) == 28, "trvMergeProgressInfo.wordsDone");
static_assert(offsetof(trvMergeProgressInfo, step) == 32, "trvMergeProgressInfo.step");
static_assert(sizeof(trvFileConvertJob) == 96, "trvFileConvertJob size");
static_assert(offsetof(trvFileConvertJob, structSize) == 0, "trvFileConvertJob.structSize");
static_assert(offsetof(trvFileConvertJob, inputFile) == 4, "trvFileConvertJob.inputFile");
static_assert(offsetof(trvFileConvertJob, outputFile) == 12, "trvFileConvertJob.outputFile");
static_assert(offsetof(trvFileConvertJob, outputBuf) == 20, "trvFileConvertJob.outputBuf");
static_assert(offsetof(trvFileConvertJob, outputBufSize) == 28, "trvFileConvertJob.outputBufSize");
static_assert(offsetof(trvFileConvertJob, hitCount) == 32, "trvFileConvertJob.hitCount");
static_assert(offsetof(trvFileConvertJob, hits) == 36, "trvFileConvertJob.hits");
static_assert(offsetof(trvFileConvertJob, outputFormat) == 44, "trvFileConvertJob.outputFormat");
static_assert(offsetof(trvFileConvertJob, outputFunction) == 48, "trvFileConvertJob.outputFunction");
static_assert(offsetof(trvFileConvertJob, outputFunctionData) == 56, "trvFileConvertJob.outputFunctionData");
static_assert(offsetof(trvFileConvertJob, beforeHit) == 64, "trvFileConvertJob.beforeHit");
static_assert(offsetof(trvFileConvertJob, afterHit) == 72, "trvFileConvertJob.afterHit");
static_assert(offsetof(trvFileConvertJob, header) == 80, "trvFileConvertJob.header");
static_assert(offsetof(trvFileConvertJob, footer) == 88, "trvFileConvertJob.footer");
static_assert(sizeof(trvIndexJobStdcall) == 2780, "trvIndexJobStdcall size");
static_assert(offsetof(trvIndexJobStdcall, indexingFlags) == 2740, "trvIndexJobStdcall.indexingFlags");
static_assert(offsetof(trvIndexJobStdcall, pReportCallBackStdcall) == 2764,
              "trvIndexJobStdcall.pReportCallBackStdcall");
static_assert(offsetof(trvIndexJobStdcall, pReportDataStdcall) == 2772, "trvIndexJobStdcall.pReportDataStdcall");
static_assert(sizeof(trvFileConvertJobStdcall) == 112, "trvFileConvertJobStdcall size");
static_assert(offsetof(trvFileConvertJobStdcall, footer) == 88, "trvFileConvertJobStdcall.footer");
static_assert(offsetof(trvFileConvertJobStdcall, outputFunctionStdcall) == 96,
              "trvFileConvertJobStdcall.outputFunctionStdcall");
static_assert(offsetof(trvFileConvertJobStdcall, outputFunctionDataStdcall) == 104,
              "trvFileConvertJobStdcall.outputFunctionDataStdcall");
static_assert(sizeof(trvIndexDocInfo) == 103, "trvIndexDocInfo size");
static_assert(offsetof(trvIndexDocInfo, structSize) == 0, "trvIndexDocInfo.structSize");
static_assert(offsetof(trvIndexDocInfo, reserved1) == 4, "trvIndexDocInfo.reserved1");
static_assert(offsetof(trvIndexDocInfo, fileName) == 12, "trvIndexDocInfo.fileName");
static_assert(offsetof(trvIndexDocInfo, displayName) == 20, "trvIndexDocInfo.displayName");
static_assert(offsetof(trvIndexDocInfo, title) == 28, "trvIndexDocInfo.title");
static_assert(offsetof(trvIndexDocInfo, modDate) == 36, "trvIndexDocInfo.modDate");
static_assert(offsetof(trvIndexDocInfo, reserved2) == 43, "trvIndexDocInfo.reserved2");
static_assert(offsetof(trvIndexDocInfo, wordCount) == 47, "trvIndexDocInfo.wordCount");
static_assert(offsetof(trvIndexDocInfo, fileSize) == 51, "trvIndexDocInfo.fileSize");
static_assert(offsetof(trvIndexDocInfo, reserved3) == 55, "trvIndexDocInfo.reserved3");
static_assert(offsetof(trvIndexDocInfo, userFields) == 59, "trvIndexDocInfo.userFields");
static_assert(offsetof(trvIndexDocInfo, docId) == 67, "trvIndexDocInfo.docId");
static_assert(offsetof(trvIndexDocInfo, reserved4) == 71, "trvIndexDocInfo.reserved4");
static_assert(offsetof(trvIndexDocInfo, reserved5) == 75, "trvIndexDocInfo.reserved5");
static_assert(offsetof(trvIndexDocInfo, reserved6) == 83, "trvIndexDocInfo.reserved6");
static_assert(offsetof(trvIndexDocInfo, reserved7) == 95, "trvIndexDocInfo.reserved7");
static_assert(sizeof(trvOptions) == 2832, "trvOptions size");
static_assert(offsetof(trvOptions, structSize) == 0, "trvOptions.structSize");
static_assert(offsetof(trvOptions, binaryFiles) == 4, "trvOptions.binaryFiles");
static_assert(offsetof(trvOptions, binaryFilterTextChars) == 8, "trvOptions.binaryFilterTextChars");
static_assert(offsetof(trvOptions, hyphens) == 264, "trvOptions.hyphens");
static_assert(offsetof(trvOptions, alphabetName) == 268, "trvOptions.alphabetName");
static_assert(offsetof(trvOptions, indexNumbers) == 780, "trvOptions.indexNumbers");
static_assert(sizeof(trvInitInfo) == 1132, "trvInitInfo size");
static_assert(offsetof(trvInitInfo, structSize) == 0, "trvInitInfo.structSize");
static_assert(offsetof(trvInitInfo, hostValue) == 4, "trvInitInfo.hostValue");
static_assert(offsetof(trvInitInfo, privateDir) == 12, "trvInitInfo.privateDir");
static_assert(offsetof(trvInitInfo, homeDir) == 524, "trvInitInfo.homeDir");
static_assert(offsetof(trvInitInfo, pShowErrorFn) == 1036, "trvInitInfo.pShowErrorFn");
static_assert(offsetof(trvInitInfo, pAskYesNoFn) == 1044, "trvInitInfo.pAskYesNoFn");
static_assert(offsetof(trvInitInfo, pShowInfoFn) == 1052, "trvInitInfo.pShowInfoFn");
static_assert(offsetof(trvInitInfo, pBeepFn) == 1060, "trvInitInfo.pBeepFn");
static_assert(offsetof(trvInitInfo, userData) == 1068, "trvInitInfo.userData");
static_assert(offsetof(trvInitInfo, flags) == 1076, "trvInitInfo.flags");
static_assert(offsetof(trvInitInfo, pAskYesNoAllFn) == 1080, "trvInitInfo.pAskYesNoAllFn");
static_assert(offsetof(trvInitInfo, errorCode) == 1088, "trvInitInfo.errorCode");
static_assert(offsetof(trvInitInfo, lastErrorText) == 1092, "trvInitInfo.lastErrorText");
static_assert(offsetof(trvInitInfo, pLogFn) == 1100, "trvInitInfo.pLogFn");
static_assert(offsetof(trvInitInfo, commandLine) == 1124, "trvInitInfo.commandLine");
static_assert(sizeof(trvInitInfoStdcall) == 1180, "trvInitInfoStdcall size");
static_assert(offsetof(trvInitInfoStdcall, commandLine) == 1124, "trvInitInfoStdcall.commandLine");
static_assert(offsetof(trvInitInfoStdcall, pShowErrorFnStdcall) == 1132, "trvInitInfoStdcall.pShowErrorFnStdcall");
static_assert(offsetof(trvInitInfoStdcall, pAskYesNoFnStdcall) == 1140, "trvInitInfoStdcall.pAskYesNoFnStdcall");
static_assert(offsetof(trvInitInfoStdcall, pShowInfoFnStdcall) == 1148, "trvInitInfoStdcall.pShowInfoFnStdcall");
static_assert(offsetof(trvInitInfoStdcall, pBeepFnStdcall) == 1156, "trvInitInfoStdcall.pBeepFnStdcall");
static_assert(offsetof(trvInitInfoStdcall, pLogFnStdcall) == 1164, "trvInitInfoStdcall.pLogFnStdcall");
static_assert(offsetof(trvInitInfoStdcall, userDataStdcall) == 1172, "trvInitInfoStdcall.userDataStdcall");
static_assert(sizeof(trvIndexInfo) == 192, "trvIndexInfo size");
static_assert(sizeof(trvVersionInfo) == 12, "trvVersionInfo size");
static_assert(offsetof(trvIndexInfo, structSize) == 0, "trvIndexInfo.structSize");
static_assert(offsetof(trvIndexInfo, docCount) == 4, "trvIndexInfo.docCount");
static_assert(offsetof(trvIndexInfo, wordCount) == 8, "trvIndexInfo.wordCount");
static_assert(offsetof(trvIndexInfo, dirCount) == 12, "trvIndexInfo.dirCount");
static_assert(offsetof(trvIndexInfo, fragmentation) == 16, "trvIndexInfo.fragmentation");
static_assert(offsetof(trvIndexInfo, obsoleteCount) == 20, "trvIndexInfo.obsoleteCount");
static_assert(offsetof(trvIndexInfo, name) == 24, "trvIndexInfo.name");
static_assert(offsetof(trvIndexInfo, created) == 64, "trvIndexInfo.created");
static_assert(offsetof(trvIndexInfo, updated) == 71, "trvIndexInfo.updated");
static_assert(offsetof(trvIndexInfo, compressed) == 78, "trvIndexInfo.compressed");
static_assert(offsetof(trvIndexInfo, accentSensitive) == 85, "trvIndexInfo.accentSensitive");
static_assert(offsetof(trvIndexInfo, caseSensitive) == 86, "trvIndexInfo.caseSensitive");
static_assert(offsetof(trvIndexInfo, relativePaths) == 87, "trvIndexInfo.relativePaths");
static_assert(offsetof(trvIndexInfo, indexSize) == 88, "trvIndexInfo.indexSize");
static_assert(offsetof(trvIndexInfo, infoText) == 92, "trvIndexInfo.infoText");
static_assert(sizeof(trvIndexProgressInfo) == 252, "trvIndexProgressInfo size");
static_assert(offsetof(trvMessage, first) == 0, "trvMessage.first");
static_assert(offsetof(trvMessage, second) == 4, "trvMessage.second");
static_assert(offsetof(trvMessage, text) == 4 + sizeof(intptr_t), "trvMessage.text");
static_assert(offsetof(trvMessage, pointer) == 4 + 2 * sizeof(void *), "trvMessage.pointer");
static_assert(offsetof(trvMessage, result) == 4 + 3 * sizeof(void *), "trvMessage.result");
static_assert(offsetof(trvMessage, code) == 8 + 3 * sizeof(void *), "trvMessage.code");
static_assert(sizeof(trvMessage) == 12 + 3 * sizeof(void *), "trvMessage size");
static_assert(offsetof(trvIndexProgressInfo, updateType) == 0, "trvIndexProgressInfo.updateType");
static_assert(offsetof(trvIndexProgressInfo, step) == 4, "trvIndexProgressInfo.step");
static_assert(offsetof(trvIndexProgressInfo, indexName) == 8, "trvIndexProgressInfo.indexName");
static_assert(offsetof(trvIndexProgressInfo, indexPath) == 16, "trvIndexProgressInfo.indexPath");
static_assert(offsetof(trvIndexProgressInfo, indexRoot) == 24, "trvIndexProgressInfo.indexRoot");
static_assert(offsetof(trvIndexProgressInfo, percentDone) == 32, "trvIndexProgressInfo.percentDone");
static_assert(offsetof(trvIndexProgressInfo, bytesToIndex) == 36, "trvIndexProgressInfo.bytesToIndex");
static_assert(offsetof(trvIndexProgressInfo, filesToIndex) == 40, "trvIndexProgressInfo.filesToIndex");
static_assert(offsetof(trvIndexProgressInfo, filesFound) == 44, "trvIndexProgressInfo.filesFound");
static_assert(offsetof(trvIndexProgressInfo, filesChecked) == 48, "trvIndexProgressInfo.filesChecked");
static_assert(offsetof(trvIndexProgressInfo, bytesDone) == 56, "trvIndexProgressInfo.bytesDone");
static_assert(offsetof(trvIndexProgressInfo, filesDone) == 60, "trvIndexProgressInfo.filesDone");
static_assert(offsetof(trvIndexProgressInfo, docsDone) == 64, "trvIndexProgressInfo.docsDone");
static_assert(offsetof(trvIndexProgressInfo, fileName) == 68, "trvIndexProgressInfo.fileName");
static_assert(offsetof(trvIndexProgressInfo, fileLocation) == 76, "trvIndexProgressInfo.fileLocation");
static_assert(offsetof(trvIndexProgressInfo, fileType) == 84, "trvIndexProgressInfo.fileType");
static_assert(offsetof(trvIndexProgressInfo, fileInfoText) == 92, "trvIndexProgressInfo.fileInfoText");
static_assert(offsetof(trvIndexProgressInfo, fileSize) == 100, "trvIndexProgressInfo.fileSize");
static_assert(offsetof(trvIndexProgressInfo, fileBytesRead) == 104, "trvIndexProgressInfo.fileBytesRead");
static_assert(offsetof(trvIndexProgressInfo, fileWordCount) == 108, "trvIndexProgressInfo.fileWordCount");
static_assert(offsetof(trvIndexProgressInfo, filePercentDone) == 112, "trvIndexProgressInfo.filePercentDone");
static_assert(offsetof(trvIndexProgressInfo, fileTypeId) == 114, "trvIndexProgressInfo.fileTypeId");
static_assert(offsetof(trvIndexProgressInfo, bytesAtLastMerge) == 136, "trvIndexProgressInfo.bytesAtLastMerge");
static_assert(offsetof(trvIndexProgressInfo, mergePercent) == 140, "trvIndexProgressInfo.mergePercent");
static_assert(offsetof(trvIndexProgressInfo, docsInIndex) == 144, "trvIndexProgressInfo.docsInIndex");
static_assert(offsetof(trvIndexProgressInfo, wordsInIndex) == 148, "trvIndexProgressInfo.wordsInIndex");
static_assert(offsetof(trvIndexProgressInfo, elapsedSeconds) == 152, "trvIndexProgressInfo.elapsedSeconds");
static_assert(offsetof(trvIndexProgressInfo, freeDiskBytes) == 156, "trvIndexProgressInfo.freeDiskBytes");
static_assert(offsetof(trvIndexProgressInfo, binarySkipped) == 160, "trvIndexProgressInfo.binarySkipped");
static_assert(offsetof(trvIndexProgressInfo, openFailures) == 164, "trvIndexProgressInfo.openFailures");
static_assert(offsetof(trvIndexProgressInfo, compressPercent) == 168, "trvIndexProgressInfo.compressPercent");
static_assert(offsetof(trvIndexProgressInfo, encryptedSkipped) == 172, "trvIndexProgressInfo.encryptedSkipped");
static_assert(offsetof(trvIndexProgressInfo, freeDiskKB) == 176, "trvIndexProgressInfo.freeDiskKB");
static_assert(offsetof(trvIndexProgressInfo, docsRemoved) == 180, "trvIndexProgressInfo.docsRemoved");
static_assert(sizeof(trvRetrievedFileItem) == 795, "trvRetrievedFileItem size");
static_assert(offsetof(trvRetrievedFileItem, ModDate) == 0, "trvRetrievedFileItem.ModDate");
static_assert(offsetof(trvRetrievedFileItem, FileSize) == 7, "trvRetrievedFileItem.FileSize");
static_assert(offsetof(trvRetrievedFileItem, WordCount) == 11, "trvRetrievedFileItem.WordCount");
static_assert(offsetof(trvRetrievedFileItem, HitCount) == 15, "trvRetrievedFileItem.HitCount");
static_assert(offsetof(trvRetrievedFileItem, Score) == 19, "trvRetrievedFileItem.Score");
static_assert(offsetof(trvRetrievedFileItem, HitPosCount) == 23, "trvRetrievedFileItem.HitPosCount");
static_assert(offsetof(trvRetrievedFileItem, HitPos) == 27, "trvRetrievedFileItem.HitPos");
static_assert(offsetof(trvRetrievedFileItem, FileName) == 539, "trvRetrievedFileItem.FileName");
static_assert(sizeof(trvRetrievedFileTable) == 24, "trvRetrievedFileTable size");
static_assert(offsetof(trvRetrievedFileTable, fileTable) == 0, "trvRetrievedFileTable.fileTable");
static_assert(offsetof(trvRetrievedFileTable, sortOrder) == 8, "trvRetrievedFileTable.sortOrder");
static_assert(offsetof(trvRetrievedFileTable, maxCount) == 16, "trvRetrievedFileTable.maxCount");
static_assert(offsetof(trvRetrievedFileTable, count) == 20, "trvRetrievedFileTable.count");
static_assert(sizeof(trvInputSource) == 98, "trvInputSource size");
static_assert(sizeof(trvDataSource) == 24, "trvDataSource size");
static_assert(offsetof(trvDataSource, userData) == 0, "trvDataSource.userData");
static_assert(offsetof(trvDataSource, rewind) == 8, "trvDataSource.rewind");
static_assert(offsetof(trvDataSource, nextItem) == 16, "trvDataSource.nextItem");
static_assert(offsetof(trvInputSource, name) == 0, "trvInputSource.name");
static_assert(offsetof(trvInputSource, size) == 12, "trvInputSource.size");
static_assert(offsetof(trvInputSource, modified) == 16, "trvInputSource.modified");
static_assert(offsetof(trvInputSource, created) == 23, "trvInputSource.created");
static_assert(offsetof(trvInputSource, userData) == 30, "trvInputSource.userData");
static_assert(offsetof(trvInputSource, seek) == 38, "trvInputSource.seek");
static_assert(offsetof(trvInputSource, read) == 46, "trvInputSource.read");
static_assert(offsetof(trvInputSource, release) == 54, "trvInputSource.release");
static_assert(offsetof(trvInputSource, openStream) == 86, "trvInputSource.openStream");
static_assert(offsetof(trvInputSource, sourceFlags) == 94, "trvInputSource.sourceFlags");
static_assert(sizeof(trvFileInfo) == 1622, "trvFileInfo size");
static_assert(offsetof(trvFileInfo, filename) == 0, "trvFileInfo.filename");
static_assert(offsetof(trvFileInfo, displayName) == 512, "trvFileInfo.displayName");
static_assert(offsetof(trvFileInfo, size) == 1024, "trvFileInfo.size");
static_assert(offsetof(trvFileInfo, modified) == 1028, "trvFileInfo.modified");
static_assert(offsetof(trvFileInfo, created) == 1035, "trvFileInfo.created");
static_assert(offsetof(trvFileInfo, title) == 1042, "trvFileInfo.title");
static_assert(offsetof(trvFileInfo, typeId) == 1554, "trvFileInfo.typeId");
static_assert(offsetof(trvFileInfo, typeName) == 1558, "trvFileInfo.typeName");
static_assert(offsetof(trvFileInfo, itemFlags) == 1598, "trvFileInfo.itemFlags");
static_assert(sizeof(trvContainerItemInfo) == 2138, "trvContainerItemInfo size");
static_assert(offsetof(trvContainerItemInfo, fileInfo) == 0, "trvContainerItemInfo.fileInfo");
static_assert(offsetof(trvContainerItemInfo, itemName) == 1622, "trvContainerItemInfo.itemName");
static_assert(offsetof(trvContainerItemInfo, itemNumber) == 2134, "trvContainerItemInfo.itemNumber");
static_assert(sizeof(ViewerHostInfo) == 96, "ViewerHostInfo size");
static_assert(offsetof(ViewerHostInfo, logFn) == 0, "ViewerHostInfo.logFn");
static_assert(offsetof(ViewerHostInfo, hostValue) == 8, "ViewerHostInfo.hostValue");
static_assert(offsetof(ViewerHostInfo, charClassTable) == 88, "ViewerHostInfo.charClassTable");
static_assert(sizeof(trvViewerSignature) == 18, "trvViewerSignature size");
static_assert(offsetof(trvViewerSignature, signatureOffset) == 0, "trvViewerSignature.signatureOffset");
static_assert(offsetof(trvViewerSignature, signatureLength) == 4, "trvViewerSignature.signatureLength");
static_assert(offsetof(trvViewerSignature, signature) == 6, "trvViewerSignature.signature");
static_assert(offsetof(trvViewerSignature, signatureUpper) == 14, "trvViewerSignature.signatureUpper");
static_assert(offsetof(trvViewerSignature, signatureWild) == 15, "trvViewerSignature.signatureWild");
static_assert(offsetof(trvViewerSignature, signatureConfidence) == 16, "trvViewerSignature.signatureConfidence");
static_assert(sizeof(trvViewerInfo) == 323, "trvViewerInfo size");
static_assert(offsetof(trvViewerInfo, name) == 4, "trvViewerInfo.name");
static_assert(offsetof(trvViewerInfo, typeId) == 44, "trvViewerInfo.typeId");
static_assert(offsetof(trvViewerInfo, version) == 46, "trvViewerInfo.version");
static_assert(offsetof(trvViewerInfo, sig) == 86, "trvViewerInfo.sig");
static_assert(offsetof(trvViewerInfo, patterns) == 104, "trvViewerInfo.patterns");
static_assert(offsetof(trvViewerInfo, patternConfidence) == 112, "trvViewerInfo.patternConfidence");
static_assert(offsetof(trvViewerInfo, blockSize) == 116, "trvViewerInfo.blockSize");
static_assert(offsetof(trvViewerInfo, unitText1) == 120, "trvViewerInfo.unitText1");
static_assert(offsetof(trvViewerInfo, unitText2) == 128, "trvViewerInfo.unitText2");
static_assert(offsetof(trvViewerInfo, recognize) == 136, "trvViewerInfo.recognize");
static_assert(offsetof(trvViewerInfo, makeViewer) == 144, "trvViewerInfo.makeViewer");
static_assert(offsetof(trvViewerInfo, destroyViewer) == 152, "trvViewerInfo.destroyViewer");
static_assert(offsetof(trvViewerInfo, readTextBlock) == 160, "trvViewerInfo.readTextBlock");
static_assert(offsetof(trvViewerInfo, gotoBookMark) == 168, "trvViewerInfo.gotoBookMark");
static_assert(offsetof(trvViewerInfo, getFileInfo) == 176, "trvViewerInfo.getFileInfo");
static_assert(offsetof(trvViewerInfo, flags) == 184, "trvViewerInfo.flags");
static_assert(offsetof(trvViewerInfo, getCount) == 188, "trvViewerInfo.getCount");
static_assert(offsetof(trvViewerInfo, getFirst) == 196, "trvViewerInfo.getFirst");
static_assert(offsetof(trvViewerInfo, getNext) == 204, "trvViewerInfo.getNext");
static_assert(offsetof(trvViewerInfo, getInfoByName) == 212, "trvViewerInfo.getInfoByName");
static_assert(offsetof(trvViewerInfo, getInfoByIndex) == 220, "trvViewerInfo.getInfoByIndex");
static_assert(offsetof(trvViewerInfo, extractToMem) == 228, "trvViewerInfo.extractToMem");
static_assert(offsetof(trvViewerInfo, extractToFile) == 236, "trvViewerInfo.extractToFile");
static_assert(offsetof(trvViewerInfo, canExtractToMem) == 244, "trvViewerInfo.canExtractToMem");
static_assert(offsetof(trvViewerInfo, makeImport) == 247, "trvViewerInfo.makeImport");
static_assert(offsetof(trvViewerInfo, setCallbacks) == 255, "trvViewerInfo.setCallbacks");
static_assert(sizeof(ViewerBookMark) == 21, "ViewerBookMark size");
static_assert(offsetof(ViewerBookMark, position) == 0, "ViewerBookMark.position");
static_assert(offsetof(ViewerBookMark, textFormat) == 4, "ViewerBookMark.textFormat");
static_assert(offsetof(ViewerBookMark, flag) == 20, "ViewerBookMark.flag");
static_assert(sizeof(ViewerTextBlock) == 41, "ViewerTextBlock size");
static_assert(offsetof(ViewerTextBlock, length) == 0, "ViewerTextBlock.length");
static_assert(offsetof(ViewerTextBlock, bufferSize) == 4, "ViewerTextBlock.bufferSize");
static_assert(offsetof(ViewerTextBlock, buffer) == 8, "ViewerTextBlock.buffer");
static_assert(offsetof(ViewerTextBlock, bookMark) == 16, "ViewerTextBlock.bookMark");
static_assert(offsetof(ViewerTextBlock, progress) == 37, "ViewerTextBlock.progress");
#endif /* __cplusplus */

#endif /* TRVDLL_H */
