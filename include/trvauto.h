/*
 * The engine's automation interface: for clients that cannot build the C
 * interface's records nor pass C function pointers. Such a client fills a
 * small record of numbers and text pointers, and hands the engine an
 * object of its own (an IDispatch in a VARIANT) whose methods the engine
 * calls by name for messages, progress, questions and found documents.
 * Plain C, usable from C and C++.
 *
 * The automation types below follow the common binary form of such
 * objects on this platform (x86_64, System V calling convention, every
 * interface a pointer to a table of function pointers whose first argument
 * is the object itself), so that a client written against that form can
 * hand the engine its object. They keep their natural alignment; only the
 * engine's own records (Vb*) are byte-packed. Sizes and offsets are
 * stated once here and pinned by static_assert for C++ and by the C layout
 * check of the tests.
 *
 *   trvVARIANT      24 bytes: vt at 0, the value at 8 (16 bytes)
 *   trvSAFEARRAY    32 bytes: cDims 0, fFeatures 2, cbElements 4,
 *                   cLocks 8, pvData 16, rgsabound 24 (8 bytes a dimension)
 *   trvDISPPARAMS   24 bytes: rgvarg 0, rgdispidNamedArgs 8, cArgs 16,
 *                   cNamedArgs 20
 *   trvEXCEPINFO    64 bytes
 *   trvTYPEDESC     16 bytes: the pointer at 0, vt at 8
 *   trvELEMDESC     32 bytes: tdesc 0, paramdesc 16 (wParamFlags at 24)
 *   trvTYPEATTR     96 bytes: cFuncs at 48, cVars at 50
 *   trvFUNCDESC     88 bytes: memid 0, lprgelemdescParam 16, funckind 24,
 *                   invkind 28, callconv 32, cParams 36, elemdescFunc 48
 *
 * Texts (trvBSTR) are UTF-16: a pointer to the first character, with the
 * text's length in bytes in the 4 bytes before it and a zero character
 * after it. The engine converts them from and to Windows-1252. A text the
 * engine hands to a method belongs to the engine and is freed after the
 * call; texts a client hands back (GetNames) are freed by the engine with
 * trvFreeBSTR, so both sides allocate them with the functions below.
 */
#ifndef TRVAUTO_H
#define TRVAUTO_H

#include "trvdll.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------ result codes --- */

typedef int32_t trvHRESULT;

#define trvS_OK ((trvHRESULT)0)
#define trvS_FALSE ((trvHRESULT)1)
#define trvE_NOTIMPL ((trvHRESULT)0x80004001u)
#define trvE_NOINTERFACE ((trvHRESULT)0x80004002u)
#define trvE_POINTER ((trvHRESULT)0x80004003u)
#define trvE_FAIL ((trvHRESULT)0x80004005u)
#define trvE_UNEXPECTED ((trvHRESULT)0x8000FFFFu)
#define trvE_OUTOFMEMORY ((trvHRESULT)0x8007000Eu)
#define trvE_INVALIDARG ((trvHRESULT)0x80070057u)
#define trvSTG_E_INSUFFICIENTMEMORY ((trvHRESULT)0x80030008u)
#define trvDISP_E_UNKNOWNINTERFACE ((trvHRESULT)0x80020001u)
#define trvDISP_E_MEMBERNOTFOUND ((trvHRESULT)0x80020003u)
#define trvDISP_E_PARAMNOTFOUND ((trvHRESULT)0x80020004u)
#define trvDISP_E_TYPEMISMATCH ((trvHRESULT)0x80020005u)
#define trvDISP_E_UNKNOWNNAME ((trvHRESULT)0x80020006u)
#define trvDISP_E_NONAMEDARGS ((trvHRESULT)0x80020007u)
#define trvDISP_E_BADVARTYPE ((trvHRESULT)0x80020008u)
#define trvDISP_E_EXCEPTION ((trvHRESULT)0x80020009u)
#define trvDISP_E_UNKNOWNLCID ((trvHRESULT)0x8002000Cu)
#define trvDISP_E_BADPARAMCOUNT ((trvHRESULT)0x8002000Eu)
#define trvDISP_E_PARAMNOTOPTIONAL ((trvHRESULT)0x8002000Fu)
#define trvTYPE_E_INVDATAREAD ((trvHRESULT)0x80028018u)
#define trvTYPE_E_UNSUPFORMAT ((trvHRESULT)0x80028019u)
#define trvTYPE_E_INVALIDSTATE ((trvHRESULT)0x80028029u)
#define trvTYPE_E_WRONGTYPEKIND ((trvHRESULT)0x8002802Au)
#define trvTYPE_E_ELEMENTNOTFOUND ((trvHRESULT)0x8002802Bu)
#define trvTYPE_E_IOERROR ((trvHRESULT)0x80028CA2u)

