/* The public header compiles as strict C, and the C compiler lays the records
 * out exactly as the engine (C++) does: the expected values below are the
 * ones the header pins with static_assert for C++. */
#include "trvdll.h"

#include <stdio.h>

/* Compares the size and field offsets of the header's records with fixed numbers and reports
   through the exit status whether they all agree. The work has two halves: checkDeclarations makes
   the compiler match each listed export against a hand-written signature, and the table in main
   measures the records at run time. Each row of the table expands to a call of check, which prints
   the value and counts a difference in failures without stopping. main looks at failures once,
   after the last row. No function of the library is called, so the program runs without the
   engine. */
static int failures = 0;

static void check(const char *what, size_t actual, size_t expected)
{
    /* The label is padded to 48 characters so that the numbers line up; a longer label is printed
       in full and pushes its number to the right. The cast is needed because %lu expects unsigned
       long, which may differ in width from size_t. */
    printf("%-48s %5lu\n", what, (unsigned long)actual);
    /* A mismatch does not end the run. Offsets build on one another, so a field that grows by 2
       bytes near the start of a packed record moves the later fields by 2 as well. Of a series of
       MISMATCH lines for one record, the first is therefore the one nearest to the cause. */
    if (actual != expected) {
        printf("  MISMATCH: expected %lu\n", (unsigned long)expected);
        ++failures;
    }
}

/* The argument is used twice, as a type in sizeof and as text in the label, so the output shows
   the name just as the row spells it. The expected number is converted to size_t by the prototype
   of check. Rows carry no semicolon of their own because the expansion already ends in one. */
#define TRV_SIZE(type, size) check("sizeof(" #type ")", sizeof(type), size);
/* offsetof accepts a path into a nested structure, which the rows for action and output in the job
   records rely on. For example, action.create in trvIndexJob is measured from the start of the
   whole job and must be 598, not from the start of action. A field that is renamed or removed in
   the header breaks the build at its row, whereas one that merely moves compiles and fails when
   the program runs. */
