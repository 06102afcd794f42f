/* An automation client written in C against the public headers alone and
 * linked with the engine's shared library only. Its object is an IDispatch
 * of its own: a table of function pointers, names looked up through
 * GetIDsOfNames among the methods it chooses to offer, every call
 * recorded with its arguments. It drives the nine automation exports,
 * WhatIsThis and the registration entries, and checks what the engine
 * called, in which order, with which arguments, and that every reference
 * it took is given back. Exit status 0 when everything answered as the
 * headers say. */
#define _POSIX_C_SOURCE 200809L
#define _DEFAULT_SOURCE

#include "trvauto.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <utime.h>
#include <unistd.h>

/* A failed check is printed and counted, and the run goes on. main turns a count other than zero
   into exit status 1. */
static int failures = 0;

/* The do/while makes the macro a single statement, so it can stand as the body of a loop without
   braces, as badArguments uses it. The condition is evaluated once. */
#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                          \
        }                                                                        \
    } while (0)

/* Each argument is evaluated once. The underscores in the local names matter: callers pass a
   variable called expected, and a local of the same name would be initialised from itself. Neither
   text may be null, since both go to strcmp. */
#define CHECK_TEXT(actual, expected)                                                        \
    do {                                                                                    \
        const char *actual_ = (actual);                                                     \
        const char *expected_ = (expected);                                                 \
        if (strcmp(actual_, expected_) != 0) {                                              \
            printf("%s:%d: text differs\n  got:      \"%s\"\n  expected: \"%s\"\n", __FILE__, \
                   __LINE__, actual_, expected_);                                           \
            ++failures;                                                                     \
        }                                                                                   \
    } while (0)

/* ------------------------------------------------------- the methods --- */

enum Method {
    /* The order here fixes three things together: the index into methodNames, the bit that OFFER
       makes, and the dispatch id, which is the value plus one. ReceiveFound is 5, so its bit is 32
       and its id is 6, the number the type information below also uses. */
    mCheckForAbort,
    mReceiveStep,
    mReceiveFileInfo,
    mReceiveProgress,
    mReceiveSearching,
    mReceiveFound,
    mReceiveHits,
    mReceiveFoundWithDetail,
    mReceiveFoundAtEnd,
    mReceiveHitsAtEnd,
    mReceiveErrorMessage,
    mReceiveQuestion,
    mReceiveInfoMessage,
    mCount
};

/* Must keep the order of enum Method. The names are compared with strcmp, so a difference in case
   makes a method count as not offered. */
static const char *const methodNames[mCount] = {
    "CheckForAbort",     "ReceiveStep",         "ReceiveFileInfo",   "ReceiveProgress",
    "ReceiveSearching",  "ReceiveFound",        "ReceiveHits",       "ReceiveFoundWithDetail",
    "ReceiveFoundAtEnd", "ReceiveHitsAtEnd",    "ReceiveErrorMessage", "ReceiveQuestion",
    "ReceiveInfoMessage"};

#define OFFER(m) (1u << (m))
/* With 13 methods this is 8191, the lowest 13 bits set. It follows mCount, so a method added to
   the enum before mCount is offered here too, and methodNames then needs its name. */
#define ALL_METHODS ((1u << mCount) - 1u)

/* What an object saw; it outlives the object, which frees itself at its
 * last Release. */
typedef struct Record {
    /* The reference count is kept here and not in Client, because it is still checked after the
       client has been freed. */
    int32_t refs;
    int freed;
    int callsAfterFree;
    /* Counts calls that do not have the form the client expects: wrong flags or locale, named
       arguments, an argument of another type, a result that does not arrive empty. dropClient
       requires it to be zero. */
    int protocolErrors;
    int callCount;
    /* One line per call in the form Name(arg,arg), in the order of arrival. Tests compare it whole
       or search it for single lines. */
    char calls[1 << 17];
    /* Offset of the terminating NUL in calls. To empty the log, used must go to 0 and calls[0] to
       NUL; with only one of the two, either old text stays visible or new text lands behind the
       terminator. */
    size_t used;
    char detail[8192];   /* the last ReceiveFoundWithDetail text, raw */
} Record;

typedef struct Client {
    trvIDispatch iface;          /* first: the object's address is the client's */
    /* Borrowed, not owned. The tests keep it in static storage, so it can be read after the client
       has gone. */
    Record *record;
    /* Bits made by OFFER. A method whose bit is missing is unknown to GetIDsOfNames and refused by
       Invoke. */
    uint32_t offered;
    int32_t abortAnswer;
    int32_t questionAnswer;
    int booleanResults;          /* answer as a Boolean, not a Long */
    trvHRESULT invokeFailure;    /* non-zero: every Invoke fails so */
    int releaseInNextCall;       /* drop the client's own reference then */
    trvITypeInfo *typeInfo;      /* null: no type information */
} Client;

/* Adds the text together with its NUL. A line that no longer fits is left out whole, so the log
   stays terminated and ends with a complete line. */
static void appendText(Record *record, const char *text)
{
    size_t n = strlen(text);
    if (record->used + n + 1 < sizeof record->calls) {
        memcpy(record->calls + record->used, text, n + 1);
        record->used += n;
    }
}

/* A UTF-16 text as 8-bit text: ASCII kept, CR and LF written as \r \n,
 * other characters as '?'. */
static void narrow(const trvOLECHAR *text, char *out, size_t size, int escape)
{
    size_t n = 0;
    uint32_t i, length = trvBSTRLength(text);
    /* A step may write two characters, as for a line end, and the terminator needs a third. The
       loop therefore stops while three places are still free, and longer text is cut without
       notice. */
    for (i = 0; i < length && n + 3 < size; ++i) {
        trvOLECHAR c = text[i];
        if (escape && (c == '\r' || c == '\n')) {
            out[n++] = '\\';
            out[n++] = c == '\r' ? 'r' : 'n';
        } else {
            out[n++] = c < 0x80 ? (char)c : '?';
        }
    }
    out[n] = '\0';
}

static Client *clientOf(trvIDispatch *self)
{
    return (Client *)(void *)self;
}

/* Answers any interface id with the object itself. The reference added here belongs to the caller,
   so a caller that does not give it back shows up as a count above zero in dropClient. */
static trvHRESULT clientQueryInterface(trvIDispatch *self, trvREFIID iid, void **object)
{
    (void)iid;
    *object = self;
    self->lpVtbl->AddRef(self);
    return trvS_OK;
}

static uint32_t clientAddRef(trvIDispatch *self)
{
    Record *record = clientOf(self)->record;
    return (uint32_t)++record->refs;
}

/* Takes the record pointer out of the client first, because the client may be freed here while the
   count and the freed flag are still needed. The returned value comes from a local for the same
   reason. */
static uint32_t clientRelease(trvIDispatch *self)
{
    Client *client = clientOf(self);
    Record *record = client->record;
    int32_t refs = --record->refs;
    if (refs == 0) {
        record->freed = 1;
        free(client);
    }
    return (uint32_t)refs;
}

static trvHRESULT clientGetTypeInfoCount(trvIDispatch *self, uint32_t *count)
{
    *count = clientOf(self)->typeInfo != NULL ? 1u : 0u;
    return trvS_OK;
}

/* There is one type description at most, at index 0. It is handed out with a reference of its own,
   which whatIsThis checks for by expecting the count of the TypeInfo to be back at 1. */
static trvHRESULT clientGetTypeInfo(trvIDispatch *self, uint32_t index, trvLCID lcid, trvITypeInfo **info)
{
    Client *client = clientOf(self);
    (void)lcid;
    if (index != 0 || client->typeInfo == NULL)
        return trvTYPE_E_ELEMENTNOTFOUND;
    client->typeInfo->lpVtbl->AddRef(client->typeInfo);
    *info = client->typeInfo;
    return trvS_OK;
}

/* Turns a name into an id, but only for the methods this client offers. That is how a test decides
   what the engine can call: a client offering only ReceiveFound answers unknown name for
   CheckForAbort. */
static trvHRESULT clientGetIDsOfNames(trvIDispatch *self, trvREFIID iid, trvOLECHAR **names, uint32_t count,
                                      trvLCID lcid, trvDISPID *ids)
{
    Client *client = clientOf(self);
    char name[64];
    const trvOLECHAR *wide = names[0];
    size_t n = 0;
    int m;
    (void)iid;
    /* The client expects one name per query, in the system default locale. Anything else is
       counted as a protocol error but still answered. */
    if (count != 1 || lcid != trvLOCALE_SYSTEM_DEFAULT)
        ++client->record->protocolErrors;
    /* Copies at most 63 characters and keeps only the low byte of each. That is enough for the
       names in methodNames, which are short ASCII texts. */
    while (wide[n] != 0 && n + 1 < sizeof name) {
        name[n] = (char)wide[n];
        ++n;
    }
    name[n] = '\0';
    for (m = 0; m < mCount; ++m) {
        if ((client->offered & OFFER(m)) && strcmp(name, methodNames[m]) == 0) {
            /* Ids start at 1, so CheckForAbort is 1 and ReceiveInfoMessage is 13. Invoke takes the
               1 off again. */
            ids[0] = m + 1;
            return trvS_OK;
        }
    }
    /* Both the id and the return code say that the name is unknown, so a caller that looks at
       either one gets the same answer. */
    ids[0] = trvDISPID_UNKNOWN;
    return trvDISP_E_UNKNOWNNAME;
}

/* Works in a fixed order: refuse ids not offered, write the call to the record, drop the client's
   reference if asked, then fail or answer. Because recording comes before failing, a call that
   returns an error is still in the log, which failingCalls relies on. */