/* The locale the engine names in its calls. */
#define trvLOCALE_SYSTEM_DEFAULT 0x800u

/* ------------------------------------------------------- plain types --- */

typedef uint16_t trvOLECHAR;    /* one UTF-16 code unit */
typedef trvOLECHAR *trvBSTR;
typedef uint16_t trvVARTYPE;
typedef int16_t trvVARIANT_BOOL; /* -1 true, 0 false */
typedef int32_t trvDISPID;
typedef int32_t trvMEMBERID;
typedef uint32_t trvLCID;

#define trvVARIANT_TRUE ((trvVARIANT_BOOL)-1)
#define trvVARIANT_FALSE ((trvVARIANT_BOOL)0)
#define trvDISPID_UNKNOWN ((trvDISPID)-1)

typedef struct trvGUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} trvGUID;
typedef const trvGUID *trvREFIID;

/* ---------------------------------------------------- automation texts --- */

/* A text of `length` UTF-16 units copied from `text` (null: zeros), or
 * null when memory runs out. */
static inline trvBSTR trvAllocBSTR(const trvOLECHAR *text, uint32_t length)
{
    unsigned char *block;
    uint32_t bytes;
    if (length > 0x3FFFFFF0u)
        return NULL;
    bytes = length * 2u;
    block = (unsigned char *)malloc((size_t)bytes + 6u);
    if (block == NULL)
        return NULL;
    memcpy(block, &bytes, 4);
    if (text != NULL)
        memcpy(block + 4, text, bytes);
    else
        memset(block + 4, 0, bytes);
    block[4 + bytes] = 0;
    block[5 + bytes] = 0;
    return (trvBSTR)(void *)(block + 4);
}

/* Frees a text of trvAllocBSTR; null is ignored. */
static inline void trvFreeBSTR(trvBSTR text)
{
    if (text != NULL)
        free((unsigned char *)(void *)text - 4);
}

/* The text's length in UTF-16 units; 0 for null. */
static inline uint32_t trvBSTRLength(const trvOLECHAR *text)
{
    uint32_t bytes;
    if (text == NULL)
        return 0;
    memcpy(&bytes, (const unsigned char *)(const void *)text - 4, 4);
    return bytes / 2u;
}

/* ---------------------------------------------------------- VARIANT --- */

/* Type codes (vt). The flag bits combine with a base code. */
enum {
    trvVT_EMPTY = 0,
    trvVT_NULL = 1,
    trvVT_I2 = 2,
    trvVT_I4 = 3,
    trvVT_R4 = 4,
    trvVT_R8 = 5,
    trvVT_CY = 6,
    trvVT_DATE = 7,
    trvVT_BSTR = 8,
    trvVT_DISPATCH = 9,
    trvVT_ERROR = 10,
    trvVT_BOOL = 11,
    trvVT_VARIANT = 12,
    trvVT_UNKNOWN = 13,
    trvVT_DECIMAL = 14,
    trvVT_I1 = 16,
    trvVT_UI1 = 17,
    trvVT_UI2 = 18,
    trvVT_UI4 = 19,
    trvVT_I8 = 20,
    trvVT_UI8 = 21,
    trvVT_INT = 22,
    trvVT_UINT = 23,
    trvVT_VOID = 24,
    trvVT_HRESULT = 25,
    trvVT_PTR = 26,
    trvVT_SAFEARRAY = 27,
    trvVT_CARRAY = 28,
    trvVT_USERDEFINED = 29,
    trvVT_LPSTR = 30,
    trvVT_LPWSTR = 31,
    trvVT_FILETIME = 64,
    trvVT_BLOB = 65,
    trvVT_STREAM = 66,
    trvVT_STORAGE = 67,
    trvVT_STREAMED_OBJECT = 68,
    trvVT_STORED_OBJECT = 69,
    trvVT_BLOB_OBJECT = 70,
    trvVT_CF = 71,
    trvVT_CLSID = 72,
    trvVT_VECTOR = 0x1000,
    trvVT_ARRAY = 0x2000,
    trvVT_BYREF = 0x4000,
    trvVT_RESERVED = 0x8000,
    trvVT_TYPEMASK = 0x0FFF
};