#define TRV_FIELD(type, field, offset) \
    check("offsetof(" #type ", " #field ")", offsetof(type, field), offset);

/* The exported functions as C sees them: each assignment is type-checked
 * but never evaluated, so nothing needs linking. */
static void checkDeclarations(void)
{
    /* These pointers spell out the expected signatures independently of the header. They start as
       null and stay null, since no assignment to them is ever carried out, so none of them may be
       called. When an export's signature is changed on purpose, the pointer here has to change
       with it, along with any other export that is checked through the same pointer. */
    void (*init)(trvInitInfo *, int16_t *) = 0;
    void (*shutDown)(int16_t *) = 0;
    /* Qualifiers and integer widths are part of the match. An export taking char * where const
       char * stands here, or int32_t * in place of int16_t *, has an incompatible type and draws a
       diagnostic. */
    void (*indexInfo)(const char *, trvIndexInfo *, int16_t *) = 0;
    void (*indexList)(int16_t *, char *, int32_t, int32_t *) = 0;
    void (*deleteIndex)(const char *, int16_t *) = 0;
    void (*options)(trvOptions *, int16_t *) = 0;
    void (*version)(int16_t *, int16_t *) = 0;
    /* In trvVersionInfo the table puts minorVersion at 0 and majorVersion at 4, so an initializer
       without field names has to give the minor number first. */
    void (*versionEx)(trvVersionInfo *) = 0;
    void (*debugLogName)(const char *) = 0;
    void (*debugLogEx)(const char *, int32_t) = 0;
    /* sizeof needs only the type of its operand, yet the compiler still has to accept the
       assignment inside it, and that is the whole test. Exports with the same parameters share a
       pointer: options checks both trvsSetOptions and trvsGetOptions, and debugLogName checks
       trvsDebugLog and trvsAddToLog. The total in n is just a sum of pointer sizes and is thrown
       away at the end. To cover a new export, add a term with a fitting pointer; no library has to
       be linked for it. */
    size_t n = sizeof(init = trvsDoInit) + sizeof(shutDown = trvsDoShutDown) +
               sizeof(indexInfo = trvsGetIndexInfo) + sizeof(indexList = trvsGetIndexList) +
               sizeof(deleteIndex = trvsDeleteIndex) + sizeof(options = trvsSetOptions) +
               sizeof(options = trvsGetOptions) + sizeof(version = trvsVersion) +
               sizeof(versionEx = trvsVersionEx) + sizeof(debugLogName = trvsDebugLog) +
               sizeof(debugLogEx = trvsDebugLogEx) + sizeof(debugLogName = trvsAddToLog);
    /* tx_DoInit needs a pointer of its own because C treats pointers to two different structures
       as incompatible, even when one structure begins like the other. The table shows how they
       relate: pShowErrorFnStdcall sits at 1132, exactly the size of trvInitInfo, and six 8-byte
       fields from there end at 1180, the size of trvInitInfoStdcall. */
    void (*initStdcall)(trvInitInfoStdcall *, int16_t *) = 0;
    /* Apart from tx_DoInit, the tx_ functions here go through the pointers already used for the
       trvs functions. This requires each pair to keep compatible signatures: changing the
       parameters of trvsGetIndexList alone, for instance, would make one of the two assignments to
       indexList fail to match. */
    n += sizeof(initStdcall = tx_DoInit) + sizeof(shutDown = tx_DoShutDown) +
         sizeof(indexInfo = tx_GetIndexInfo) + sizeof(indexList = tx_GetIndexList) +
         sizeof(deleteIndex = tx_DeleteIndex) + sizeof(options = tx_SetOptions) +
         sizeof(options = tx_GetOptions) + sizeof(version = tx_Version) +
         sizeof(debugLogName = tx_DebugLog);
    {
        /* The inner block is there for strict C: C90 does not allow a declaration after a
           statement in the same block, and the addition to n above is already a statement. A new
           block may begin with declarations again, while n and deleteIndex from the outer block
           remain usable in it. */
        void (*indexJob)(trvIndexJob *, int16_t *) = 0;
        /* trvIndexJobStdcall extends trvIndexJob at the end: pReportCallBackStdcall is at 2764,
           the size of the plain job, and two 8-byte fields bring it to 2780. Fields inserted in
           the plain job therefore move the added ones too, and both sets of rows must be updated. */
        void (*indexJobStdcall)(trvIndexJobStdcall *, int16_t *) = 0;
        void (*fileText)(const char *, const char *, int16_t *) = 0;
        /* Unlike the index and convert jobs, this one has no separate int16_t * parameter. Its
           record starts with the same 44 bytes as trvJobBase, so indexesToMerge, its first own
           field, is at 44. */
        void (*merge)(trvIndexMergeJob *) = 0;
        void (*convert)(trvFileConvertJob *, int16_t *) = 0;
        /* The same scheme as for the index job, with smaller numbers: the plain record ends at 96,
           outputFunctionStdcall starts there, and the second added field at 104 brings the size to
           112. */
        void (*convertStdcall)(trvFileConvertJobStdcall *, int16_t *) = 0;
        /* The handle type is used by value, both as the result here and as the first parameter of
           the functions below, so a change to trvIndexHandle reaches them all. */
        trvIndexHandle (*open)(const char *, int32_t) = 0;
        void (*close)(trvIndexHandle) = 0;
        int32_t (*rename)(trvIndexHandle, const char *, const char *) = 0;
        /* trvIndexDocInfo shows how closely the records are packed: modDate is at 36 and takes 7
           bytes, so reserved2 follows at 43, an odd offset that natural alignment would not give
           to a wider integer. */
        int32_t (*byId)(trvIndexHandle, int32_t, trvIndexDocInfo *) = 0;
        int32_t (*byName)(trvIndexHandle, const char *, trvIndexDocInfo *) = 0;
        /* deleteIndex serves a second purpose here: trvsRunScript and tx_RunScript take the same
           const char * and int16_t * parameters, so they are checked through it. In the same way,
           open covers _IndexOpen and _IndexOpenDocInfo, and fileText covers the trvs and tx_
           forms. The casts to void that follow use each pointer once, which keeps compilers from
           warning about variables that are set but not used. */
        n += sizeof(indexJob = trvsDoIndexJob) + sizeof(indexJobStdcall = tx_DoIndexJob) +
             sizeof(fileText = trvsDoGetFileText) + sizeof(fileText = tx_DoGetFileText) +
             sizeof(merge = trvsMergeIndexes) + sizeof(convert = trvsConvertFile) +
             sizeof(convertStdcall = tx_ConvertFile) + sizeof(deleteIndex = trvsRunScript) +
             sizeof(deleteIndex = tx_RunScript) + sizeof(open = _IndexOpen) +
             sizeof(open = _IndexOpenDocInfo) + sizeof(close = _IndexClose) +
             sizeof(rename = _IndexRenameDoc) + sizeof(byId = _IndexGetDocInfo) +
             sizeof(byName = _IndexGetDocInfoByName);
        (void)indexJob; (void)indexJobStdcall; (void)fileText; (void)merge; (void)convert;
        (void)convertStdcall; (void)open; (void)close; (void)rename; (void)byId; (void)byName;
    }
    (void)initStdcall;
    (void)n;
    (void)init; (void)shutDown; (void)indexInfo; (void)indexList; (void)deleteIndex;
    (void)options; (void)version; (void)versionEx; (void)debugLogName; (void)debugLogEx;
}

int main(void)
{
    /* This call does nothing visible at run time and cannot change failures. It keeps the static
       function in use, so that the compiler does not warn about an unused one. */
    checkDeclarations();
    /* Expected values assume 8-byte pointers and packed records: trvFileDate takes 7 bytes, with
       no padding to 8. Where records nest, the numbers must add up. In trvIndexJob, toAdd at 616
       plus the 1584 bytes of trvFileSpec gives toRemoveListName at 2200; in ViewerTextBlock,
       bookMark at 16 plus 21 bytes gives progress at 37. A change to a nested record thus means
       new numbers for its containers as well. The values must also stay equal to those the header
       asserts for C++, or the two languages would disagree about the same memory. */
    TRV_SIZE(trvFileDate, 7)
    TRV_FIELD(trvFileDate, year, 0)
    TRV_FIELD(trvFileDate, month, 2)
    TRV_FIELD(trvFileDate, day, 3)
    TRV_FIELD(trvFileDate, hour, 4)
    TRV_FIELD(trvFileDate, minute, 5)
    TRV_FIELD(trvFileDate, second, 6)
    TRV_SIZE(trvFileSpec, 1584)
    TRV_FIELD(trvFileSpec, includeFilters, 0)
    TRV_FIELD(trvFileSpec, excludeFilters, 8)
    TRV_FIELD(trvFileSpec, dir, 16)
    TRV_FIELD(trvFileSpec, dirListName, 528)
    TRV_FIELD(trvFileSpec, fileListName, 1040)
    TRV_FIELD(trvFileSpec, fileConditions, 1552)
    TRV_FIELD(trvFileSpec, dirs, 1560)
    TRV_SIZE(trvJobBase, 44)
    TRV_FIELD(trvJobBase, structSize, 0)
    TRV_FIELD(trvJobBase, pReportCallBack, 4)
    TRV_FIELD(trvJobBase, pReportData, 12)
    TRV_FIELD(trvJobBase, cancelFlag, 20)
    TRV_SIZE(trvIndexJob, 2764)
    TRV_FIELD(trvIndexJob, structSize, 0)
    TRV_FIELD(trvIndexJob, pReportCallBack, 4)
    TRV_FIELD(trvIndexJob, pReportData, 12)
    TRV_FIELD(trvIndexJob, cancelFlag, 20)
    TRV_FIELD(trvIndexJob, indexName, 44)
    TRV_FIELD(trvIndexJob, indexPath, 84)
    TRV_FIELD(trvIndexJob, allowConcurrentAccess, 596)
    TRV_FIELD(trvIndexJob, action.create, 598)
    TRV_FIELD(trvIndexJob, action.add, 600)
    TRV_FIELD(trvIndexJob, action.compress, 602)
    TRV_FIELD(trvIndexJob, action.remove, 604)
    TRV_FIELD(trvIndexJob, action.removeDeleted, 606)
    TRV_FIELD(trvIndexJob, caseSensitive, 608)
    TRV_FIELD(trvIndexJob, accentSensitive, 610)
    TRV_FIELD(trvIndexJob, relativePaths, 612)
    TRV_FIELD(trvIndexJob, addToLibrary, 614)
    TRV_FIELD(trvIndexJob, toAdd, 616)
    TRV_FIELD(trvIndexJob, toRemoveListName, 2200)
    TRV_FIELD(trvIndexJob, tempFileDir, 2712)
    TRV_FIELD(trvIndexJob, maxMergeFileSize, 2720)
    TRV_FIELD(trvIndexJob, dataSource, 2724)
    TRV_FIELD(trvIndexJob, storedFields, 2732)
    TRV_FIELD(trvIndexJob, indexingFlags, 2740)
    TRV_SIZE(trvSearchJob, 3250)
    TRV_FIELD(trvSearchJob, structSize, 0)
    TRV_FIELD(trvSearchJob, pReportCallBack, 4)
    TRV_FIELD(trvSearchJob, pReportData, 12)
    TRV_FIELD(trvSearchJob, cancelFlag, 20)
    TRV_FIELD(trvSearchJob, request, 44)
    TRV_FIELD(trvSearchJob, fileConditions, 300)
    TRV_FIELD(trvSearchJob, sortFlags, 556)
    TRV_FIELD(trvSearchJob, getSortType, 558)
    TRV_FIELD(trvSearchJob, action.searchFiles, 566)
    TRV_FIELD(trvSearchJob, action.searchIndexes, 568)
    TRV_FIELD(trvSearchJob, filesToSearch, 570)
    TRV_FIELD(trvSearchJob, indexesToSearch, 2154)
    TRV_FIELD(trvSearchJob, output.resultsName, 2162)
    TRV_FIELD(trvSearchJob, output.listingName, 2674)
    TRV_FIELD(trvSearchJob, output.listingFlags, 3186)
    TRV_FIELD(trvSearchJob, fileCount, 3190)
    TRV_FIELD(trvSearchJob, hitCount, 3194)
    TRV_FIELD(trvSearchJob, request2, 3202)
    TRV_FIELD(trvSearchJob, resultsBuffer, 3226)
    TRV_FIELD(trvSearchJob, maxFilesToRetrieve, 3234)
    TRV_FIELD(trvSearchJob, searchFlags, 3238)
    TRV_FIELD(trvSearchJob, fuzziness, 3240)
    TRV_FIELD(trvSearchJob, searchHandle, 3242)
    TRV_SIZE(trvIndexMergeJob, 124)
    TRV_FIELD(trvIndexMergeJob, structSize, 0)
    TRV_FIELD(trvIndexMergeJob, pReportCallBack, 4)
    TRV_FIELD(trvIndexMergeJob, pReportData, 12)
    TRV_FIELD(trvIndexMergeJob, cancelFlag, 20)
    TRV_FIELD(trvIndexMergeJob, indexesToMerge, 44)
    TRV_FIELD(trvIndexMergeJob, iTargetIndex, 52)
    TRV_FIELD(trvIndexMergeJob, fAllowConcurrentAccess, 56)
    TRV_FIELD(trvIndexMergeJob, fClearTarget, 60)
    TRV_FIELD(trvIndexMergeJob, mergeResult, 64)
    TRV_SIZE(trvMergeProgressInfo, 116)
    TRV_FIELD(trvMergeProgressInfo, structSize, 0)
    TRV_FIELD(trvMergeProgressInfo, name, 4)
    TRV_FIELD(trvMergeProgressInfo, docsDone, 12)
    TRV_FIELD(trvMergeProgressInfo, docsTotal, 16)
    TRV_FIELD(trvMergeProgressInfo, wordsTotal, 24)
    TRV_FIELD(trvMergeProgressInfo, wordsDone, 28)
    TRV_FIELD(trvMergeProgressInfo, step, 32)
    TRV_SIZE(trvFileConvertJob, 96)
    TRV_FIELD(trvFileConvertJob, structSize, 0)
    TRV_FIELD(trvFileConvertJob, inputFile, 4)
    TRV_FIELD(trvFileConvertJob, outputFile, 12)
    TRV_FIELD(trvFileConvertJob, outputBuf, 20)
    TRV_FIELD(trvFileConvertJob, outputBufSize, 28)
    TRV_FIELD(trvFileConvertJob, hitCount, 32)
    TRV_FIELD(trvFileConvertJob, hits, 36)
    TRV_FIELD(trvFileConvertJob, outputFormat, 44)
    TRV_FIELD(trvFileConvertJob, outputFunction, 48)
    TRV_FIELD(trvFileConvertJob, outputFunctionData, 56)
    TRV_FIELD(trvFileConvertJob, beforeHit, 64)
    TRV_FIELD(trvFileConvertJob, afterHit, 72)
    TRV_FIELD(trvFileConvertJob, header, 80)
    TRV_FIELD(trvFileConvertJob, footer, 88)
    TRV_SIZE(trvIndexJobStdcall, 2780)
    TRV_FIELD(trvIndexJobStdcall, indexingFlags, 2740)
    TRV_FIELD(trvIndexJobStdcall, pReportCallBackStdcall, 2764)
    TRV_FIELD(trvIndexJobStdcall, pReportDataStdcall, 2772)
    TRV_SIZE(trvFileConvertJobStdcall, 112)
    TRV_FIELD(trvFileConvertJobStdcall, footer, 88)
    TRV_FIELD(trvFileConvertJobStdcall, outputFunctionStdcall, 96)
    TRV_FIELD(trvFileConvertJobStdcall, outputFunctionDataStdcall, 104)
    TRV_SIZE(trvIndexDocInfo, 103)
    TRV_FIELD(trvIndexDocInfo, structSize, 0)
    TRV_FIELD(trvIndexDocInfo, reserved1, 4)
    TRV_FIELD(trvIndexDocInfo, fileName, 12)
    TRV_FIELD(trvIndexDocInfo, displayName, 20)
    TRV_FIELD(trvIndexDocInfo, title, 28)
    TRV_FIELD(trvIndexDocInfo, modDate, 36)
    TRV_FIELD(trvIndexDocInfo, reserved2, 43)
    TRV_FIELD(trvIndexDocInfo, wordCount, 47)
    TRV_FIELD(trvIndexDocInfo, fileSize, 51)
    TRV_FIELD(trvIndexDocInfo, reserved3, 55)
    TRV_FIELD(trvIndexDocInfo, userFields, 59)
    TRV_FIELD(trvIndexDocInfo, docId, 67)
    TRV_FIELD(trvIndexDocInfo, reserved4, 71)
    TRV_FIELD(trvIndexDocInfo, reserved5, 75)
    TRV_FIELD(trvIndexDocInfo, reserved6, 83)
    TRV_FIELD(trvIndexDocInfo, reserved7, 95)
    TRV_SIZE(trvOptions, 2832)
    TRV_FIELD(trvOptions, structSize, 0)
    TRV_FIELD(trvOptions, binaryFiles, 4)
    TRV_FIELD(trvOptions, binaryFilterTextChars, 8)
    TRV_FIELD(trvOptions, hyphens, 264)
    TRV_FIELD(trvOptions, alphabetName, 268)
    TRV_FIELD(trvOptions, indexNumbers, 780)
    TRV_SIZE(trvInitInfo, 1132)
    TRV_FIELD(trvInitInfo, structSize, 0)
    TRV_FIELD(trvInitInfo, hostValue, 4)
    TRV_FIELD(trvInitInfo, privateDir, 12)
    TRV_FIELD(trvInitInfo, homeDir, 524)
    TRV_FIELD(trvInitInfo, pShowErrorFn, 1036)
    TRV_FIELD(trvInitInfo, pAskYesNoFn, 1044)
    TRV_FIELD(trvInitInfo, pShowInfoFn, 1052)
    TRV_FIELD(trvInitInfo, pBeepFn, 1060)
    TRV_FIELD(trvInitInfo, userData, 1068)
    TRV_FIELD(trvInitInfo, flags, 1076)
    TRV_FIELD(trvInitInfo, pAskYesNoAllFn, 1080)
    TRV_FIELD(trvInitInfo, errorCode, 1088)
    TRV_FIELD(trvInitInfo, lastErrorText, 1092)
    TRV_FIELD(trvInitInfo, pLogFn, 1100)
    TRV_FIELD(trvInitInfo, commandLine, 1124)
    TRV_SIZE(trvIndexInfo, 192)
    TRV_FIELD(trvIndexInfo, structSize, 0)
    TRV_FIELD(trvIndexInfo, docCount, 4)
    TRV_FIELD(trvIndexInfo, wordCount, 8)
    TRV_FIELD(trvIndexInfo, dirCount, 12)
    TRV_FIELD(trvIndexInfo, fragmentation, 16)
    TRV_FIELD(trvIndexInfo, obsoleteCount, 20)
    TRV_FIELD(trvIndexInfo, name, 24)
    TRV_FIELD(trvIndexInfo, created, 64)
    TRV_FIELD(trvIndexInfo, updated, 71)
    TRV_FIELD(trvIndexInfo, compressed, 78)
    TRV_FIELD(trvIndexInfo, accentSensitive, 85)
    TRV_FIELD(trvIndexInfo, caseSensitive, 86)
    TRV_FIELD(trvIndexInfo, relativePaths, 87)
    TRV_FIELD(trvIndexInfo, indexSize, 88)
    TRV_FIELD(trvIndexInfo, infoText, 92)
    TRV_SIZE(trvIndexProgressInfo, 252)
    TRV_FIELD(trvIndexProgressInfo, updateType, 0)
    TRV_FIELD(trvIndexProgressInfo, step, 4)
    TRV_FIELD(trvIndexProgressInfo, indexName, 8)
    TRV_FIELD(trvIndexProgressInfo, indexPath, 16)
    TRV_FIELD(trvIndexProgressInfo, indexRoot, 24)
    TRV_FIELD(trvIndexProgressInfo, percentDone, 32)
    TRV_FIELD(trvIndexProgressInfo, bytesToIndex, 36)
    TRV_FIELD(trvIndexProgressInfo, filesToIndex, 40)
    TRV_FIELD(trvIndexProgressInfo, filesFound, 44)
    TRV_FIELD(trvIndexProgressInfo, filesChecked, 48)
    TRV_FIELD(trvIndexProgressInfo, bytesDone, 56)
    TRV_FIELD(trvIndexProgressInfo, filesDone, 60)
    TRV_FIELD(trvIndexProgressInfo, docsDone, 64)
    TRV_FIELD(trvIndexProgressInfo, fileName, 68)
    TRV_FIELD(trvIndexProgressInfo, fileLocation, 76)
    TRV_FIELD(trvIndexProgressInfo, fileType, 84)
    TRV_FIELD(trvIndexProgressInfo, fileInfoText, 92)
    TRV_FIELD(trvIndexProgressInfo, fileSize, 100)
    TRV_FIELD(trvIndexProgressInfo, fileBytesRead, 104)
    TRV_FIELD(trvIndexProgressInfo, fileWordCount, 108)
    TRV_FIELD(trvIndexProgressInfo, filePercentDone, 112)
    TRV_FIELD(trvIndexProgressInfo, fileTypeId, 114)
    TRV_FIELD(trvIndexProgressInfo, bytesAtLastMerge, 136)
    TRV_FIELD(trvIndexProgressInfo, mergePercent, 140)
    TRV_FIELD(trvIndexProgressInfo, docsInIndex, 144)
    TRV_FIELD(trvIndexProgressInfo, wordsInIndex, 148)
    TRV_FIELD(trvIndexProgressInfo, elapsedSeconds, 152)
    TRV_FIELD(trvIndexProgressInfo, freeDiskBytes, 156)
    TRV_FIELD(trvIndexProgressInfo, binarySkipped, 160)
    TRV_FIELD(trvIndexProgressInfo, openFailures, 164)
    TRV_FIELD(trvIndexProgressInfo, compressPercent, 168)
    TRV_FIELD(trvIndexProgressInfo, encryptedSkipped, 172)
    TRV_FIELD(trvIndexProgressInfo, freeDiskKB, 176)
    TRV_FIELD(trvIndexProgressInfo, docsRemoved, 180)
    TRV_SIZE(trvRetrievedFileItem, 795)
    TRV_FIELD(trvRetrievedFileItem, ModDate, 0)
    TRV_FIELD(trvRetrievedFileItem, FileSize, 7)
    TRV_FIELD(trvRetrievedFileItem, WordCount, 11)
    TRV_FIELD(trvRetrievedFileItem, HitCount, 15)
    TRV_FIELD(trvRetrievedFileItem, Score, 19)
    TRV_FIELD(trvRetrievedFileItem, HitPosCount, 23)
    TRV_FIELD(trvRetrievedFileItem, HitPos, 27)
    TRV_FIELD(trvRetrievedFileItem, FileName, 539)
    TRV_SIZE(trvRetrievedFileTable, 24)
    TRV_FIELD(trvRetrievedFileTable, fileTable, 0)
    TRV_FIELD(trvRetrievedFileTable, sortOrder, 8)
    TRV_FIELD(trvRetrievedFileTable, maxCount, 16)
    TRV_FIELD(trvRetrievedFileTable, count, 20)
    TRV_SIZE(trvSearchNotificationItem, 103)
    TRV_FIELD(trvSearchNotificationItem, size, 0)
    TRV_FIELD(trvSearchNotificationItem, getNextHit, 4)
    TRV_FIELD(trvSearchNotificationItem, FileName, 12)
    TRV_FIELD(trvSearchNotificationItem, DisplayName, 20)
    TRV_FIELD(trvSearchNotificationItem, Title, 28)
    TRV_FIELD(trvSearchNotificationItem, ModDate, 36)
    TRV_FIELD(trvSearchNotificationItem, HitCount, 43)
    TRV_FIELD(trvSearchNotificationItem, WordCount, 47)
    TRV_FIELD(trvSearchNotificationItem, FileSize, 51)
    TRV_FIELD(trvSearchNotificationItem, Score, 55)
    TRV_FIELD(trvSearchNotificationItem, UserFields, 59)
    TRV_FIELD(trvSearchNotificationItem, DocId, 67)
    TRV_FIELD(trvSearchNotificationItem, indexNumber, 71)
    TRV_FIELD(trvSearchNotificationItem, checkpointCount, 73)
    TRV_FIELD(trvSearchNotificationItem, checkpoints, 75)
    TRV_FIELD(trvSearchNotificationItem, reserved, 83)
    TRV_FIELD(trvSearchNotificationItem, handler, 95)
    TRV_SIZE(trvDataSource, 24)
    TRV_FIELD(trvDataSource, userData, 0)
    TRV_FIELD(trvDataSource, rewind, 8)
    TRV_FIELD(trvDataSource, nextItem, 16)
    TRV_SIZE(trvInputSource, 98)
    TRV_FIELD(trvInputSource, name, 0)
    TRV_FIELD(trvInputSource, size, 12)
    TRV_FIELD(trvInputSource, modified, 16)
    TRV_FIELD(trvInputSource, created, 23)
    TRV_FIELD(trvInputSource, userData, 30)
    TRV_FIELD(trvInputSource, seek, 38)
    TRV_FIELD(trvInputSource, read, 46)
    TRV_FIELD(trvInputSource, release, 54)
    TRV_FIELD(trvInputSource, openStream, 86)
    TRV_FIELD(trvInputSource, sourceFlags, 94)
    TRV_SIZE(trvFileInfo, 1622)
    TRV_FIELD(trvFileInfo, filename, 0)
    TRV_FIELD(trvFileInfo, displayName, 512)
    TRV_FIELD(trvFileInfo, size, 1024)
    TRV_FIELD(trvFileInfo, modified, 1028)
    TRV_FIELD(trvFileInfo, created, 1035)
    TRV_FIELD(trvFileInfo, title, 1042)
    TRV_FIELD(trvFileInfo, typeId, 1554)
    TRV_FIELD(trvFileInfo, typeName, 1558)
    TRV_FIELD(trvFileInfo, itemFlags, 1598)
    TRV_SIZE(trvContainerItemInfo, 2138)
    TRV_FIELD(trvContainerItemInfo, fileInfo, 0)
    TRV_FIELD(trvContainerItemInfo, itemName, 1622)
    TRV_FIELD(trvContainerItemInfo, itemNumber, 2134)
    TRV_SIZE(ViewerHostInfo, 96)
    TRV_FIELD(ViewerHostInfo, logFn, 0)
    TRV_FIELD(ViewerHostInfo, hostValue, 8)
    TRV_FIELD(ViewerHostInfo, charClassTable, 88)
    TRV_SIZE(trvViewerSignature, 18)
    TRV_FIELD(trvViewerSignature, signatureOffset, 0)
    TRV_FIELD(trvViewerSignature, signatureLength, 4)
    TRV_FIELD(trvViewerSignature, signature, 6)
    TRV_FIELD(trvViewerSignature, signatureUpper, 14)
    TRV_FIELD(trvViewerSignature, signatureWild, 15)
    TRV_FIELD(trvViewerSignature, signatureConfidence, 16)
    TRV_SIZE(trvViewerInfo, 323)
    TRV_FIELD(trvViewerInfo, name, 4)
    TRV_FIELD(trvViewerInfo, typeId, 44)
    TRV_FIELD(trvViewerInfo, version, 46)
    TRV_FIELD(trvViewerInfo, sig, 86)
    TRV_FIELD(trvViewerInfo, patterns, 104)
    TRV_FIELD(trvViewerInfo, patternConfidence, 112)
    TRV_FIELD(trvViewerInfo, blockSize, 116)
    TRV_FIELD(trvViewerInfo, unitText1, 120)
    TRV_FIELD(trvViewerInfo, unitText2, 128)
    TRV_FIELD(trvViewerInfo, recognize, 136)
    TRV_FIELD(trvViewerInfo, makeViewer, 144)
    TRV_FIELD(trvViewerInfo, destroyViewer, 152)
    TRV_FIELD(trvViewerInfo, readTextBlock, 160)
    TRV_FIELD(trvViewerInfo, gotoBookMark, 168)
    TRV_FIELD(trvViewerInfo, getFileInfo, 176)
    TRV_FIELD(trvViewerInfo, flags, 184)
    TRV_FIELD(trvViewerInfo, getCount, 188)
    TRV_FIELD(trvViewerInfo, getFirst, 196)
    TRV_FIELD(trvViewerInfo, getNext, 204)
    TRV_FIELD(trvViewerInfo, getInfoByName, 212)
    TRV_FIELD(trvViewerInfo, getInfoByIndex, 220)
    TRV_FIELD(trvViewerInfo, extractToMem, 228)
    TRV_FIELD(trvViewerInfo, extractToFile, 236)
    TRV_FIELD(trvViewerInfo, canExtractToMem, 244)
    TRV_FIELD(trvViewerInfo, makeImport, 247)
    TRV_FIELD(trvViewerInfo, setCallbacks, 255)
    TRV_SIZE(ViewerBookMark, 21)
    TRV_FIELD(ViewerBookMark, position, 0)
    TRV_FIELD(ViewerBookMark, textFormat, 4)
    TRV_FIELD(ViewerBookMark, flag, 20)
    TRV_SIZE(trvVersionInfo, 12)
    TRV_FIELD(trvVersionInfo, minorVersion, 0)
    TRV_FIELD(trvVersionInfo, majorVersion, 4)
    TRV_FIELD(trvVersionInfo, build, 8)
    TRV_SIZE(trvSearchJobStdcall, 3266)
    TRV_FIELD(trvSearchJobStdcall, structSize, 0)
    TRV_FIELD(trvSearchJobStdcall, searchHandle, 3242)
    TRV_FIELD(trvSearchJobStdcall, pReportCallBackStdcall, 3250)
    TRV_FIELD(trvSearchJobStdcall, pReportDataStdcall, 3258)
    TRV_SIZE(trvInitInfoStdcall, 1180)
    TRV_FIELD(trvInitInfoStdcall, commandLine, 1124)
    TRV_FIELD(trvInitInfoStdcall, pShowErrorFnStdcall, 1132)
    TRV_FIELD(trvInitInfoStdcall, pAskYesNoFnStdcall, 1140)
    TRV_FIELD(trvInitInfoStdcall, pShowInfoFnStdcall, 1148)
    TRV_FIELD(trvInitInfoStdcall, pBeepFnStdcall, 1156)
    TRV_FIELD(trvInitInfoStdcall, pLogFnStdcall, 1164)
    TRV_FIELD(trvInitInfoStdcall, userDataStdcall, 1172)
    TRV_SIZE(ViewerTextBlock, 41)
    TRV_FIELD(ViewerTextBlock, length, 0)
    TRV_FIELD(ViewerTextBlock, bufferSize, 4)
    TRV_FIELD(ViewerTextBlock, buffer, 8)
    TRV_FIELD(ViewerTextBlock, bookMark, 16)
    TRV_FIELD(ViewerTextBlock, progress, 37)

    if (failures != 0) {
        /* The number counts failed rows, not faulty fields: one field of the wrong size is
           reported again by the later offsets it moves and usually by the size of its record, too. */
        printf("%d layout mismatches\n", failures);
        /* The result is a plain 1 and not the count. POSIX systems pass on only the low 8 bits of
           an exit status, so 256 failures would come out as 0 and look like success, and the table
           has more than 256 rows. */
        return 1;
    }
    /* Reaching this line means that every row matched. The signatures were settled earlier, when
       the program was compiled. */
    puts("trvdll.h compiles as C and its layout matches");
    return 0;
}