static trvHRESULT clientInvoke(trvIDispatch *self, trvDISPID id, trvREFIID iid, trvLCID lcid, uint16_t flags,
                               trvDISPPARAMS *params, trvVARIANT *result, trvEXCEPINFO *exception,
                               uint32_t *argumentError)
{
    Client *client = clientOf(self);
    Record *record = client->record;
    char line[8192 + 256];
    size_t n;
    int32_t answer = 0;
    uint32_t i;
    (void)iid;
    (void)exception;
    (void)argumentError;
    if (record->freed)
        ++record->callsAfterFree;
    /* A refused id leaves no line in the log. */
    if (id < 1 || id > mCount || !(client->offered & OFFER(id - 1)))
        return trvDISP_E_MEMBERNOTFOUND;
    if (flags != trvDISPATCH_METHOD || lcid != trvLOCALE_SYSTEM_DEFAULT || params == NULL ||
        params->cNamedArgs != 0)
        ++record->protocolErrors;
    n = (size_t)sprintf(line, "%s(", methodNames[id - 1]);
    /* The last argument comes first. */
    for (i = params->cArgs; i-- > 0;) {
        /* Arguments arrive in reverse. For ReceiveFound(name, 3) the score is rgvarg[0] and the
           name rgvarg[1], so counting i down from cArgs - 1 to 0 writes them in reading order. */
        const trvVARIANT *argument = &params->rgvarg[i];
        if (argument->vt == trvVT_BSTR) {
            char text[8192];
            narrow(argument->u.bstrVal, text, sizeof text, 1);
            n += (size_t)snprintf(line + n, sizeof line - n, "\"%s\"", text);
            /* The properties text is kept a second time with its real line ends. The logged line
               has them escaped, which keeps each call on one line. */
            if (id - 1 == mReceiveFoundWithDetail)
                narrow(argument->u.bstrVal, record->detail, sizeof record->detail, 0);
        } else if (argument->vt == trvVT_I4) {
            n += (size_t)snprintf(line + n, sizeof line - n, "%d", (int)argument->u.lVal);
        } else {
            ++record->protocolErrors;
        }
        /* An argument with an index above 0 has another one after it, so the comma goes in here
           and none follows the last argument. */
        if (i > 0)
            n += (size_t)snprintf(line + n, sizeof line - n, ",");
    }
    snprintf(line + n, sizeof line - n, ")\n");
    appendText(record, line);
    ++record->callCount;
    /* The flag is cleared before the Release so that the reference is dropped once only. The lines
       below still use client, so this works only while the engine holds a reference of its own
       during the call. */
    if (client->releaseInNextCall) {
        client->releaseInNextCall = 0;
        self->lpVtbl->Release(self);
    }
    /* On failure the result is left as it came, with no value in it. */
    if (client->invokeFailure != 0)
        return client->invokeFailure;
    /* Methods other than these two answer 0. */
    if (id - 1 == mCheckForAbort)
        answer = client->abortAnswer;
    else if (id - 1 == mReceiveQuestion)
        answer = client->questionAnswer;
    /* A caller that wants no result may pass null. When there is one it must arrive as VT_EMPTY,
       because it is overwritten here without being cleared. */
    if (result != NULL) {
        if (result->vt != trvVT_EMPTY)
            ++record->protocolErrors;
        if (client->booleanResults) {
            result->vt = trvVT_BOOL;
            result->u.boolVal = answer != 0 ? trvVARIANT_TRUE : trvVARIANT_FALSE;
        } else {
            result->vt = trvVT_I4;
            result->u.lVal = answer;
        }
    }
    return trvS_OK;
}

/* The initialisers go by position, so their order has to be that of the interface: the three
   IUnknown functions, then the four of IDispatch. */
static const trvIDispatchVtbl clientTable = {
    clientQueryInterface, clientAddRef,        clientRelease, clientGetTypeInfoCount,
    clientGetTypeInfo,    clientGetIDsOfNames, clientInvoke};

/* A new object offering `offered`, holding one reference (the client's). */
static Client *newClient(Record *record, uint32_t offered)
{
    /* calloc gives the neutral settings: answers of 0, Long results, no failure, no type
       information. The record is cleared too, so a test can use one static Record for several
       clients in turn, provided the previous client has been dropped. */
    Client *client = (Client *)calloc(1, sizeof *client);
    memset(record, 0, sizeof *record);
    client->iface.lpVtbl = &clientTable;
    client->record = record;
    client->offered = offered;
    record->refs = 1;
    return client;
}

/* Adds no reference. The VARIANT borrows the client and must not be used after dropClient, and the
   counts checked in the tests (1 at rest, 2 while held by the engine) leave it out. */
static trvVARIANT variantOf(Client *client)
{
    trvVARIANT value;
    memset(&value, 0, sizeof value);
    value.vt = trvVT_DISPATCH;
    value.u.pdispVal = &client->iface;
    return value;
}

/* The client's own reference goes; the object must be gone then, with
 * nothing called after it. */
static void dropClient(Client *client, Record *record)
{
    /* This is the last reference only if the engine has returned its own. If one is still held,
       the count stays above zero, freed stays 0 and the first two checks fail. The client pointer
       must not be used afterwards. */
    client->iface.lpVtbl->Release(&client->iface);
    CHECK(record->freed);
    CHECK(record->refs == 0);
    CHECK(record->callsAfterFree == 0);
    CHECK(record->protocolErrors == 0);
}

/* ---------------------------------------------------- type information --- */

typedef struct TypeInfo {
    /* Must stay the first member, because typeInfoOf casts the interface pointer straight to
       TypeInfo. */
    trvITypeInfo iface;
    /* Only counted. The object is a local variable of a test, so nothing is freed when this
       reaches zero. */
    int32_t refs;
    /* At most 4, the size of functionTable, since infoGetFuncDesc checks the index against this
       number only. */
    int functions;      /* functions declared */
    int failFunction;   /* index whose description fails, or -1 */
} TypeInfo;

static trvTYPEDESC longType = {{NULL}, trvVT_I4};
static trvELEMDESC foundParams[2];
static trvELEMDESC countParams[1];
static trvFUNCDESC functionTable[4];
static trvTYPEATTR typeAttributes;

/* Describes four functions whose memids are the keys infoGetNames answers to: 1 CheckForAbort, 6
   ReceiveFound, 20 Count and 21 Spare. A memid changed here must change there as well, or the
   function has no name. */
static void setUpFunctions(void)
{
    memset(functionTable, 0, sizeof functionTable);
    memset(foundParams, 0, sizeof foundParams);
    memset(countParams, 0, sizeof countParams);
    /* A dispatch function without parameters that returns a Long. cParams stays 0 from the memset,
       so the report shows empty brackets. */
    functionTable[0].memid = 1;
    functionTable[0].funckind = trvFUNC_DISPATCH;
    functionTable[0].invkind = trvINVOKE_FUNC;
    functionTable[0].callconv = trvCC_STDCALL;
    functionTable[0].elemdescFunc.tdesc.vt = trvVT_I4;
    functionTable[1].memid = 6;
    functionTable[1].funckind = trvFUNC_DISPATCH;
    functionTable[1].invkind = trvINVOKE_FUNC;
    functionTable[1].callconv = trvCC_STDCALL;
    functionTable[1].elemdescFunc.tdesc.vt = trvVT_VOID;
    /* Two parameters marked as input, which the report writes as "in String name in Long score". */
    functionTable[1].cParams = 2;
    functionTable[1].lprgelemdescParam = foundParams;
    foundParams[0].tdesc.vt = trvVT_BSTR;
    foundParams[0].paramdesc.wParamFlags = trvPARAMFLAG_FIN;
    foundParams[1].tdesc.vt = trvVT_I4;
    foundParams[1].paramdesc.wParamFlags = trvPARAMFLAG_FIN;
    /* Differs from the others in kind, invocation, calling convention and return type, so the
       report has to use another word for each: Pure Virtual, Property_Get, CDECL, HRESULT. */
    functionTable[2].memid = 20;
    functionTable[2].funckind = trvFUNC_PUREVIRTUAL;
    functionTable[2].invkind = trvINVOKE_PROPERTYGET;
    functionTable[2].callconv = trvCC_CDECL;
    functionTable[2].elemdescFunc.tdesc.vt = trvVT_HRESULT;
    functionTable[2].cParams = 1;
    functionTable[2].lprgelemdescParam = countParams;
    countParams[0].tdesc.vt = trvVT_PTR;
    /* A pointer type is described in two steps: the parameter says VT_PTR, and lptdesc leads to
       the type pointed at. Following it gives "Ptr to Long". */
    countParams[0].tdesc.u.lptdesc = &longType;
    countParams[0].paramdesc.wParamFlags = trvPARAMFLAG_FOUT | trvPARAMFLAG_FRETVAL;
    /* A copy of the first function under another memid. It is reached only when a TypeInfo
       declares 4 functions, and it shows that the report goes on after an entry that failed. */
    functionTable[3] = functionTable[0];
    functionTable[3].memid = 21;
}

static TypeInfo *typeInfoOf(trvITypeInfo *self)
{
    return (TypeInfo *)(void *)self;
}

static uint32_t infoAddRef(trvITypeInfo *self)
{
    return (uint32_t)++typeInfoOf(self)->refs;
}

static uint32_t infoRelease(trvITypeInfo *self)
{
    return (uint32_t)--typeInfoOf(self)->refs;
}

/* Hands out one static record and fills it anew at each call, so there is nothing for
   ReleaseTypeAttr to free. A later call overwrites what an earlier caller was given. */
static trvHRESULT infoGetTypeAttr(trvITypeInfo *self, trvTYPEATTR **attributes)
{
    memset(&typeAttributes, 0, sizeof typeAttributes);
    typeAttributes.cFuncs = (uint16_t)typeInfoOf(self)->functions;
    typeAttributes.cVars = 2;
    *attributes = &typeAttributes;
    return trvS_OK;
}

static trvHRESULT infoGetFuncDesc(trvITypeInfo *self, uint32_t index, trvFUNCDESC **description)
{
    /* Fails past the declared count and for the one index chosen by the test. A failFunction of -1
       matches no index in the table. */
    TypeInfo *info = typeInfoOf(self);
    if ((int)index >= info->functions || (int)index == info->failFunction)
        return trvTYPE_E_ELEMENTNOTFOUND;
    *description = &functionTable[index];
    return trvS_OK;
}

/* Makes a BSTR of an ASCII text of at most 64 characters, the size of the local buffer. The length
   is passed along, so wide needs no terminator. By the COM rules the receiver of the names frees
   them. */
static trvBSTR bstrOf(const char *text)
{
    trvOLECHAR wide[64];
    uint32_t i, n = (uint32_t)strlen(text);
    for (i = 0; i < n; ++i)
        wide[i] = (trvOLECHAR)text[i];
    return trvAllocBSTR(wide, n);
}