struct trvIUnknown;
struct trvIDispatch;
struct trvITypeInfo;
struct trvSAFEARRAY;
struct trvVARIANT;

typedef struct trvVARIANT {
    trvVARTYPE vt;
    uint16_t wReserved1;
    uint16_t wReserved2;
    uint16_t wReserved3;
    union {
        int64_t llVal;
        int32_t lVal;
        uint8_t bVal;
        int16_t iVal;
        float fltVal;
        double dblVal;
        trvVARIANT_BOOL boolVal;
        trvHRESULT scode;
        int64_t cyVal;        /* currency: the amount times 10000 */
        double date;          /* days since 30 December 1899 */
        trvBSTR bstrVal;
        struct trvIUnknown *punkVal;
        struct trvIDispatch *pdispVal;
        struct trvSAFEARRAY *parray;
        uint8_t *pbVal;       /* the by-reference forms (trvVT_BYREF) */
        int16_t *piVal;
        int32_t *plVal;
        float *pfltVal;
        double *pdblVal;
        trvVARIANT_BOOL *pboolVal;
        trvHRESULT *pscode;
        int64_t *pcyVal;
        double *pdate;
        trvBSTR *pbstrVal;
        struct trvIUnknown **ppunkVal;
        struct trvIDispatch **ppdispVal;
        struct trvSAFEARRAY **pparray;
        struct trvVARIANT *pvarVal;
        void *byref;
        struct {
            void *pvRecord;
            void *pRecInfo;
        } brecVal;
    } u;
} trvVARIANT;

/* ---------------------------------------------------------- SAFEARRAY --- */

typedef struct trvSAFEARRAYBOUND {
    uint32_t cElements;
    int32_t lLbound;
} trvSAFEARRAYBOUND;

/* fFeatures */
#define trvFADF_AUTO 0x0001u
#define trvFADF_STATIC 0x0002u
#define trvFADF_EMBEDDED 0x0004u
#define trvFADF_FIXEDSIZE 0x0010u
#define trvFADF_BSTR 0x0100u
#define trvFADF_UNKNOWN 0x0200u
#define trvFADF_DISPATCH 0x0400u
#define trvFADF_VARIANT 0x0800u

/* An array: cDims bounds follow the descriptor, the first dimension first. */
typedef struct trvSAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    uint32_t cbElements;
    uint32_t cLocks;
    void *pvData;
    trvSAFEARRAYBOUND rgsabound[1];
} trvSAFEARRAY;

/* ------------------------------------------------------ call arguments --- */

/* Invoke flags */
#define trvDISPATCH_METHOD 0x1u
#define trvDISPATCH_PROPERTYGET 0x2u
#define trvDISPATCH_PROPERTYPUT 0x4u
#define trvDISPATCH_PROPERTYPUTREF 0x8u

/* The arguments of one call, the last argument first in rgvarg. */
typedef struct trvDISPPARAMS {
    trvVARIANT *rgvarg;
    trvDISPID *rgdispidNamedArgs;
    uint32_t cArgs;
    uint32_t cNamedArgs;
} trvDISPPARAMS;

typedef struct trvEXCEPINFO {
    uint16_t wCode;
    uint16_t wReserved;
    trvBSTR bstrSource;
    trvBSTR bstrDescription;
    trvBSTR bstrHelpFile;
    uint32_t dwHelpContext;
    void *pvReserved;
    trvHRESULT (*pfnDeferredFillIn)(struct trvEXCEPINFO *info);
    trvHRESULT scode;
} trvEXCEPINFO;

/* ----------------------------------------------------- type information --- */

struct trvARRAYDESC;

typedef struct trvTYPEDESC {
    union {
        struct trvTYPEDESC *lptdesc;   /* trvVT_PTR, trvVT_SAFEARRAY */
        struct trvARRAYDESC *lpadesc;  /* trvVT_CARRAY */
        uint32_t hreftype;             /* trvVT_USERDEFINED */
    } u;
    trvVARTYPE vt;
} trvTYPEDESC;

