// Numbers of the engine's message texts (the compiled-in message table),
// named for the call sites: messageHandler.showMsgf(msgUnableToWriteFile,
// name). Texts beginning "$E", "$I" or "$Q" are errors, information and
// questions; the others are labels and report lines.
#ifndef OBJECTS_MESSAGENUMBERS_H
#define OBJECTS_MESSAGENUMBERS_H

#include <cstdint>

enum MessageNumber : int32_t {
    // index access and creation
    msgUnableToAccessIndex = 1,           // $E ... in directory %s.
    msgMayNotBeEnoughSpace = 2,           // $Q drive %s, needed %sk, available %sk
    msgUnableToOpenTempFile = 3,          // $E
    msgNoFilesToIndex = 4,                // $E
    msgIncompatibleIndexFormat = 5,       // $E Index in "%s" ...
    msgIndexingInterrupted = 6,           // $E ... Index is unusable.
    msgUnableToAccessDirectory = 7,       // $E %s (%s)
    msgUnableToUseWorkDirectory = 8,      // $E "%s" ... /dir option
    msgNotEnoughMemory = 112,             // $E
    msgDirectoryInUse = 113,              // $Q "%s" used by "%s"
    msgDirectoryHasIndex = 115,           // $E %s already contains index "%s"
    msgSearchRequestErrors = 116,         // $E ...: \n%s
    msgFileNotFound = 117,                // $I "%s"
    msgIndexExists = 118,                 // $I "%s"
    msgMacroCircular = 120,               // $E %s
    msgMacroNotFound = 121,               // $E "%s"
    msgNoFilesRetrieved = 122,            // $I
    msgNoSearchResults = 125,             // $I
    msgNoSearchTerms = 126,               // $I
    msgNotFound = 127,                    // $I
    msgSearchRequestTooLong = 135,        // $E
    msgTooManyWordsRetrieved = 137,       // $E in index %s
    msgUnableToAccessInputFile = 139,     // $E "%s"
    msgUnableToCreateDirectory = 140,     // $E "%s" (%s)
    msgUnableToWriteFile = 143,           // $E "%s"
    msgProtectedFileType = 146,           // $E
    msgUnableToSaveLibrary = 152,         // $E "%s"
    msgUnableToCreateLibrary = 153,       // $E "%s"
    msgUnableToReadLibrary = 154,         // $E "%s"
    msgLibraryFull = 155,                 // $E
    msgIndexTooLargeForDrive = 156,       // $E %s, %ld needed, %ld available
    msgNoIndexSelected = 157,             // $E
    msgIndexFull = 158,                   // $E
    msgNotEnoughSpaceOnDrive = 159,       // $E %s:
    msgCannotCopyIndexOntoItself = 160,   // $E
    msgSearchLimitReached = 161,          // $Q (%ld files)
    msgIndexCorrupted = 162,              // $E
    msgIndexFilesMissing = 163,           // $E
    msgIndexOk = 165,                     // $I
    msgIndexInUse = 167,                  // $E another user
    msgIndexingComplete = 168,            // $I
    msgScriptError = 172,                 // $E
    msgNotAScriptFile = 173,              // $E "%s"
    msgOverwriteLibrary = 174,            // $Q "%s"
    msgIndexAccessDenied = 177,           // $E %s
    msgOverwriteIndex = 178,              // $Q "%s"
    msgIndexCreated = 179,                // $I
    msgIndexingHalted = 180,              // $E
    msgHaltCompress = 181,                // $Q
    msgHaltIndexing = 182,                // $Q
    msgHaltSearch = 183,                  // $Q
    msgDeleteIndex = 185,                 // $Q "%s"
    msgIndexDeleted = 186,                // $I
    msgIndexRenamed = 187,                // $I
    msgIndexCopied = 188,                 // $I
    msgIndexRecognized = 189,             // $I "%s" in %s
    msgHaltVerify = 190,                  // $Q
    msgHaltSearchReport = 191,            // $Q
    msgContinue = 193,                    // $Q
    msgHalt = 194,                        // $Q
    msgAlphabetFileError = 198,           // $E "%s"
    msgNoiseWordInRequest = 201,          // $I "%s"
    msgNoiseWordMatches = 202,            // $I "%s" (matches "%s")
    msgIndexNeedsName = 203,              // $E
    msgNoSpaceToUpdate = 204,             // $E drive %s:
    msgTooManyWordsInRequest = 205,       // $E
    msgNotEnoughMemoryFor = 209,          // $E [%s]
    msgOverwriteFile = 211,               // $Q "%s"
    msgAlphabetSelected = 212,            // $I "%s"
    msgLibrarySelected = 213,             // $I "%s"
    msgLibraryCreated = 214,              // $I "%s"
    msgAppendToFile = 215,                // $Q "%s"
    msgIndexEmpty = 217,                  // $I
    msgUnableToAccessFile = 222,          // $I "%s" (%s)
    msgIndexingCompleteRemoved = 236,     // $I %d added, %d removed
    msgIndexingCompleteAdded = 237,       // $I %d added
    msgUnableToUseDirectory = 241,        // $E "%s"
    // labels and report lines
    msgFilesEncrypted = 246,
    msgEncryptedLabel = 247,              // "(Encrypted)"
    msgBinaryLabel = 248,                 // "(Binary)"
    msgNotFoundLabel = 249,               // "(Not found)"
    msgIndexLabel = 251,
    msgFileLabel = 252,
    msgVerifyIndexTitle = 253,
    msgCheckingFile = 254,                // "%s"
    msgVerifyPercent = 255,               // %ld
    msgInfoType = 257,
    msgInfoArchive = 258,
    msgInfoCaseSensitive = 259,
    msgInfoCaseInsensitive = 260,
    msgInfoAccentSensitive = 261,
    msgInfoAccentInsensitive = 262,
    msgInfoDirectory = 263,               // %-40s
    msgInfoCreated = 264,                 // %-24s %6s
    msgInfoModified = 265,                // %-24s %6s
    msgInfoCompressed = 266,              // %-24s %6s
    msgInfoVersion = 267,                 // %2d.%2.2d %10s
    msgInfoSize = 268,                    // %s
    msgFilesBinary = 269,
    msgFilesNotAccessed = 270,
    msgSeeIndexLog = 271,
    msgFileOfFiles = 273,                 // %5ld of %5ld: %s
    msgReportFileNotFound = 274,          // %s
    msgReportPageLine = 275,              // %ld %ld
    msgReportFileHeading = 276,
    msgReportFileModified = 277,
    msgGeneratingKwic = 278,
    msgGeneratingReport = 279,
    msgReportRequest = 280,               // "%s"
    msgReportPerformed = 281,             // %s %s
    msgReportRetrieved = 282,             // %ld
    msgIndexNotFound = 284,               // $E "%s"
    msgIndexCreatedBy = 285,              // $E "%s" in %s by %s
    msgUnitPage = 286,                    // "Page"
    msgUnitParagraph = 287,               // "Paragraph"
    msgUnitRecord = 288,
    msgUnitField = 289,
    msgBinaryNotIndexed = 297,            // %s in %s
    msgEncryptedNotIndexed = 298,         // %s in %s
    msgNotAccessedNotIndexed = 299,       // %s in %s
    msgImageLabel = 300,                  // "[Image]"
};

#endif