/* Element 0 is the function's name and the parameter names follow, so the count is one more than
   the number of parameters: 3 for ReceiveFound, 2 for Count. */
static trvHRESULT infoGetNames(trvITypeInfo *self, trvMEMBERID id, trvBSTR *names, uint32_t maxNames,
                               uint32_t *count)
{
    (void)self;
    *count = 0;
    /* ReceiveFound fills three elements, so a smaller array is refused before anything is written
       to it. The count is already 0 at this point. */
    if (maxNames < 3)
        return trvE_INVALIDARG;
    if (id == 1 || id == 21) {
        names[0] = bstrOf(id == 1 ? "CheckForAbort" : "Spare");
        *count = 1;
    } else if (id == 6) {
        names[0] = bstrOf("ReceiveFound");
        names[1] = bstrOf("name");
        names[2] = bstrOf("score");
        *count = 3;
    } else if (id == 20) {
        names[0] = bstrOf("Count");
        names[1] = bstrOf("value");
        *count = 2;
    } else {
        return trvTYPE_E_ELEMENTNOTFOUND;
    }
    return trvS_OK;
}

static void infoReleaseTypeAttr(trvITypeInfo *self, trvTYPEATTR *attributes)
{
    (void)self;
    (void)attributes;
}

static void infoReleaseFuncDesc(trvITypeInfo *self, trvFUNCDESC *description)
{
    (void)self;
    (void)description;
}

static trvHRESULT infoQueryInterface(trvITypeInfo *self, trvREFIID iid, void **object)
{
    (void)iid;
    *object = self;
    infoAddRef(self);
    return trvS_OK;
}

static trvITypeInfoVtbl typeInfoTable;

/* Fills the function table at the first call only, but resets the TypeInfo each time, so
   whatIsThis can use the same variable twice with other numbers. The reference count starts again
   at 1. */
static void setUpTypeInfo(TypeInfo *info, int functions, int failFunction)
{
    static int tableReady = 0;
    if (!tableReady) {
        /* Slots the report never calls stay null. */
        memset(&typeInfoTable, 0, sizeof typeInfoTable);
        typeInfoTable.QueryInterface = infoQueryInterface;
        typeInfoTable.AddRef = infoAddRef;
        typeInfoTable.Release = infoRelease;
        typeInfoTable.GetTypeAttr = infoGetTypeAttr;
        typeInfoTable.GetFuncDesc = infoGetFuncDesc;
        typeInfoTable.GetNames = infoGetNames;
        typeInfoTable.ReleaseTypeAttr = infoReleaseTypeAttr;
        typeInfoTable.ReleaseFuncDesc = infoReleaseFuncDesc;
        tableReady = 1;
        setUpFunctions();
    }
    info->iface.lpVtbl = &typeInfoTable;
    info->refs = 1;
    info->functions = functions;
    info->failFunction = failFunction;
}

/* ---------------------------------------------------------- helpers --- */

static char root[] = "/tmp/trvautoXXXXXX";
/* main fills these in. The docs and ix folders carry state from test to test: indexJobs puts the
   texts and the index there, removeListed takes Apache-2.0 out of the index, and the searches that
   follow count on both having been done. */
static char work[600], docs[600], ix[600], removeList[600], logName[600];

static void writeFile(const char *path, const char *text)
{
    FILE *file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file != NULL) {
        fputs(text, file);
        fclose(file);
    }
}

static void copyFile(const char *from, const char *to)
{
    char buffer[65536];
    size_t n;
    FILE *in = fopen(from, "rb");
    FILE *out = fopen(to, "wb");
    CHECK(in != NULL && out != NULL);
    if (in != NULL && out != NULL)
        while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
            fwrite(buffer, 1, n, out);
    if (in != NULL)
        fclose(in);
    if (out != NULL)
        fclose(out);
}

/* Gives -1 for a file that cannot be found, so a test for a size above 0 covers a missing file as
   well as an empty one. */
static long fileSize(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 ? (long)info.st_size : -1;
}

/* A page that cannot be read, and one that can only be read. */
static unsigned char *noAccessPage;
/* Points at three letters with no NUL before unreadable memory. Reading a fourth byte ends the
   program with a fault, so the text can only be refused by checking the memory first. */
static const char *unterminated;
static unsigned char *readOnlyPage;
static long pageSize;