typedef struct trvARRAYDESC {
    trvTYPEDESC tdescElem;
    uint16_t cDims;
    trvSAFEARRAYBOUND rgbounds[1];
} trvARRAYDESC;

/* wParamFlags */
#define trvPARAMFLAG_FIN 0x1u
#define trvPARAMFLAG_FOUT 0x2u
#define trvPARAMFLAG_FLCID 0x4u
#define trvPARAMFLAG_FRETVAL 0x8u

typedef struct trvPARAMDESC {
    void *pparamdescex;
    uint16_t wParamFlags;
} trvPARAMDESC;

typedef struct trvELEMDESC {
    trvTYPEDESC tdesc;
    trvPARAMDESC paramdesc;
} trvELEMDESC;

typedef struct trvTYPEATTR {
    trvGUID guid;
    trvLCID lcid;
    uint32_t dwReserved;
    trvMEMBERID memidConstructor;
    trvMEMBERID memidDestructor;
    trvOLECHAR *lpstrSchema;
    uint32_t cbSizeInstance;
    int32_t typekind;
    uint16_t cFuncs;
    uint16_t cVars;
    uint16_t cImplTypes;
    uint16_t cbSizeVft;
    uint16_t cbAlignment;
    uint16_t wTypeFlags;
    uint16_t wMajorVerNum;
    uint16_t wMinorVerNum;
    trvTYPEDESC tdescAlias;
    struct {
        uintptr_t dwReserved;
        uint16_t wIDLFlags;
    } idldescType;
} trvTYPEATTR;

/* funckind */
#define trvFUNC_VIRTUAL 0
#define trvFUNC_PUREVIRTUAL 1
#define trvFUNC_NONVIRTUAL 2
#define trvFUNC_STATIC 3
#define trvFUNC_DISPATCH 4
/* invkind */
#define trvINVOKE_FUNC 1
#define trvINVOKE_PROPERTYGET 2
#define trvINVOKE_PROPERTYPUT 4
#define trvINVOKE_PROPERTYPUTREF 8
/* callconv */
#define trvCC_CDECL 1
#define trvCC_PASCAL 2
#define trvCC_MACPASCAL 3
#define trvCC_STDCALL 4

typedef struct trvFUNCDESC {
    trvMEMBERID memid;
    trvHRESULT *lprgscode;
    trvELEMDESC *lprgelemdescParam; /* cParams entries */
    int32_t funckind;
    int32_t invkind;
    int32_t callconv;
    int16_t cParams;
    int16_t cParamsOpt;
    int16_t oVft;
    int16_t cScodes;
    trvELEMDESC elemdescFunc;       /* the result */
    uint16_t wFuncFlags;
} trvFUNCDESC;

/* --------------------------------------------------------- interfaces --- */

typedef struct trvIUnknownVtbl {
    trvHRESULT (*QueryInterface)(struct trvIUnknown *self, trvREFIID iid, void **object);
    uint32_t (*AddRef)(struct trvIUnknown *self);
    uint32_t (*Release)(struct trvIUnknown *self);
} trvIUnknownVtbl;

typedef struct trvIUnknown {
    const trvIUnknownVtbl *lpVtbl;
} trvIUnknown;

typedef struct trvIDispatchVtbl {
    trvHRESULT (*QueryInterface)(struct trvIDispatch *self, trvREFIID iid, void **object);
    uint32_t (*AddRef)(struct trvIDispatch *self);
    uint32_t (*Release)(struct trvIDispatch *self);
    trvHRESULT (*GetTypeInfoCount)(struct trvIDispatch *self, uint32_t *count);
    trvHRESULT (*GetTypeInfo)(struct trvIDispatch *self, uint32_t index, trvLCID lcid,
                              struct trvITypeInfo **info);
    trvHRESULT (*GetIDsOfNames)(struct trvIDispatch *self, trvREFIID iid, trvOLECHAR **names,
                                uint32_t count, trvLCID lcid, trvDISPID *ids);
    trvHRESULT (*Invoke)(struct trvIDispatch *self, trvDISPID id, trvREFIID iid, trvLCID lcid,
                         uint16_t flags, trvDISPPARAMS *params, trvVARIANT *result,
                         trvEXCEPINFO *exception, uint32_t *argumentError);
} trvIDispatchVtbl;

typedef struct trvIDispatch {
    const trvIDispatchVtbl *lpVtbl;
} trvIDispatch;

