/* The automation header compiles as strict C, and the C compiler lays the
 * automation types and the caller records out as the engine (C++) does:
 * the expected values are the ones the header pins with static_assert. */
#include "trvauto.h"

#include <stdio.h>

/* Prints each size, offset and text length beside its name, compares it with a fixed expected
   number, and turns a difference into a non-zero exit status. main first calls checkDeclarations,
   whose work is done at compile time, then checkTexts, and then walks the table of TRV_SIZE and
   TRV_FIELD rows. The comparisons go through check, which adds to failures and carries on, so one
   run lists the differences together. Nothing resets failures, and main reads it only after the
   last row. */
static int failures = 0;

static void check(const char *what, size_t actual, size_t expected)
{
    /* size_t need not be unsigned long, so the cast makes the argument fit %lu. The values here
       are small enough to survive it. */
    printf("%-52s %5lu\n", what, (unsigned long)actual);
    if (actual != expected) {
        printf("  MISMATCH: expected %lu\n", (unsigned long)expected);
        ++failures;
    }
}

/* The semicolon belongs to the macro, so the rows in main are written without one. A type that the
   header does not declare stops the build instead of failing a row. */
#define TRV_SIZE(type, size) check("sizeof(" #type ")", sizeof(type), size);
/* The field may be a nested path: paramdesc.wParamFlags in trvELEMDESC is 16 for paramdesc plus 8
   inside it, 24 in all. */