static void setUpPages(void)
{
    unsigned char *pair;
    pageSize = sysconf(_SC_PAGESIZE);
    /* "abc" at the very end of a page whose next page cannot be read. */
    pair = (unsigned char *)mmap(NULL, 2 * (size_t)pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                                 -1, 0);
    CHECK(pair != MAP_FAILED);
    /* Takes all access from the second page while the first stays writable, which lets the letters
       be put in place after this. */
    mprotect(pair + pageSize, (size_t)pageSize, PROT_NONE);
    memcpy(pair + pageSize - 3, "abc", 3);
    unterminated = (const char *)(pair + pageSize - 3);
    noAccessPage = (unsigned char *)mmap(NULL, (size_t)pageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    readOnlyPage = (unsigned char *)mmap(NULL, (size_t)pageSize, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    CHECK(noAccessPage != MAP_FAILED && readOnlyPage != MAP_FAILED);
    /* The zeros have to be written before the page is made read-only. Later tests look for a zero
       to see that nothing was stored there. */
    memset(readOnlyPage, 0, (size_t)pageSize);
    mprotect(readOnlyPage, (size_t)pageSize, PROT_READ);
}

/* Only the working folder and the status buffer are set. The rest is zero, which means no flags,
   and a MessageHandler of type VT_EMPTY, so no message object. */
static void initRecord(VbInitInfo *info, char *status, int32_t size)
{
    memset(info, 0, sizeof *info);
    info->WorkDir = work;
    info->StatusText = status;
    info->StatusTextSize = size;
}

/* A null handler leaves the VARIANT empty. The returned Result tells three cases apart: 0 for a
   start, -1 for a failure, and 7, the value set here, when trvvbInit did not write to the record. */
static int initEngine(trvVARIANT *handler, uint32_t flags, char *status, int32_t size)
{
    VbInitInfo info;
    initRecord(&info, status, size);
    info.InitFlags = flags;
    if (handler != NULL)
        info.MessageHandler = *handler;
    info.Result = 7;
    trvvbInit(&info);
    return info.Result;
}

/* Presets Result to 7 for the same purpose as initEngine does. The docs folder is entered as the
   one to add whatever the action is. */
static void indexRecord(VbIndexJob *job, uint32_t action)
{
    memset(job, 0, sizeof *job);
    job->IndexName = "Licences";
    job->IndexPath = ix;
    job->Action = action;
    job->ToAddDir = docs;
    job->Result = 7;
}

/* The counts start at -7, a number no search can give, so a refused job can be told from a search
   that found nothing. */
static void searchRecord(VbSearchJob *job, const char *request)
{
    memset(job, 0, sizeof *job);
    job->Request = request;
    job->IndexesToSearch = ix;
    job->Result = 7;
    job->FileCount = -7;
    job->HitCount = -7;
}

/* Counts matches that do not overlap. The text looked for must not be empty, because the loop
   moves on by its length. */
static int countOf(const char *text, const char *what)
{
    int n = 0;
    const char *p = text;
    while ((p = strstr(p, what)) != NULL) {
        ++n;
        p += strlen(what);
    }
    return n;
}

/* --------------------------------------------------------------- tests --- */

static void versionAndEntries(void)
{
    VbVersion version = {0, 0, 0};
    trvvbVersion(&version);
    CHECK(version.major == 5 && version.minor == 0 && version.build == 5010);
    /* A null pointer and a page that can only be read must both be survived. The page holds zeros
       and the major version is 5, so a write would show. */
    trvvbVersion(NULL);
    trvvbVersion((VbVersion *)(void *)readOnlyPage);
    CHECK(readOnlyPage[0] == 0);
    CHECK(DllGetClassObject(NULL, NULL, NULL) == trvE_FAIL);
    /* The same code as its 32-bit pattern, which is how callers usually see it; as a signed number
       it is negative. */
    CHECK((uint32_t)DllGetClassObject(NULL, NULL, NULL) == 0x80004005u);
    CHECK(DllCanUnloadNow() == 0);
    CHECK(DllRegisterServer() == 0);
    CHECK(DllUnregisterServer() == 0);
    CHECK(DllRegisterCommand() == 0);
}

/* Without a message object: no instance, each init starts the engine and
 * each shutdown stops it. */
static void initWithoutObject(void)
{
    char status[64];
    trvVARIANT empty;
    memset(&empty, 0, sizeof empty);
    memset(status, 'x', sizeof status);
    /* An empty VARIANT and no VARIANT at all lead to the same record here, since initRecord clears
       the MessageHandler in both cases. */
    CHECK(initEngine(&empty, 0, status, sizeof status) == 0);
    CHECK_TEXT(status, "Initialized OK");
    trvvbShutDown();
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    trvvbShutDown();
    /* The status is cut to the buffer less one. */
    memset(status, 'x', sizeof status);
    /* A size of 5 leaves room for four characters and the NUL, hence "Init". The byte behind them
       must keep its x. */
    CHECK(initEngine(NULL, 0, status, 5) == 0);
    CHECK_TEXT(status, "Init");
    CHECK(status[5] == 'x');
    trvvbShutDown();
}

/* With a message object: the test messages reach it in the order info,
 * question, error; a second init only counts, and only the second
 * shutdown gives the object back. */
static void initWithObject(void)
{
    /* The answers the client gives to the test question, one per round. With 7 the log must hold
       "Answer = 7 7", the number in decimal and then in hexadecimal. */
    static const int32_t answers[2] = {0, 7};
    int round;
    for (round = 0; round < 2; ++round) {
        static Record record;
        char status[64];
        char expected[512];
        Client *client = newClient(&record, ALL_METHODS);
        trvVARIANT handler = variantOf(client);
        client->questionAnswer = answers[round];
        trvvbDebugLog(logName);
        /* The flags are written here as error, question, info, but the log below has info,
           question, error: the order is the engine's own and does not come from the expression. */
        CHECK(initEngine(&handler, VbTestError | VbTestQuestion | VbTestInfo, status, sizeof status) == 0);
        trvvbDebugLog(NULL);
        {
            /* The answer is logged. */
            static char text[1 << 17];
            char line[64];
            size_t n = 0;
            FILE *file = fopen(logName, "rb");
            if (file != NULL) {
                n = fread(text, 1, sizeof text - 1, file);
                fclose(file);
            }
            text[n] = '\0';
            sprintf(line, "Answer = %d %x\r\n", (int)answers[round], (unsigned)answers[round]);
            CHECK(strstr(text, line) != NULL);
            CHECK(strstr(text, "Sending test question...") != NULL);
            unlink(logName);
        }
        CHECK_TEXT(status, "Initialized OK");
        /* One reference is the client's and one the engine's, taken by the init and held until the
           shutdown. */
        CHECK(record.refs == 2);
        CHECK_TEXT(record.calls, "ReceiveInfoMessage(\"$I 0000 This is a test info message\")\n"
                                 "ReceiveQuestion(\"$Q 0000 This is a test question\")\n"
                                 "ReceiveErrorMessage(\"$E 0000 This is a test error message\")\n");
        /* One flag at a time sends only its message. */
        record.used = 0;
        record.calls[0] = '\0';
        trvvbShutDown();
        CHECK(record.refs == 1);
        CHECK(initEngine(&handler, VbTestQuestion, status, sizeof status) == 0);
        CHECK_TEXT(record.calls, "ReceiveQuestion(\"$Q 0000 This is a test question\")\n");
        /* Twice: the second only counts, the record is not touched. */
        memset(status, 'x', sizeof status);
        status[63] = '\0';
        /* Result still has its preset 7 and the status its x, so the second init wrote nothing.
           The comparison of the calls at the end shows that it sent no test error either. */
        CHECK(initEngine(&handler, VbTestError, status, sizeof status) == 7);
        CHECK(status[0] == 'x');
        CHECK(record.refs == 2);
        trvvbShutDown();
        CHECK(record.refs == 2);
        trvvbShutDown();
        CHECK(record.refs == 1);
        sprintf(expected, "ReceiveQuestion(\"$Q 0000 This is a test question\")\n");
        CHECK_TEXT(record.calls, expected);
        dropClient(client, &record);
    }
}

/* A failed start keeps no instance: the next init starts again. */
static void initFailure(void)
{
    static Record record;
    char status[128];
    VbInitInfo info;
    Client *client = newClient(&record, ALL_METHODS);
    trvVARIANT handler = variantOf(client);
    char blocked[700];
    sprintf(blocked, "%s/blocked", root);
    /* An ordinary file stands where the working folder should be, so the folder can be neither
       opened nor made. */
    writeFile(blocked, "a file, not a folder");
    initRecord(&info, status, sizeof status);
    info.WorkDir = blocked;
    info.MessageHandler = handler;
    trvvbInit(&info);
    CHECK(info.Result == -1);
    /* Compares the 34 characters of this text only, so whatever follows in the status is left
       open. */
    CHECK(strncmp(status, "Unable to access private directory", 34) == 0);
    CHECK(record.refs == 1);
    /* There is no instance to stop here, and the call must do no harm. If the failed init had been
       counted as one, the next init would only count and the references would stay at 1 instead of
       going to 2. */
    trvvbShutDown();
    CHECK(initEngine(&handler, 0, status, sizeof status) == 0);
    CHECK(record.refs == 2);
    trvvbShutDown();
    CHECK(record.refs == 1);
    dropClient(client, &record);
}

/* The calls of one index job over one real text, derived by hand from the
 * rules of the automation call-backs over the job's reports: the test
 * call of the callback (code 0, no progress record) gives ReceiveStep(0);
 * every report with a progress record gives ReceiveStep(step), preceded
 * for 3007 (a document starts) and 3009 (it is done) by ReceiveFileInfo
 * with the document and 0 or 100, and followed by ReceiveProgress with
 * the percentage when it is not 0; every report but 1003 is followed by
 * the abort query, CheckForAbort(). The reports of this job: 3001 (step
 * 1), 3003 (step 2), 3004 three times (step 3), 3007 and 3009 (step 4),
 * 4003 and 4004 (step 5, 69 % after reading 70 % of the bytes), 3012
 * (step 6, then step 5 at 99 %), 3002 and 1003 (step 8). */
static void indexJobs(const char *sourceDir)
{
    static Record record;
    static const char *const sequence =
        "ReceiveStep(0)\n"
        "ReceiveStep(1)\nCheckForAbort()\n"
        "ReceiveStep(2)\nCheckForAbort()\n"
        "ReceiveStep(3)\nCheckForAbort()\n"
        "ReceiveStep(3)\nCheckForAbort()\n"
        "ReceiveStep(3)\nCheckForAbort()\n"
        "ReceiveFileInfo(\"%s/BSD\",0)\nReceiveStep(4)\nCheckForAbort()\n"
        "ReceiveFileInfo(\"%s/BSD\",100)\nReceiveStep(4)\nCheckForAbort()\n"
        "ReceiveStep(5)\nReceiveProgress(69)\nCheckForAbort()\n"
        "ReceiveStep(5)\nReceiveProgress(69)\nCheckForAbort()\n"
        "ReceiveStep(6)\nReceiveProgress(69)\nCheckForAbort()\n"
        "ReceiveStep(5)\nReceiveProgress(99)\nCheckForAbort()\n"
        "ReceiveStep(8)\nReceiveProgress(99)\nCheckForAbort()\n"
        "ReceiveStep(8)\nReceiveProgress(99)\n";
    /* The first name is copied before the first job, the other three only before the second. That
       keeps the first job to a single document, so its sequence of calls can be written out in
       full. */
    static const char *const names[] = {"BSD", "MPL-2.0", "Apache-2.0", "GPL-2"};
    char path[700], target[700], expected[8192], status[64];
    VbIndexJob job;
    trvIndexJob plain;
    int16_t plainResult = 7;
    size_t i;
    Client *client = newClient(&record, ALL_METHODS);
    trvVARIANT callback = variantOf(client);
    sprintf(path, "%s/BSD", sourceDir);
    sprintf(target, "%s/BSD", docs);
    copyFile(path, target);
    {
        /* A fixed date for the properties text. */
        struct tm date;
        struct utimbuf times;
        memset(&date, 0, sizeof date);
        /* The fields of struct tm count from 1900 and from month 0, so 101, 1 and 3 make 3
           February 2001. With the time below this gives the "2/3/2001" and "4:05:06 AM" in
           expectedProperties. */
        date.tm_year = 101;
        date.tm_mon = 1;
        date.tm_mday = 3;
        date.tm_hour = 4;
        date.tm_min = 5;
        date.tm_sec = 6;
        /* Lets mktime find out whether summer time applies. A fixed value could move the time by
           an hour in some zones. */
        date.tm_isdst = -1;
        times.actime = times.modtime = mktime(&date);
        CHECK(utime(target, &times) == 0);
    }
    /* Started without a message object, so the calls recorded below come from the job's own
       callback. */
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);

    indexRecord(&job, VbActionCreate | VbActionAdd);
    CHECK(trvvbIndex(&job, &callback) == 0);
    CHECK(job.Result == 0);
    /* The sequence has two places for the folder, one in each ReceiveFileInfo line. */
    sprintf(expected, sequence, docs, docs);
    CHECK_TEXT(record.calls, expected);
    /* The job took references while it ran and has given them back by the time it returns. */
    CHECK(record.refs == 1);

    /* An include list without an exclude list still reaches the job: of
     * the three new texts only the two it names are indexed (a quoted
     * entry counts as one). */
    for (i = 1; i < 4; ++i) {
        sprintf(path, "%s/%s", sourceDir, names[i]);
        sprintf(target, "%s/%s", docs, names[i]);
        copyFile(path, target);
    }
    indexRecord(&job, VbActionAdd);
    job.ToAddIncludeFilters = "MPL* \"Apache-2.0\"";
    CHECK(trvvbIndex(&job, &callback) == 0);
    /* The log was not emptied after the first job. Its two calls for BSD are still there, and the
       two new texts add two each, one at 0 and one at 100. */
    CHECK(countOf(record.calls, "ReceiveFileInfo(") == 2 + 4);
    CHECK(strstr(record.calls, "/MPL-2.0\",100)") != NULL);
    CHECK(strstr(record.calls, "/Apache-2.0\",100)") != NULL);
    CHECK(strstr(record.calls, "/GPL-2\"") == NULL);

    /* Compress: the automation job answers as the C interface does. */
    memset(&plain, 0, sizeof plain);
    plain.structSize = sizeof plain;
    strcpy(plain.indexPath, ix);
    plain.action.compress = 1;
    /* The C interface compresses the same index first, and its result is what the automation job
       is then held against. */
    trvsDoIndexJob(&plain, &plainResult);
    indexRecord(&job, VbActionCompress);
    record.used = 0;
    record.calls[0] = '\0';
    CHECK(trvvbIndex(&job, &callback) == plainResult);
    CHECK(job.Result == plainResult);
    CHECK(plainResult == 0);
    {
        /* The compression reports step 7 with its percentage, which only
         * grows; the last report (1003) asks nothing. */
        const char *p = record.calls;
        /* Starting last at -1 lets a first percentage of 0 pass the check that the numbers do not
           fall. */
        int last = -1, progress = 0, steps = 0;
        CHECK(strncmp(p, "ReceiveStep(0)\nReceiveStep(1)\nCheckForAbort()\n", 44) == 0);
        while ((p = strstr(p, "ReceiveStep(7)\nReceiveProgress(")) != NULL) {
            p += strlen("ReceiveStep(7)\nReceiveProgress(");
            progress = atoi(p);
            CHECK(progress >= last && progress <= 100);
            last = progress;
            ++steps;
        }
        CHECK(steps > 10);
        /* The text compared is 16 characters long, so this looks at the end of the log only. The
           length is tested first to keep the pointer inside the buffer. */
        CHECK(record.used > 16 && strcmp(record.calls + record.used - 16, "CheckForAbort()\n") != 0);
    }

    /* The object can go before the shutdown because it was handed to jobs, not to trvvbInit, and
       no job is running. A message object is different: the engine holds it until trvvbShutDown. */
    dropClient(client, &record);
    trvvbShutDown();
}

/* Removing the documents a list names. */
static void removeListed(void)
{
    static Record record;
    char line[700], status[64];
    VbIndexJob job;
    /* Offers only two methods, so the other reports of the job find no name and must be skipped
       without harm. */
    Client *client = newClient(&record, OFFER(mReceiveFileInfo) | OFFER(mCheckForAbort));
    trvVARIANT callback = variantOf(client);
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    /* The list holds one full path per line, written the way the document was named when it was
       indexed. */
    sprintf(line, "%s/Apache-2.0\r\n", docs);
    writeFile(removeList, line);
    indexRecord(&job, VbActionRemove);
    job.ToRemoveListName = removeList;
    CHECK(trvvbIndex(&job, &callback) == 0);
    CHECK(job.Result == 0);
    CHECK(record.callCount > 0);
    trvvbShutDown();
    dropClient(client, &record);
}

/* The properties of BSD as found by "regents", line by line. */
static void expectedProperties(char *out)
{
    /* These values belong to the sample BSD text, and the date to the stamp indexJobs gives the
       copy. Another sample text needs new numbers here and in searches. The score equals the hit
       count in this kind of search. */
    sprintf(out,
            "_filename = %s/BSD\r\n"
            "_displayName = \r\n"
            "_title = Copyright (c) The Regents of the University of California. All rights reserved.\r\n"
            "_score = 3\r\n"
            "_hitcount = 3\r\n"
            "_size = 1499\r\n"
            "_wordcount = 226\r\n"
            "_iindex = 0\r\n"
            "_date = 2/3/2001\r\n"
            "_genericDate = M02/D03/Y2001\r\n"
            "_time = 4:05:06 AM\r\n",
            docs);
}

/* Goes through the ways a search reports: while it runs, at the end from a table or a file, with
   natural scores, with a limit, and stopped by the client. The index must hold BSD and MPL-2.0, as
   indexJobs and removeListed leave it. A new client is made for each case, so each log starts
   empty. */
static void searches(void)
{
    static Record record;
    char status[64], expected[8192], properties[4096];
    VbSearchJob job;
    Client *client;
    trvVARIANT callback;
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);

    /* Only ReceiveFound: the first abort query finds no CheckForAbort and
     * answers -1, so the search stops before anything is found. */
    client = newClient(&record, OFFER(mReceiveFound));
    callback = variantOf(client);
    searchRecord(&job, "regents");
    trvvbSearch(&job, &callback);
    CHECK_TEXT(record.calls, "");
    CHECK(job.FileCount == 0);
    CHECK(job.Result == -1);
    dropClient(client, &record);

    /* Everything the search reports, in order: the test call of the
     * callback (code 0) calls nothing; 2001 and the abort query; 2003 the
     * index starts; 2004 BSD is found, with its hits (one positions text),
     * its name and score, its properties; 2002; 1003 calls nothing. */
    client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFound) | OFFER(mReceiveHits) |
                                    OFFER(mReceiveFoundWithDetail) | OFFER(mReceiveSearching));
    callback = variantOf(client);
    searchRecord(&job, "regents");
    trvvbSearch(&job, &callback);
    CHECK(job.Result == 0 && job.FileCount == 1 && job.HitCount == 3);
    expectedProperties(properties);
    /* Compared with real line ends. The logged line is checked further down against the same text
       with its line ends escaped. */
    CHECK_TEXT(record.detail, properties);
    /* The positions and the word count as a plain split of BSD into
     * letters and digits gives them: "Regents" is its words 4, 119 and 153
     * of 226. */
    sprintf(expected,
            "CheckForAbort()\n"
            "ReceiveSearching(\"Licences\")\nCheckForAbort()\n"
            "ReceiveHits(\"4 119 153 \")\n"
            "ReceiveFound(\"%s/BSD\",3)\n"
            "ReceiveFoundWithDetail(\"",
            docs);
    {
        /* Continues right behind the opening quote written above and escapes the properties in the
           way narrow does, so that the whole log can be compared as one string. */
        char *escaped = expected + strlen(expected);
        const char *p;
        for (p = properties; *p != '\0'; ++p) {
            if (*p == '\r' || *p == '\n') {
                *escaped++ = '\\';
                *escaped++ = *p == '\r' ? 'r' : 'n';
            } else {
                *escaped++ = *p;
            }
        }
        *escaped = '\0';
    }
    /* The first of these abort queries follows the found document, the second the end of the
       index. */
    strcat(expected, "\")\nCheckForAbort()\nCheckForAbort()\n");
    CHECK_TEXT(record.calls, expected);
    dropClient(client, &record);

    /* The results at the end from a results table: per document its hits,
     * then its name and hit count; "software" is in BSD (3 times) and in
     * MPL-2.0, not in the removed Apache-2.0 nor in GPL-2, never indexed. */
    client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFoundAtEnd) | OFFER(mReceiveHitsAtEnd));
    callback = variantOf(client);
    searchRecord(&job, "software");
    /* Asks for the results in memory. The second run leaves this flag out and takes them from the
       results file, and both must report the same two documents. */
    job.ListingFlags = trvListingToResultsBuffer;
    trvvbSearch(&job, &callback);
    CHECK(job.Result == 0 && job.FileCount == 2);
    CHECK(countOf(record.calls, "ReceiveHitsAtEnd(") == 2);
    CHECK(countOf(record.calls, "ReceiveFoundAtEnd(") == 2);
    sprintf(expected, "ReceiveFoundAtEnd(\"%s/BSD\",3)\n", docs);
    CHECK(strstr(record.calls, expected) != NULL);
    CHECK(strstr(record.calls, "Apache") == NULL && strstr(record.calls, "GPL") == NULL);
    {
        /* Each name follows its own hits. */
        const char *first = strstr(record.calls, "ReceiveHitsAtEnd(");
        const char *found = strstr(record.calls, "ReceiveFoundAtEnd(");
        /* Looks at the first call of each kind only, which is enough to show that the hits lead. */
        CHECK(first != NULL && found != NULL && first < found);
    }
    /* The same from the results file. */
    record.used = 0;
    record.calls[0] = '\0';
    dropClient(client, &record);
    client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFoundAtEnd) | OFFER(mReceiveHitsAtEnd));
    callback = variantOf(client);
    searchRecord(&job, "software");
    trvvbSearch(&job, &callback);
    CHECK(job.Result == 0 && job.FileCount == 2);
    CHECK(countOf(record.calls, "ReceiveFoundAtEnd(") == 2);
    CHECK(strstr(record.calls, expected) != NULL);
    dropClient(client, &record);

    /* A natural-language search reports scores as percentages of the
     * best: the best one is 100. */
    client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFoundAtEnd));
    callback = variantOf(client);
    searchRecord(&job, "regents");
    job.ListingFlags = trvListingToResultsBuffer;
    job.SearchFlags = trvSearchNatural;
    trvvbSearch(&job, &callback);
    /* In the plain search above the same document had a score of 3; as the best of a
       natural-language search it has 100. */
    sprintf(expected, "ReceiveFoundAtEnd(\"%s/BSD\",100)\n", docs);
    CHECK(strstr(record.calls, expected) != NULL);
    dropClient(client, &record);

    /* A limit of 1 gives 2: both documents come back. */
    client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFoundAtEnd));
    callback = variantOf(client);
    searchRecord(&job, "software");
    job.ListingFlags = trvListingToResultsBuffer;
    job.MaxFilesToRetrieve = 1;
    trvvbSearch(&job, &callback);
    CHECK(countOf(record.calls, "ReceiveFoundAtEnd(") == 2);
    dropClient(client, &record);

    /* CheckForAbort answering -1 stops the search; any other answer,
     * and a Boolean true (not -1), does not. */
    {
        /* Each row is an answer, whether it goes back as a Boolean, and the number of files
           expected. Only the first row, a Long of -1, ends with 0 files. The last one sends 1 as a
           Boolean true, and the search still finds both. */
        static const struct { int32_t answer; int boolean; int32_t files; } answers[] = {
            {-1, 0, 0}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}};
        size_t i;
        for (i = 0; i < sizeof answers / sizeof answers[0]; ++i) {
            client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFound));
            client->abortAnswer = answers[i].answer;
            client->booleanResults = answers[i].boolean;
            callback = variantOf(client);
            searchRecord(&job, "software");
            trvvbSearch(&job, &callback);
            CHECK(job.FileCount == answers[i].files);
            CHECK(countOf(record.calls, "ReceiveFound(") == answers[i].files);
            dropClient(client, &record);
        }
    }
    trvvbShutDown();
}