/* The table in its full order; the engine calls only the slots named, the
 * others are there to keep the positions. */
typedef struct trvITypeInfoVtbl {
    trvHRESULT (*QueryInterface)(struct trvITypeInfo *self, trvREFIID iid, void **object);
    uint32_t (*AddRef)(struct trvITypeInfo *self);
    uint32_t (*Release)(struct trvITypeInfo *self);
    trvHRESULT (*GetTypeAttr)(struct trvITypeInfo *self, trvTYPEATTR **attributes);
    void *GetTypeComp;
    trvHRESULT (*GetFuncDesc)(struct trvITypeInfo *self, uint32_t index, trvFUNCDESC **description);
    void *GetVarDesc;
    trvHRESULT (*GetNames)(struct trvITypeInfo *self, trvMEMBERID id, trvBSTR *names,
                           uint32_t maxNames, uint32_t *count);
    void *GetRefTypeOfImplType;
    void *GetImplTypeFlags;
    void *GetIDsOfNames;
    void *Invoke;
    void *GetDocumentation;
    void *GetDllEntry;
    void *GetRefTypeInfo;
    void *AddressOfMember;
    void *CreateInstance;
    void *GetMops;
    void *GetContainingTypeLib;
    void (*ReleaseTypeAttr)(struct trvITypeInfo *self, trvTYPEATTR *attributes);
    void (*ReleaseFuncDesc)(struct trvITypeInfo *self, trvFUNCDESC *description);
    void *ReleaseVarDesc;
} trvITypeInfoVtbl;

typedef struct trvITypeInfo {
    const trvITypeInfoVtbl *lpVtbl;
} trvITypeInfo;

/* ------------------------------------------------------ caller records --- */

#pragma pack(push, 1)

/* Text fields ("text") are pointers to NUL-terminated Windows-1252 text, or
 * null (empty). Their sizes follow the pointer size: on x86_64 the records
 * measure VbInitInfo 84, VbIndexJob 100, VbSearchJob 108, VbConvertJob 80
 * bytes (with 32-bit pointers and a 16-byte VARIANT they would be 60, 64,
 * 80 and 52). Every text is checked to be readable up to its field's bound
 * before it is read; a bad one refuses the whole record. */

/* InitFlags: test messages sent after the start */
#define VbTestError 1u
#define VbTestQuestion 2u
#define VbTestInfo 4u

typedef struct VbInitInfo {
    const char *HomeDir;          /* the engine's home folder */
    const char *WorkDir;          /* the private (work) folder */
    uint32_t InitFlags;           /* VbTestError ... */
    char *StatusText;             /* out: the status text */
    int32_t StatusTextSize;       /* bytes; below 1 nothing is written */
    trvVARIANT MessageHandler;    /* trvVT_DISPATCH: the message object */
    int32_t Result;               /* out: 0 after a successful start, else -1 */
    uintptr_t HostValue;          /* trvInitInfo.hostValue */
    unsigned char reserved[16];
} VbInitInfo;

/* Action */
#define VbActionCreate 1u
#define VbActionAdd 2u
#define VbActionCompress 4u
#define VbActionRemove 8u
#define VbActionRemoveDeleted 16u
/* Flags */
#define VbIndexCaseSensitive 1u
#define VbIndexAccentSensitive 2u
#define VbIndexRelativePaths 4u
#define VbIndexAddToLibrary 8u
#define VbIndexConcurrentAccess 16u

/* Lists ("list") are entries separated by blanks; an entry with blanks in
 * it is written in double quotes. */
typedef struct VbIndexJob {
    const char *IndexName;           /* at most 39 characters */
    const char *IndexPath;           /* at most 511 */
    uint32_t Action;                 /* VbActionCreate ... */
    uint32_t Flags;                  /* VbIndexCaseSensitive ... */
    const char *ToAddDir;            /* at most 511 */
    const char *ToAddDirListName;    /* file listing folders, at most 511 */
    const char *ToAddIncludeFilters; /* list */
    const char *ToAddExcludeFilters; /* list */
    const char *ToRemoveListName;    /* file listing documents to remove */
    int32_t Result;                  /* out: the job's result, 0 or -1 */
    const char *ToAddFileListName;   /* file listing documents, at most 511 */
    const char *FieldNames;          /* list of stored field names */
    unsigned char reserved[16];
} VbIndexJob;

