// The files of an index folder: the type bit of every file, its name, the
// masks that select several files, and the access modes with which an index
// is opened and locked. Every part of the engine that names an index file
// or an access mode uses these constants.
//
//   bit       file                 content
//   0x10      "INDEX_K.IX"         word key file; a shared writer's copy of
//                                  version n > 0 is "IXK<n>.IX"
//   0x20      "INDEX_R.IX"         reference file (document-id lists)
//   0x40      "INDEX_I.IX"         index information record (index/indexinfo.h)
//   0x80      "INDEX_D.IX"         document table
//   0x100     "INDEX_U.IX"         lock file
//   0x200     "INDEX_X.IX"         undo record
//   0x400     "INDEX_DI.IX"        the document table's record index
//   0x800     "INDEX_N.IX"         noise list
//   0x1000    "INDEX_L.IX"         the index job editor's file list
//   0x2000    "INDEX_S.IX"         the index job editor's settings
//   0x4000    "INDEX_T.IX"         reserved
//   0x8000    "INDEX_O.IX"         options section "Textrova Index Options"
//   0x20000   "INDEX_P.IX"         reserved, deleted with the index
//   0x40000   "INDEX_M.IX"         reserved, deleted with the index
//   0x80000   "INDEX_F.IX"         reserved, deleted with the index
//   0x100000  "CNCL.TMP"           documents cancelled by the running update
//   0x200000  "MERGE.TMP"          sorted word runs
//   0x400000  "TOINDEX.TMP"        files to index
//   0x800000  "FILELIST.TMP"       file list
// Bit 0x10000 has no file.
#ifndef INDEX_INDEXFILES_H
#define INDEX_INDEXFILES_H

#include "objects/strings/xfilename.h"

#include <cstdint>

constexpr uint32_t kIndexFileK = 0x10;
constexpr uint32_t kIndexFileR = 0x20;
constexpr uint32_t kIndexFileI = 0x40;
constexpr uint32_t kIndexFileD = 0x80;
constexpr uint32_t kIndexFileU = 0x100;
constexpr uint32_t kIndexFileX = 0x200;
constexpr uint32_t kIndexFileDI = 0x400;
constexpr uint32_t kIndexFileN = 0x800;
constexpr uint32_t kIndexFileL = 0x1000;
constexpr uint32_t kIndexFileS = 0x2000;
constexpr uint32_t kIndexFileT = 0x4000;
constexpr uint32_t kIndexFileO = 0x8000;
constexpr uint32_t kIndexFileP = 0x20000;
constexpr uint32_t kIndexFileM = 0x40000;
constexpr uint32_t kIndexFileF = 0x80000;
constexpr uint32_t kIndexFileCancel = 0x100000;
constexpr uint32_t kIndexFileMerge = 0x200000;
constexpr uint32_t kIndexFileToIndex = 0x400000;
constexpr uint32_t kIndexFileList = 0x800000;

// K, R, I, D, N, L, S, O: the whole index, wherever it is sized or closed
// as a whole.
constexpr uint32_t kIndexWhole = 0xB8F0;
// The smallest mask an open accepts (the K bit).
constexpr uint32_t kIndexMinimumMask = 0x10;
// What a search opens first: I, D and R.
constexpr uint32_t kIndexSearchMask = 0xE0;
// K, R, I, D: what the inspector, the verifier and the indexer open.
constexpr uint32_t kIndexContentMask = 0xF0;

// Access-mode bits of TextDB::open, the lock and each file.
constexpr int32_t kIndexAccessRead = 0x1;
constexpr int32_t kIndexAccessWrite = 0x2;
constexpr int32_t kIndexAccessCreate = 0x4;
constexpr int32_t kIndexAccessShared = 0x400;
// The four combinations in use.
constexpr int32_t kIndexModeRead = 0x1;            // TextDB::open adds the shared bit
constexpr int32_t kIndexModeReadWrite = 0x3;       // exclusive, creates nothing
constexpr int32_t kIndexModeUpdate = 0x7;          // exclusive update
constexpr int32_t kIndexModeSharedUpdate = 0x407;  // readers may go on reading
// A shared update that creates nothing (no missing lock file or key-file
// copy is made for it); the four above are the modes callers choose.
constexpr int32_t kIndexModeSharedReadWrite = 0x403;

constexpr const char *kIndexOptionsSection = "Textrova Index Options";
constexpr const char *kIndexHistoryFile = "History.ix";
constexpr const char *kIndexKeyFilePattern = "IXK*.IX";
constexpr const char *kIndexTempFolder = "TMP";

// The file name of a type bit ("INDEX_K.IX" for K whatever the version);
// null for a bit outside the table.
const char *indexFileTypeName(uint32_t typeBit);

// The path of that file of the folder into out: 0, or -1 with out emptied
// for a bit outside the table (logged as "ERROR Illegal index file type: %d"
// through the error channel), a null folder, or a path that does not fit.
int indexFileName(XFilename &out, const char *folder, uint32_t typeBit);

// The key file of a version: "INDEX_K.IX" for 0, else "IXK<n>.IX", joined
// with the folder. 0, or -1 with out emptied when it does not fit.
int keyFileName(XFilename &out, const char *folder, int32_t version);

#endif