/* Invoke failing with each error code: a failed CheckForAbort answers 0,
 * so the search goes on and finds everything. */
static void failingCalls(void)
{
    /* Each of these has its top bit set, so as an HRESULT it is a failure. The engine may tell
       them apart inside, but the outcome checked is the same for each one. */
    static const uint32_t codes[] = {
        0x8007000Eu, 0x80030008u, 0x80070057u, 0x80028CA2u, 0x80028018u, 0x80028019u, 0x80028029u,
        0x8002802Au, 0x8002802Bu, 0x80020006u, 0x8002000Cu, 0x80020005u, 0x80020003u, 0x8002000Eu,
        0x80020008u, 0x80020009u, 0x80020007u, 0x80020004u, 0x80020001u, 0x8002000Fu,
        0x80004005u, 0x80010057u, 0xFFFFFFFFu};
    static Record record;
    char status[64];
    size_t i;
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        VbSearchJob job;
        Client *client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFound));
        trvVARIANT callback = variantOf(client);
        client->invokeFailure = (trvHRESULT)codes[i];
        searchRecord(&job, "software");
        trvvbSearch(&job, &callback);
        /* A failing CheckForAbort lets the search run to its end. That differs from a client that
           does not offer the method at all: in searches that case counts as -1 and stops the
           search. */
        CHECK(job.FileCount == 2);
        /* The calls are counted although they failed, because clientInvoke writes them down before
           it returns the error. */
        CHECK(countOf(record.calls, "ReceiveFound(") == 2);
        dropClient(client, &record);
    }
    trvvbShutDown();
}

/* The client drops its own reference during a call: the engine's keeps
 * the object until the job ends, and nothing is called after the last. */