/* ListingFlags bit trvListingToResultsBuffer also asks for the results at
 * the end through a results table. */
typedef struct VbSearchJob {
    const char *Request;           /* at most 255 characters */
    const char *DirToSearch;       /* unindexed folder, at most 511 */
    const char *DirListName;       /* file listing folders, at most 511 */
    const char *IncludeFilters;    /* list */
    const char *ExcludeFilters;    /* list */
    const char *IndexesToSearch;   /* list of index folders */
    const char *OutputListingName; /* at most 511 */
    uint32_t SearchFlags;          /* trvSearchFuzzy ... (low 16 bits) */
    int32_t Fuzziness;             /* low 16 bits */
    uint32_t ListingFlags;
    uint32_t SortFlags;            /* not used: the results sort by score */
    int32_t FileCount;             /* out: documents found */
    int32_t HitCount;              /* out: hits found */
    int32_t Result;                /* out: 0 when documents were found, else -1 */
    int32_t MaxFilesToRetrieve;    /* 0: no limit; else 2 to 8192 */
    unsigned char reserved[20];
} VbSearchJob;

typedef struct VbConvertJob {
    const char *InputFile;   /* trimmed of white space at both ends */
    const char *OutputFile;  /* trimmed */
    int32_t OutputFormat;    /* trvFormatHTML */
    const char *BeforeHit;
    const char *AfterHit;
    const char *Header;
    const char *Footer;
    const char *Hits;        /* word positions: numbers between any of
                                " []()," and ";" */
    int32_t Result;          /* out: the conversion's result, 0 or -1
                                (-1 also for a refused record) */
    unsigned char reserved[16];
} VbConvertJob;

typedef struct VbVersion {
    int16_t major;
    int16_t minor;
    int32_t build;
} VbVersion;

#pragma pack(pop)

/* ----------------------------------------------------------- exports --- */

/* Starts the engine with the record's folders (a second call while a
 * message object is in use only counts); Result and StatusText tell the
 * outcome. With a message object its methods ReceiveErrorMessage,
 * ReceiveQuestion and ReceiveInfoMessage receive the engine's messages. */
TRV_EXPORT void trvvbInit(VbInitInfo *info);
/* Counts one start off; the last one stops the engine. */
TRV_EXPORT void trvvbShutDown(void);
TRV_EXPORT void trvvbVersion(VbVersion *version);
/* Starts the debug log in `logName` ("time" in it, in any case: with the
 * elapsed time before every entry); null or empty stops it. */
TRV_EXPORT void trvvbDebugLog(const char *logName);
/* Runs the index job, reporting through the object in `callback`. Returns
 * the job's result, which Result holds too: 0, or -1. A refused record
 * gives -1 as well (and -1 in Result when the record could be written). */
TRV_EXPORT int32_t trvvbIndex(VbIndexJob *job, trvVARIANT *callback);
/* Runs the search, reporting found documents through the object. */
TRV_EXPORT void trvvbSearch(VbSearchJob *job, trvVARIANT *callback);
TRV_EXPORT void trvvbSetOptions(int32_t binaryFiles, int32_t hyphens, int32_t indexNumbers,
                                const char *alphabetName, const char *binaryFilterTextChars);
/* Text buffers receive at most 255 characters and the NUL, and only when
 * writable for the text and its NUL; null ones are skipped. */
TRV_EXPORT void trvvbGetOptions(int32_t *binaryFiles, int32_t *hyphens, int32_t *indexNumbers,
                                char *alphabetName, char *binaryFilterTextChars);
TRV_EXPORT void trvvbConvertFile(VbConvertJob *job);

/* A text description of the value (its type, value, array bounds, or the
 * methods its type information declares) into `buffer`, cut to size - 1
 * characters and terminated; nothing for a size below 1 or a buffer not
 * writable for its size. */
TRV_EXPORT void WhatIsThis(trvVARIANT *value, char *buffer, int32_t size);

/* Component registration entries: present, with no component behind them.
 * DllGetClassObject gives trvE_FAIL, the others 0. */