#define TRV_FIELD(type, field, offset) \
    check("offsetof(" #type ", " #field ")", offsetof(type, field), offset);

/* The exports as C sees them: type-checked, never evaluated. */
static void checkDeclarations(void)
{
    void (*init)(VbInitInfo *) = 0;
    void (*plain)(void) = 0;
    void (*version)(VbVersion *) = 0;
    void (*log)(const char *) = 0;
    int32_t (*index)(VbIndexJob *, trvVARIANT *) = 0;
    void (*search)(VbSearchJob *, trvVARIANT *) = 0;
    void (*setOptions)(int32_t, int32_t, int32_t, const char *, const char *) = 0;
    void (*getOptions)(int32_t *, int32_t *, int32_t *, char *, char *) = 0;
    void (*convert)(VbConvertJob *) = 0;
    void (*what)(trvVARIANT *, char *, int32_t) = 0;
    trvHRESULT (*classObject)(trvREFIID, trvREFIID, void **) = 0;
    trvHRESULT (*entry)(void) = 0;
    /* An export whose signature differs from its pointer's draws a compiler diagnostic here. The
       four functions assigned to entry must therefore all match trvHRESULT (void). The sum in n
       has no meaning of its own; it gives the expressions a place to stand. */
    size_t n = sizeof(init = trvvbInit) + sizeof(plain = trvvbShutDown) +
               sizeof(version = trvvbVersion) + sizeof(log = trvvbDebugLog) +
               sizeof(index = trvvbIndex) + sizeof(search = trvvbSearch) +
               sizeof(setOptions = trvvbSetOptions) + sizeof(getOptions = trvvbGetOptions) +
               sizeof(convert = trvvbConvertFile) + sizeof(what = WhatIsThis) +
               sizeof(classObject = DllGetClassObject) + sizeof(entry = DllCanUnloadNow) +
               sizeof(entry = DllRegisterServer) + sizeof(entry = DllUnregisterServer) +
               sizeof(entry = DllRegisterCommand);
    (void)n; (void)init; (void)plain; (void)version; (void)log; (void)index; (void)search;
    (void)setOptions; (void)getOptions; (void)convert; (void)what; (void)classObject; (void)entry;
}

/* A text made and measured by the header's own functions. */
static void checkTexts(void)
{
    /* Three units and no terminator, so the zero expected at text[3] has to come from
       trvAllocBSTR. */
    static const trvOLECHAR abc[3] = {'a', 'b', 'c'};
    trvBSTR text = trvAllocBSTR(abc, 3);
    check("trvBSTRLength(\"abc\")", trvBSTRLength(text), 3);
    /* A null text yields 1, which is reported as a mismatch without reading through the pointer.
       The read has to stay ahead of trvFreeBSTR. */
    check("terminating unit", text != NULL ? text[3] : 1, 0);
    trvFreeBSTR(text);
    check("trvBSTRLength(null)", trvBSTRLength(NULL), 0);
}

int main(void)
{
    checkDeclarations();
    checkTexts();
    /* The numbers assume 8-byte pointers. The automation types keep natural alignment: in
       trvFUNCDESC, elemdescFunc at 48 plus 32 bytes puts wFuncFlags at 80, and the size is rounded
       up to 88. A vtable offset is the slot number times 8, so Invoke, slot 6, is at 48. The Vb
       records are packed tighter: StatusText in VbInitInfo starts at 20, and the size of 84 is no
       multiple of 8. */
    TRV_SIZE(trvVARIANT, 24)
    TRV_FIELD(trvVARIANT, u, 8)
    TRV_SIZE(trvSAFEARRAYBOUND, 8)
    TRV_SIZE(trvSAFEARRAY, 32)
    TRV_FIELD(trvSAFEARRAY, fFeatures, 2)
    TRV_FIELD(trvSAFEARRAY, cbElements, 4)
    TRV_FIELD(trvSAFEARRAY, cLocks, 8)
    TRV_FIELD(trvSAFEARRAY, pvData, 16)
    TRV_FIELD(trvSAFEARRAY, rgsabound, 24)
    TRV_SIZE(trvDISPPARAMS, 24)
    TRV_FIELD(trvDISPPARAMS, cArgs, 16)
    TRV_FIELD(trvDISPPARAMS, cNamedArgs, 20)
    TRV_SIZE(trvEXCEPINFO, 64)
    TRV_FIELD(trvEXCEPINFO, scode, 56)
    TRV_SIZE(trvTYPEDESC, 16)
    TRV_FIELD(trvTYPEDESC, vt, 8)
    TRV_SIZE(trvARRAYDESC, 32)
    TRV_FIELD(trvARRAYDESC, cDims, 16)
    TRV_FIELD(trvARRAYDESC, rgbounds, 20)
    TRV_SIZE(trvELEMDESC, 32)
    TRV_FIELD(trvELEMDESC, paramdesc, 16)
    TRV_FIELD(trvELEMDESC, paramdesc.wParamFlags, 24)
    TRV_SIZE(trvTYPEATTR, 96)
    TRV_FIELD(trvTYPEATTR, lpstrSchema, 32)
    TRV_FIELD(trvTYPEATTR, typekind, 44)
    TRV_FIELD(trvTYPEATTR, cFuncs, 48)
    TRV_FIELD(trvTYPEATTR, cVars, 50)
    TRV_FIELD(trvTYPEATTR, tdescAlias, 64)
    TRV_FIELD(trvTYPEATTR, idldescType, 80)
    TRV_SIZE(trvFUNCDESC, 88)
    TRV_FIELD(trvFUNCDESC, lprgscode, 8)
    TRV_FIELD(trvFUNCDESC, lprgelemdescParam, 16)
    TRV_FIELD(trvFUNCDESC, funckind, 24)
    TRV_FIELD(trvFUNCDESC, invkind, 28)
    TRV_FIELD(trvFUNCDESC, callconv, 32)
    TRV_FIELD(trvFUNCDESC, cParams, 36)
    TRV_FIELD(trvFUNCDESC, elemdescFunc, 48)
    TRV_FIELD(trvFUNCDESC, wFuncFlags, 80)
    TRV_FIELD(trvIDispatchVtbl, GetTypeInfoCount, 24)
    TRV_FIELD(trvIDispatchVtbl, Invoke, 48)
    TRV_FIELD(trvITypeInfoVtbl, GetTypeAttr, 24)
    TRV_FIELD(trvITypeInfoVtbl, GetFuncDesc, 40)
    TRV_FIELD(trvITypeInfoVtbl, GetNames, 56)
    TRV_FIELD(trvITypeInfoVtbl, ReleaseTypeAttr, 152)
    TRV_FIELD(trvITypeInfoVtbl, ReleaseFuncDesc, 160)
    TRV_SIZE(trvITypeInfoVtbl, 176)
    TRV_SIZE(VbInitInfo, 84)
    TRV_FIELD(VbInitInfo, WorkDir, 8)
    TRV_FIELD(VbInitInfo, InitFlags, 16)
    TRV_FIELD(VbInitInfo, StatusText, 20)
    TRV_FIELD(VbInitInfo, StatusTextSize, 28)
    TRV_FIELD(VbInitInfo, MessageHandler, 32)
    TRV_FIELD(VbInitInfo, Result, 56)
    TRV_FIELD(VbInitInfo, HostValue, 60)
    TRV_SIZE(VbIndexJob, 100)
    TRV_FIELD(VbIndexJob, Action, 16)
    TRV_FIELD(VbIndexJob, Flags, 20)
    TRV_FIELD(VbIndexJob, ToAddDir, 24)
    TRV_FIELD(VbIndexJob, ToRemoveListName, 56)
    TRV_FIELD(VbIndexJob, Result, 64)
    TRV_FIELD(VbIndexJob, ToAddFileListName, 68)
    TRV_FIELD(VbIndexJob, FieldNames, 76)
    TRV_FIELD(VbIndexJob, reserved, 84)
    TRV_SIZE(VbSearchJob, 108)
    TRV_FIELD(VbSearchJob, OutputListingName, 48)
    TRV_FIELD(VbSearchJob, SearchFlags, 56)
    TRV_FIELD(VbSearchJob, ListingFlags, 64)
    TRV_FIELD(VbSearchJob, FileCount, 72)
    TRV_FIELD(VbSearchJob, Result, 80)
    TRV_FIELD(VbSearchJob, MaxFilesToRetrieve, 84)
    TRV_SIZE(VbConvertJob, 80)
    TRV_FIELD(VbConvertJob, OutputFormat, 16)
    TRV_FIELD(VbConvertJob, BeforeHit, 20)
    TRV_FIELD(VbConvertJob, Hits, 52)
    TRV_FIELD(VbConvertJob, Result, 60)
    TRV_SIZE(VbVersion, 8)

    if (failures != 0) {
        /* The count also includes failed checks from checkTexts, because they share the same
           counter. */
        printf("%d layout mismatches\n", failures);
        return 1;
    }
    puts("trvauto.h compiles as C and its layout matches");
    return 0;
}