static void releaseDuringCall(void)
{
    static Record record;
    char status[64];
    VbSearchJob job;
    Client *client = newClient(&record, OFFER(mCheckForAbort) | OFFER(mReceiveFound));
    trvVARIANT callback = variantOf(client);
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    /* The first call of the search drops the reference from newClient. From then on only the
       engine's reference keeps the client alive. */
    client->releaseInNextCall = 1;
    searchRecord(&job, "software");
    trvvbSearch(&job, &callback);
    CHECK(job.FileCount == 2);
    /* dropClient is not used here: the client is already free, and releasing it once more would
       touch freed memory. The record can still be read because it is a separate object. */
    CHECK(record.freed && record.refs == 0 && record.callsAfterFree == 0);
    trvvbShutDown();
}

static void conversion(void)
{
    static Record record;
    char status[64], input[700], padded[800], output[700];
    VbConvertJob job;
    trvFileConvertJob plain;
    int16_t plainResult = 7;
    static const int32_t hits[3] = {3, 17, 42};
    Client *client = newClient(&record, ALL_METHODS);
    trvVARIANT handler = variantOf(client);
    CHECK(initEngine(&handler, 0, status, sizeof status) == 0);
    sprintf(input, "%s/BSD", docs);
    /* The blanks in front and the tab behind are not part of the file name. The conversion
       succeeds only if they are taken off before the file is opened. */
    sprintf(padded, "  %s \t", input);
    sprintf(output, "%s/BSD.html", root);
    memset(&plain, 0, sizeof plain);
    plain.structSize = sizeof plain;
    plain.inputFile = input;
    plain.outputFile = output;
    plain.outputFormat = trvFormatHTML;
    plain.hitCount = 3;
    plain.hits = hits;
    trvsConvertFile(&plain, &plainResult);
    /* Removes the output of the C call, so that a file found later can only come from
       trvvbConvertFile. */
    unlink(output);
    memset(&job, 0, sizeof job);
    job.InputFile = padded;
    job.OutputFile = output;
    job.OutputFormat = trvFormatHTML;
    /* The same three numbers as in hits, but with brackets and a comma between them, so the text
       has to be split at more than one kind of character. */
    job.Hits = "[3,17](42)";
    job.Result = 7;
    job.BeforeHit = "<b>";
    job.AfterHit = "</b>";
    trvvbConvertFile(&job);
    /* As the C interface answers the same job. */
    CHECK(job.Result == plainResult);
    CHECK(job.Result == 0 && fileSize(output) > 0);
    {
        /* The hit text's numbers are the words marked: BSD's words 3, 17
         * and 42 are "The", "source" and "above". */
        static char html[16384];
        size_t n = 0;
        FILE *file = fopen(output, "rb");
        if (file != NULL) {
            n = fread(html, 1, sizeof html - 1, file);
            fclose(file);
        }
        html[n] = '\0';
        CHECK(strstr(html, "(c) <b>The</b> Regents") != NULL);
        CHECK(strstr(html, "use in <b>source</b> and") != NULL);
        CHECK(strstr(html, "retain the <b>above</b> copyright") != NULL);
        /* Three marks in all: besides the three words looked for above, no other word is marked. */
        CHECK(countOf(html, "<b>") == 3);
    }
    /* A text that is no file: refused as the C interface refuses it. */
    job.InputFile = "   ";
    job.Result = 7;
    trvvbConvertFile(&job);
    CHECK(job.Result == -1);
    trvvbShutDown();
    dropClient(client, &record);
}

static void options(void)
{
    char status[64], alphabet[300], textChars[300];
    /* Starting at -1 shows whether trvvbGetOptions wrote a number, since the options set in this
       test are 0 or 1. */
    int32_t binaryFiles = -1, hyphens = -1, numbers = -1;
    trvOptions plain;
    int16_t result = 7;
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    trvvbSetOptions(1, 0, 1, "", "abc");
    /* Filled with x and without a NUL, so the comparisons below also show that the returned texts
       are terminated. */
    memset(alphabet, 'x', sizeof alphabet);
    memset(textChars, 'x', sizeof textChars);
    trvvbGetOptions(&binaryFiles, &hyphens, &numbers, alphabet, textChars);
    CHECK(binaryFiles == 1 && hyphens == 0 && numbers == 1);
    /* The texts as the C interface gives them. */
    memset(&plain, 0, sizeof plain);
    plain.structSize = sizeof plain;
    trvsGetOptions(&plain, &result);
    CHECK(result == 0);
    CHECK_TEXT(textChars, plain.binaryFilterTextChars);
    CHECK_TEXT(alphabet, plain.alphabetName);
    trvvbSetOptions(0, 1, 0, "", "xyz");
    /* A null text buffer is skipped, the numbers still come back. */
    memset(textChars, 0, sizeof textChars);
    trvvbGetOptions(&binaryFiles, &hyphens, &numbers, NULL, textChars);
    CHECK(binaryFiles == 0 && hyphens == 1 && numbers == 0);
    /* The structure was read before the second trvvbSetOptions. The text characters are therefore
       expected to be the same as before that call, whatever text was handed to it, while the three
       numbers have changed. */
    CHECK_TEXT(textChars, plain.binaryFilterTextChars);
    /* A buffer that cannot take the text is left alone. */
    trvvbGetOptions(NULL, NULL, NULL, (char *)readOnlyPage, (char *)readOnlyPage);
    /* The three null number pointers in the same call must be skipped as well. */
    CHECK(readOnlyPage[0] == 0);
    trvvbShutDown();
}

static void debugLog(void)
{
    static Record record;
    char status[64], plainName[700];
    FILE *file;
    static char text[1 << 16];
    size_t n = 0;
    VbIndexJob job;
    Client *client = newClient(&record, OFFER(mCheckForAbort));
    trvVARIANT callback = variantOf(client);
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    /* main names this file Time.log, and it is the name that turns on the elapsed time. The second
       half of the test uses plain.log to see the same entry without it. */
    trvvbDebugLog(logName);
    indexRecord(&job, VbActionAdd);
    CHECK(trvvbIndex(&job, &callback) == 0);
    trvvbDebugLog("");
    file = fopen(logName, "rb");
    CHECK(file != NULL);
    if (file != NULL) {
        n = fread(text, 1, sizeof text - 1, file);
        fclose(file);
    }
    text[n] = '\0';
    CHECK(strstr(text, "trvvbIndex...") != NULL);
    CHECK(strstr(text, "IndexPath: ") != NULL);
    /* "Time" in the name: the elapsed time before every entry. */
    CHECK(strstr(text, " -- StatusHandler = IDispatch Object with no type information") != NULL);
    sprintf(plainName, "%s/plain.log", root);
    trvvbDebugLog(plainName);
    indexRecord(&job, VbActionAdd);
    trvvbIndex(&job, &callback);
    trvvbDebugLog(NULL);
    n = 0;
    file = fopen(plainName, "rb");
    CHECK(file != NULL);
    if (file != NULL) {
        n = fread(text, 1, sizeof text - 1, file);
        fclose(file);
    }
    text[n] = '\0';
    /* The entry must follow a line end directly. In the first log " -- " stands in front of it,
       after the time. */
    CHECK(strstr(text, "\nStatusHandler = IDispatch Object with no type information") != NULL);
    CHECK(strstr(text, " -- StatusHandler") == NULL);
    trvvbShutDown();
    dropClient(client, &record);
}