TRV_EXPORT trvHRESULT DllGetClassObject(trvREFIID classId, trvREFIID iid, void **object);
TRV_EXPORT trvHRESULT DllCanUnloadNow(void);
TRV_EXPORT trvHRESULT DllRegisterServer(void);
TRV_EXPORT trvHRESULT DllUnregisterServer(void);
TRV_EXPORT trvHRESULT DllRegisterCommand(void);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(trvVARIANT) == 24, "trvVARIANT size");
static_assert(offsetof(trvVARIANT, u) == 8, "trvVARIANT.u");
static_assert(sizeof(trvSAFEARRAYBOUND) == 8, "trvSAFEARRAYBOUND size");
static_assert(sizeof(trvSAFEARRAY) == 32, "trvSAFEARRAY size");
static_assert(offsetof(trvSAFEARRAY, fFeatures) == 2, "trvSAFEARRAY.fFeatures");
static_assert(offsetof(trvSAFEARRAY, cbElements) == 4, "trvSAFEARRAY.cbElements");
static_assert(offsetof(trvSAFEARRAY, cLocks) == 8, "trvSAFEARRAY.cLocks");
static_assert(offsetof(trvSAFEARRAY, pvData) == 16, "trvSAFEARRAY.pvData");
static_assert(offsetof(trvSAFEARRAY, rgsabound) == 24, "trvSAFEARRAY.rgsabound");
static_assert(sizeof(trvDISPPARAMS) == 24, "trvDISPPARAMS size");
static_assert(offsetof(trvDISPPARAMS, cArgs) == 16, "trvDISPPARAMS.cArgs");
static_assert(offsetof(trvDISPPARAMS, cNamedArgs) == 20, "trvDISPPARAMS.cNamedArgs");
static_assert(sizeof(trvEXCEPINFO) == 64, "trvEXCEPINFO size");
static_assert(offsetof(trvEXCEPINFO, scode) == 56, "trvEXCEPINFO.scode");
static_assert(sizeof(trvTYPEDESC) == 16, "trvTYPEDESC size");
static_assert(offsetof(trvTYPEDESC, vt) == 8, "trvTYPEDESC.vt");
static_assert(sizeof(trvARRAYDESC) == 32, "trvARRAYDESC size");
static_assert(offsetof(trvARRAYDESC, cDims) == 16, "trvARRAYDESC.cDims");
static_assert(offsetof(trvARRAYDESC, rgbounds) == 20, "trvARRAYDESC.rgbounds");
static_assert(sizeof(trvELEMDESC) == 32, "trvELEMDESC size");
static_assert(offsetof(trvELEMDESC, paramdesc) == 16, "trvELEMDESC.paramdesc");
static_assert(offsetof(trvELEMDESC, paramdesc.wParamFlags) == 24, "trvELEMDESC.wParamFlags");
static_assert(sizeof(trvTYPEATTR) == 96, "trvTYPEATTR size");
static_assert(offsetof(trvTYPEATTR, lpstrSchema) == 32, "trvTYPEATTR.lpstrSchema");
static_assert(offsetof(trvTYPEATTR, typekind) == 44, "trvTYPEATTR.typekind");
static_assert(offsetof(trvTYPEATTR, cFuncs) == 48, "trvTYPEATTR.cFuncs");
static_assert(offsetof(trvTYPEATTR, cVars) == 50, "trvTYPEATTR.cVars");
static_assert(offsetof(trvTYPEATTR, tdescAlias) == 64, "trvTYPEATTR.tdescAlias");
static_assert(offsetof(trvTYPEATTR, idldescType) == 80, "trvTYPEATTR.idldescType");
static_assert(sizeof(trvFUNCDESC) == 88, "trvFUNCDESC size");
static_assert(offsetof(trvFUNCDESC, lprgscode) == 8, "trvFUNCDESC.lprgscode");
static_assert(offsetof(trvFUNCDESC, lprgelemdescParam) == 16, "trvFUNCDESC.lprgelemdescParam");
static_assert(offsetof(trvFUNCDESC, funckind) == 24, "trvFUNCDESC.funckind");
static_assert(offsetof(trvFUNCDESC, invkind) == 28, "trvFUNCDESC.invkind");
static_assert(offsetof(trvFUNCDESC, callconv) == 32, "trvFUNCDESC.callconv");
static_assert(offsetof(trvFUNCDESC, cParams) == 36, "trvFUNCDESC.cParams");
static_assert(offsetof(trvFUNCDESC, elemdescFunc) == 48, "trvFUNCDESC.elemdescFunc");
static_assert(offsetof(trvFUNCDESC, wFuncFlags) == 80, "trvFUNCDESC.wFuncFlags");
static_assert(offsetof(trvIDispatchVtbl, GetTypeInfoCount) == 24, "trvIDispatchVtbl.GetTypeInfoCount");
static_assert(offsetof(trvIDispatchVtbl, Invoke) == 48, "trvIDispatchVtbl.Invoke");
static_assert(offsetof(trvITypeInfoVtbl, GetTypeAttr) == 24, "trvITypeInfoVtbl.GetTypeAttr");
static_assert(offsetof(trvITypeInfoVtbl, GetFuncDesc) == 40, "trvITypeInfoVtbl.GetFuncDesc");
static_assert(offsetof(trvITypeInfoVtbl, GetNames) == 56, "trvITypeInfoVtbl.GetNames");
static_assert(offsetof(trvITypeInfoVtbl, ReleaseTypeAttr) == 152, "trvITypeInfoVtbl.ReleaseTypeAttr");
static_assert(offsetof(trvITypeInfoVtbl, ReleaseFuncDesc) == 160, "trvITypeInfoVtbl.ReleaseFuncDesc");
static_assert(sizeof(trvITypeInfoVtbl) == 176, "trvITypeInfoVtbl size");
static_assert(sizeof(VbInitInfo) == 84, "VbInitInfo size");
static_assert(offsetof(VbInitInfo, WorkDir) == 8, "VbInitInfo.WorkDir");
static_assert(offsetof(VbInitInfo, InitFlags) == 16, "VbInitInfo.InitFlags");
static_assert(offsetof(VbInitInfo, StatusText) == 20, "VbInitInfo.StatusText");
static_assert(offsetof(VbInitInfo, StatusTextSize) == 28, "VbInitInfo.StatusTextSize");
static_assert(offsetof(VbInitInfo, MessageHandler) == 32, "VbInitInfo.MessageHandler");
static_assert(offsetof(VbInitInfo, Result) == 56, "VbInitInfo.Result");
static_assert(offsetof(VbInitInfo, HostValue) == 60, "VbInitInfo.HostValue");
static_assert(sizeof(VbIndexJob) == 100, "VbIndexJob size");
static_assert(offsetof(VbIndexJob, Action) == 16, "VbIndexJob.Action");
static_assert(offsetof(VbIndexJob, Flags) == 20, "VbIndexJob.Flags");
static_assert(offsetof(VbIndexJob, ToAddDir) == 24, "VbIndexJob.ToAddDir");
static_assert(offsetof(VbIndexJob, ToRemoveListName) == 56, "VbIndexJob.ToRemoveListName");
static_assert(offsetof(VbIndexJob, Result) == 64, "VbIndexJob.Result");
static_assert(offsetof(VbIndexJob, ToAddFileListName) == 68, "VbIndexJob.ToAddFileListName");
static_assert(offsetof(VbIndexJob, FieldNames) == 76, "VbIndexJob.FieldNames");
static_assert(offsetof(VbIndexJob, reserved) == 84, "VbIndexJob.reserved");
static_assert(sizeof(VbSearchJob) == 108, "VbSearchJob size");
static_assert(offsetof(VbSearchJob, OutputListingName) == 48, "VbSearchJob.OutputListingName");
static_assert(offsetof(VbSearchJob, SearchFlags) == 56, "VbSearchJob.SearchFlags");
static_assert(offsetof(VbSearchJob, ListingFlags) == 64, "VbSearchJob.ListingFlags");
static_assert(offsetof(VbSearchJob, FileCount) == 72, "VbSearchJob.FileCount");
static_assert(offsetof(VbSearchJob, Result) == 80, "VbSearchJob.Result");
static_assert(offsetof(VbSearchJob, MaxFilesToRetrieve) == 84, "VbSearchJob.MaxFilesToRetrieve");
static_assert(sizeof(VbConvertJob) == 80, "VbConvertJob size");
static_assert(offsetof(VbConvertJob, OutputFormat) == 16, "VbConvertJob.OutputFormat");
static_assert(offsetof(VbConvertJob, BeforeHit) == 20, "VbConvertJob.BeforeHit");
static_assert(offsetof(VbConvertJob, Hits) == 52, "VbConvertJob.Hits");
static_assert(offsetof(VbConvertJob, Result) == 60, "VbConvertJob.Result");
static_assert(sizeof(VbVersion) == 8, "VbVersion size");
#endif /* __cplusplus */

#endif /* TRVAUTO_H */