static void whatIsThis(void)
{
    static Record record;
    char text[4096];
    trvVARIANT value;
    int32_t seven = 7;
    /* The structure has room for one bound only. The array described below has two dimensions, so
       the bytes of a second bound are added behind it. */
    unsigned char arrayBytes[sizeof(trvSAFEARRAY) + sizeof(trvSAFEARRAYBOUND)];
    trvSAFEARRAY *array = (trvSAFEARRAY *)(void *)arrayBytes;
    TypeInfo info;
    Client *client;
    uint32_t code;

    memset(&value, 0, sizeof value);
    value.vt = trvVT_I4;
    value.u.lVal = 42;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "Long42");
    /* A size of 4 leaves three characters and the NUL. */
    WhatIsThis(&value, text, 4);
    CHECK_TEXT(text, "Lon");
    /* With the by-reference bit the VARIANT holds a pointer, and the 7 is read through it. */
    value.vt = trvVT_I4 | trvVT_BYREF;
    value.u.plVal = &seven;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "By Ref Long7");
    memset(&value, 0, sizeof value);
    /* The number printed is not the one set: 0x9000 less the bit 0x1000 is 0x8000, which is 32768. */
    value.vt = 0x9000;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "Unknown(32768)");
    memset(arrayBytes, 0, sizeof arrayBytes);
    array->cDims = 2;
    array->cbElements = 4;
    array->fFeatures = trvFADF_AUTO | trvFADF_FIXEDSIZE;
    /* A bound is written as first index to last: 10 elements from 0 give 0-9, and 5 elements from
       1 give 1-5, since 1 + 5 - 1 is 5. */
    array->rgsabound[0].cElements = 10;
    array->rgsabound[0].lLbound = 0;
    ((trvSAFEARRAYBOUND *)(void *)(arrayBytes + offsetof(trvSAFEARRAY, rgsabound)))[1].cElements = 5;
    ((trvSAFEARRAYBOUND *)(void *)(arrayBytes + offsetof(trvSAFEARRAY, rgsabound)))[1].lLbound = 1;
    value.vt = trvVT_ARRAY | trvVT_I4;
    value.u.parray = array;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "Array [0-9][1-5] of Long each 4 bytes (Stack) (Fixed Size)");
    value.u.parray = NULL;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "Array  ???");
    {
        /* A text without its terminator and an array whose second bound
         * lie against an unreadable page: read up to the page, no further. */
        unsigned char *pair = (unsigned char *)mmap(NULL, 2 * (size_t)pageSize, PROT_READ | PROT_WRITE,
                                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        static const trvOLECHAR abc[3] = {'a', 'b', 'c'};
        CHECK(pair != MAP_FAILED);
        mprotect(pair + pageSize, (size_t)pageSize, PROT_NONE);
        /* The three characters take the last six bytes before the unreadable page, so there is no
           room for a terminator. */
        memcpy(pair + pageSize - sizeof abc, abc, sizeof abc);
        value.vt = trvVT_BSTR;
        value.u.bstrVal = (trvBSTR)(void *)(pair + pageSize - sizeof abc);
        WhatIsThis(&value, text, sizeof text);
        CHECK_TEXT(text, "Stringabc");
        /* Copies the header with its first bound only. The header still says two dimensions, so
           the second bound would lie in the unreadable page, and the report gives up on the array
           as a whole. */
        memcpy(pair + pageSize - offsetof(trvSAFEARRAY, rgsabound) - sizeof(trvSAFEARRAYBOUND), array,
               offsetof(trvSAFEARRAY, rgsabound) + sizeof(trvSAFEARRAYBOUND));
        value.vt = trvVT_ARRAY | trvVT_I4;
        value.u.parray =
            (trvSAFEARRAY *)(void *)(pair + pageSize - offsetof(trvSAFEARRAY, rgsabound) - sizeof(trvSAFEARRAYBOUND));
        WhatIsThis(&value, text, sizeof text);
        CHECK_TEXT(text, "Array  ???");
        munmap(pair, 2 * (size_t)pageSize);
    }
    value.vt = trvVT_DISPATCH;
    value.u.pdispVal = NULL;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "Null IDispatch interface pointer");

    client = newClient(&record, ALL_METHODS);
    value = variantOf(client);
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "IDispatch Object with no type information");
    setUpTypeInfo(&info, 3, -1);
    /* The client borrows the pointer and does not count it, so it is taken out again before info
       goes out of scope. */
    client->typeInfo = &info.iface;
    WhatIsThis(&value, text, sizeof text);
    CHECK_TEXT(text, "IDispatch Object \r\n Variables: 2\r\n Functions: 3\r\n"
                     "   Dispatch Function STDCALL Long CheckForAbort()\r\n"
                     "   Dispatch Function STDCALL Void ReceiveFound(in String name in Long score )\r\n"
                     "   Pure Virtual Property_Get CDECL HRESULT Count(Ptr to Long value )\r\n");
    /* The references the report took on the type information have been given back. */
    CHECK(info.refs == 1);
    /* A function whose description fails leaves no line; the count keeps
     * it. */
    setUpTypeInfo(&info, 4, 1);
    WhatIsThis(&value, text, sizeof text);
    CHECK(strstr(text, " Functions: 4\r\n") != NULL);
    CHECK(strstr(text, "ReceiveFound") == NULL);
    CHECK(strstr(text, "Dispatch Function STDCALL Long Spare()") != NULL);
    CHECK(info.refs == 1);
    client->typeInfo = NULL;
    CHECK(record.refs == 1);
    dropClient(client, &record);

    /* Every other type code: no crash, a text that is never empty, even
     * with a value that points nowhere. */
    for (code = 0; code < 0x10000; code += (code < 80 ? 1 : 0x0FFF)) {
        /* Codes 0 to 80 come one by one. After that the step is 0x0FFF, so 0x104F and 0x204E
           follow, and both the flag bits and the base type change each time. */
        if ((code & trvVT_TYPEMASK) == trvVT_DISPATCH || (code & trvVT_TYPEMASK) == trvVT_UNKNOWN)
            continue;
        memset(&value, 0, sizeof value);
        value.vt = (trvVARTYPE)code;
        value.u.byref = noAccessPage;
        text[0] = 'x';
        WhatIsThis(&value, text, sizeof text);
        /* The x put in beforehand shows whether anything was written. Code 15 is the one value
           allowed to give an empty text. */
        CHECK(text[0] != 'x' && (code == 15 || text[0] != '\0'));
    }
    /* Bad buffers and pointers. */
    memset(&value, 0, sizeof value);
    value.vt = trvVT_I4;
    WhatIsThis(NULL, text, sizeof text);
    CHECK_TEXT(text, "Not a Variant pointer");
    WhatIsThis((trvVARIANT *)(void *)noAccessPage, text, sizeof text);
    CHECK_TEXT(text, "Not a Variant pointer");
    text[0] = 'x';
    /* With no room, or a negative size, not even a terminator may be written. */
    WhatIsThis(&value, text, 0);
    WhatIsThis(&value, text, -5);
    CHECK(text[0] == 'x');
    WhatIsThis(&value, (char *)readOnlyPage, 16);
    WhatIsThis(&value, NULL, 16);
    CHECK(readOnlyPage[0] == 0);
}

/* A record between two canaries, to show nothing is written beside it. */
#define CANARY 0xA5
/* The union lets one pair of canaries serve the four kinds of record. Both canaries must have the
   same length, because guardsIntact runs over them with a single index. */
typedef struct Guarded {
    unsigned char before[32];
    union {
        VbInitInfo init;
        VbIndexJob index;
        VbSearchJob search;
        VbConvertJob convert;
    } record;
    unsigned char after[32];
} Guarded;

static void guard(Guarded *g)
{
    /* The order matters: the canary bytes go over the whole structure first, and then the record
       alone is set to zero. */
    memset(g, CANARY, sizeof *g);
    memset(&g->record, 0, sizeof g->record);
}

/* A text field of a packed record, which may lie off its natural
 * alignment. */
static void setText(void *record, size_t offset, const char *text)
{
    /* Copies the pointer, not the characters. The bytes at text itself are not looked at, so
       unreadable addresses can be stored this way too. */
    memcpy((unsigned char *)record + offset, &text, sizeof text);
}

static int guardsIntact(const Guarded *g)
{
    size_t i;
    for (i = 0; i < sizeof g->before; ++i)
        if (g->before[i] != CANARY || g->after[i] != CANARY)
            return 0;
    return 1;
}

/* `length` copies of `c` ending where an unreadable page begins: no NUL. */
static const char *textAtEdge(unsigned char *pair, char c, size_t length)
{
    /* Needs two mapped pages with the second one closed, and a length of no more than one page.
       With pages of 4096 bytes, 40 characters start at offset 4056. The text lives as long as the
       mapping. */
    memset(pair + pageSize - (long)length, c, length);
    return (const char *)(pair + pageSize - (long)length);
}

/* A text as long as its field allows is read, and logged, no further than
 * that, even where nothing readable follows it. */
static void longTextsLogged(void)
{
    char status[64];
    char plainName[700];
    static char text[1 << 16];
    char expected[600];
    size_t n = 0;
    FILE *file;
    VbInitInfo info;
    VbIndexJob index;
    VbSearchJob search;
    unsigned char *pairs[3];
    size_t i;
    /* One pair of pages per text, since a second text in the same pair would overwrite the end of
       the first. */
    for (i = 0; i < 3; ++i) {
        pairs[i] = (unsigned char *)mmap(NULL, 2 * (size_t)pageSize, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        CHECK(pairs[i] != MAP_FAILED);
        mprotect(pairs[i] + pageSize, (size_t)pageSize, PROT_NONE);
    }
    sprintf(plainName, "%s/long.log", root);
    trvvbDebugLog(plainName);
    initRecord(&info, status, sizeof status);
    /* Only survival is asked of this field: neither the result nor its log entry is checked. The
       index name and the request below are looked up in the log. */
    info.HomeDir = textAtEdge(pairs[0], 'h', 512);
    trvvbInit(&info);
    trvvbShutDown();
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    indexRecord(&index, VbActionAdd);
    index.IndexName = textAtEdge(pairs[1], 'n', 40);
    trvvbIndex(&index, NULL);
    searchRecord(&search, textAtEdge(pairs[2], 'r', 256));
    trvvbSearch(&search, NULL);
    trvvbShutDown();
    trvvbDebugLog(NULL);
    file = fopen(plainName, "rb");
    CHECK(file != NULL);
    if (file != NULL) {
        n = fread(text, 1, sizeof text - 1, file);
        fclose(file);
    }
    text[n] = '\0';
    strcpy(expected, "IndexName: ");
    /* The label is 11 characters long and 40 letters follow, so the line end goes to offset 51.
       For the request it is 9 and 256, so 265. The line end in the expected text shows that not
       one character more was logged. */
    memset(expected + 11, 'n', 40);
    strcpy(expected + 51, "\r\n");
    CHECK(strstr(text, expected) != NULL);
    strcpy(expected, "Request: ");
    memset(expected + 9, 'r', 256);
    strcpy(expected + 265, "\r\n");
    CHECK(strstr(text, expected) != NULL);
    for (i = 0; i < 3; ++i)
        munmap(pairs[i], 2 * (size_t)pageSize);
}

static void badArguments(void)
{
    static Record record;
    char status[64];
    Guarded g;
    size_t i;
    Client *client = newClient(&record, ALL_METHODS);
    trvVARIANT callback = variantOf(client);
    const char *badTexts[3];
    /* Three ways for a text to be bad: a page that cannot be read at all, three good characters
       running into such a page, and a small number that is no mapped address. */
    badTexts[0] = (const char *)noAccessPage;
    badTexts[1] = unterminated;
    badTexts[2] = (const char *)(uintptr_t)16;

    /* Records that cannot be used: nothing happens, nothing is written. */
    trvvbInit(NULL);
    trvvbInit((VbInitInfo *)(void *)noAccessPage);
    trvvbInit((VbInitInfo *)(void *)readOnlyPage);
    CHECK(trvvbIndex(NULL, &callback) == -1);
    CHECK(trvvbIndex((VbIndexJob *)(void *)noAccessPage, &callback) == -1);
    /* The read-only page can be read as a record of zeros, but the result could not be stored in
       it. The loop below goes over the whole page to show that no byte has changed. */
    CHECK(trvvbIndex((VbIndexJob *)(void *)readOnlyPage, &callback) == -1);
    trvvbSearch(NULL, &callback);
    trvvbSearch((VbSearchJob *)(void *)noAccessPage, &callback);
    trvvbSearch((VbSearchJob *)(void *)readOnlyPage, &callback);
    trvvbConvertFile(NULL);
    trvvbConvertFile((VbConvertJob *)(void *)noAccessPage);
    trvvbConvertFile((VbConvertJob *)(void *)readOnlyPage);
    for (i = 0; i < (size_t)pageSize; ++i)
        CHECK(readOnlyPage[i] == 0);
    /* A valid callback was passed each time, so a job that had started would have left calls in
       the record. */
    CHECK(record.callCount == 0);

    /* The status buffer: read-only refuses the record, size 0 writes
     * nothing and still starts the engine. */
    guard(&g);
    initRecord(&g.record.init, (char *)readOnlyPage, 16);
    g.record.init.WorkDir = work;
    g.record.init.Result = 7;
    trvvbInit(&g.record.init);
    /* The preset 7 shows that the record was refused before anything was written, although the
       record itself was writable. */
    CHECK(g.record.init.Result == 7 && readOnlyPage[0] == 0 && guardsIntact(&g));
    memset(status, 'x', sizeof status);
    initRecord(&g.record.init, status, 0);
    g.record.init.Result = 7;
    trvvbInit(&g.record.init);
    CHECK(g.record.init.Result == 0 && status[0] == 'x' && guardsIntact(&g));
    trvvbShutDown();
    initRecord(&g.record.init, status, -3);
    trvvbInit(&g.record.init);
    CHECK(g.record.init.Result == 0 && status[0] == 'x');
    trvvbShutDown();

    /* Each text field that cannot be read refuses its record. */
    for (i = 0; i < 3; ++i) {
        guard(&g);
        initRecord(&g.record.init, status, sizeof status);
        g.record.init.HomeDir = badTexts[i];
        g.record.init.Result = 7;
        trvvbInit(&g.record.init);
        CHECK(g.record.init.Result == 7 && guardsIntact(&g));
        /* The record is built again from the start, so that the bad working folder is the only
           fault in it. */
        initRecord(&g.record.init, status, sizeof status);
        g.record.init.WorkDir = badTexts[i];
        g.record.init.Result = 7;
        trvvbInit(&g.record.init);
        CHECK(g.record.init.Result == 7 && guardsIntact(&g));
    }
    /* The jobs below need a running engine. Without one, a result of -1 would not show that the
       bad text was the cause. */
    CHECK(initEngine(NULL, 0, status, sizeof status) == 0);
    for (i = 0; i < 3; ++i) {
        size_t field;
        for (field = 0; field < 9; ++field) {
            /* Working with offsets lets one loop put each bad text into each field, 27 index jobs
               in all. A text field added to the record has to be added here and in the loop bound. */
            static const size_t slots[9] = {
                offsetof(VbIndexJob, IndexName), offsetof(VbIndexJob, IndexPath),
                offsetof(VbIndexJob, ToAddDir), offsetof(VbIndexJob, ToAddDirListName),
                offsetof(VbIndexJob, ToAddIncludeFilters), offsetof(VbIndexJob, ToAddExcludeFilters),
                offsetof(VbIndexJob, ToRemoveListName), offsetof(VbIndexJob, ToAddFileListName),
                offsetof(VbIndexJob, FieldNames)};
            guard(&g);
            indexRecord(&g.record.index, VbActionAdd);
            setText(&g.record.index, slots[field], badTexts[i]);
            CHECK(trvvbIndex(&g.record.index, &callback) == -1);
            /* Unlike trvvbInit, which leaves its record alone, a refused job does store -1 in
               Result. */
            CHECK(g.record.index.Result == -1 && guardsIntact(&g));
        }
        for (field = 0; field < 7; ++field) {
            static const size_t slots[7] = {
                offsetof(VbSearchJob, Request), offsetof(VbSearchJob, DirToSearch),
                offsetof(VbSearchJob, DirListName), offsetof(VbSearchJob, IncludeFilters),
                offsetof(VbSearchJob, ExcludeFilters), offsetof(VbSearchJob, IndexesToSearch),
                offsetof(VbSearchJob, OutputListingName)};
            guard(&g);
            searchRecord(&g.record.search, "software");
            setText(&g.record.search, slots[field], badTexts[i]);
            trvvbSearch(&g.record.search, &callback);
            /* The file count still has its preset -7, so no search was begun. */
            CHECK(g.record.search.Result == -1 && g.record.search.FileCount == -7 && guardsIntact(&g));
        }
        for (field = 0; field < 7; ++field) {
            static const size_t slots[7] = {
                offsetof(VbConvertJob, InputFile), offsetof(VbConvertJob, OutputFile),
                offsetof(VbConvertJob, BeforeHit), offsetof(VbConvertJob, AfterHit),
                offsetof(VbConvertJob, Header), offsetof(VbConvertJob, Footer),
                offsetof(VbConvertJob, Hits)};
            guard(&g);
            g.record.convert.InputFile = docs;
            g.record.convert.Result = 7;
            setText(&g.record.convert, slots[field], badTexts[i]);
            trvvbConvertFile(&g.record.convert);
            CHECK(g.record.convert.Result == -1 && guardsIntact(&g));
        }
        /* These calls give nothing back. It is enough that the program survives them. */
        trvvbDebugLog(badTexts[i]);
        trvvbSetOptions(0, 0, 0, badTexts[i], NULL);
        trvvbSetOptions(0, 0, 0, NULL, badTexts[i]);
    }
    CHECK(record.callCount == 0);
    trvvbShutDown();
    /* Comes after the shutdown because it starts and stops the engine itself. */
    longTextsLogged();

    /* A VARIANT of every type but 9 is no message object and no callback:
     * the engine starts without one, the jobs run without calls. */
    {
        uint32_t code;
        for (code = 0; code < 0x10000; code += (code < 80 ? 1 : 0x0FFF)) {
            trvVARIANT value;
            VbSearchJob job;
            if ((code & trvVT_TYPEMASK) == trvVT_DISPATCH)
                continue;
            memset(&value, 0, sizeof value);
            value.vt = (trvVARTYPE)code;
            /* The pointer leads to a working client. If the type code were ignored, its calls
               would appear in the record and its reference count would move. */
            value.u.pdispVal = &client->iface;
            CHECK(initEngine(&value, VbTestQuestion, status, sizeof status) == 0);
            /* Of the codes visited, only 0, 16, 32, 48, 64 and 80 are divisible by 16, so six
               searches are run here. */
            if (code % 16 == 0) {
                searchRecord(&job, "regents");
                trvvbSearch(&job, &value);
                CHECK(job.FileCount == 1);
            }
            trvvbShutDown();
        }
        CHECK(record.callCount == 0);
        CHECK(record.refs == 1);
    }
    /* An object whose table holds no code is not called. */
    {
        static const trvIDispatchVtbl emptyTable = {0, 0, 0, 0, 0, 0, 0};
        trvIDispatch broken;
        trvVARIANT value;
        VbSearchJob job;
        /* The object and its table can be read, but the function pointers in it are null. Reading
           the memory with success is therefore not enough to show that the object can be called. */
        broken.lpVtbl = &emptyTable;
        memset(&value, 0, sizeof value);
        value.vt = trvVT_DISPATCH;
        value.u.pdispVal = &broken;
        CHECK(initEngine(&value, VbTestError, status, sizeof status) == 0);
        searchRecord(&job, "regents");
        trvvbSearch(&job, &value);
        CHECK(job.FileCount == 1);
        /* Here the object itself cannot be read, so not even the pointer to its table can be
           fetched. The search still runs and finds its document. */
        value.u.pdispVal = (trvIDispatch *)(void *)noAccessPage;
        trvvbSearch(&job, &value);
        CHECK(job.FileCount == 1);
        trvvbShutDown();
    }
    dropClient(client, &record);
}

/* Ten rounds of start, index, search and stop with one message object
 * and one job object: every reference comes back. */
static void rounds(void)
{
    /* The two objects are held for different times. The message object has two references from
       init to shutdown, while the job object is back at one as soon as each job returns. */
    static Record messages, jobs;
    Client *messageClient = newClient(&messages, ALL_METHODS);
    Client *jobClient = newClient(&jobs, ALL_METHODS);
    trvVARIANT handler = variantOf(messageClient);
    trvVARIANT callback = variantOf(jobClient);
    int round;
    for (round = 0; round < 10; ++round) {
        char status[64];
        VbIndexJob index;
        VbSearchJob search;
        CHECK(initEngine(&handler, VbTestInfo, status, sizeof status) == 0);
        CHECK(messages.refs == 2);
        indexRecord(&index, VbActionAdd);
        CHECK(trvvbIndex(&index, &callback) == 0);
        searchRecord(&search, "regents");
        /* Even rounds take the results from memory and odd rounds from the file, so both ways are
           repeated five times. */
        search.ListingFlags = round % 2 == 0 ? trvListingToResultsBuffer : 0;
        trvvbSearch(&search, &callback);
        CHECK(search.FileCount == 1);
        CHECK(jobs.refs == 1);
        trvvbShutDown();
        CHECK(messages.refs == 1);
    }
    /* One message per round: each shutdown really stopped the engine. An init that only counted
       would have sent none. */
    CHECK(countOf(messages.calls, "ReceiveInfoMessage(") == 10);
    dropClient(messageClient, &messages);
    dropClient(jobClient, &jobs);
}

int main(int argc, char **argv)
{
    /* The folder must hold BSD, MPL-2.0, Apache-2.0 and GPL-2, the texts indexJobs copies. Without
       an argument it is looked for in the current folder. */
    const char *sourceDir = argc > 1 ? argv[1] : "sample";
    /* mkdtemp writes the final name into root itself, which is why root is an array. The paths
       below can only be built after this. */
    if (mkdtemp(root) == NULL) {
        puts("no temporary folder");
        return 1;
    }
    sprintf(work, "%s/work", root);
    sprintf(docs, "%s/docs", root);
    sprintf(ix, "%s/ix", root);
    sprintf(removeList, "%s/remove.lst", root);
    sprintf(logName, "%s/Time.log", root);
    /* Of the folders named above only docs is made here. */
    mkdir(docs, 0700);
    /* Must come before the tests, the first of which already hands the read-only page to the
       engine. */
    setUpPages();

    /* The order is fixed by the index on disk: indexJobs creates it, removeListed changes it, and
       the tests after them expect exactly two documents for "software" and one for "regents". */
    versionAndEntries();
    initWithoutObject();
    initWithObject();
    initFailure();
    indexJobs(sourceDir);
    removeListed();
    searches();
    failingCalls();
    releaseDuringCall();
    conversion();
    options();
    debugLog();
    whatIsThis();
    badArguments();
    rounds();

    {
        char command[700];
        /* Runs whether or not checks failed, so the logs and the index are gone afterwards; what
           remains is the printed output. */
        sprintf(command, "rm -rf '%s'", root);
        if (system(command) != 0)
            puts("the temporary folder stays");
    }
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    puts("a C automation client drives the automation exports");
    return 0;
}
