/*
 * Puts a client's variants and automation objects into words for the log and for the exported
 * WhatIsThis. describeVariant is the entry: it sends arrays to describeArray, simple values
 * through valueText, and objects to describeDispatch, which builds an ObjectInfo that asks the
 * object for its type information and lists its functions. Because the data belongs to the client,
 * pointers are probed before they are followed, and nesting, dimensions and text lengths are
 * bounded. The checks for callable objects and the extraction of an object from a variant also
 * serve the dispatcher.
 */
#include "api/automation/objectreport.h"

#include "api/automation/automationtext.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/win32country.h"
#include "objects/strings/dstring.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

// The position in the table is the type code itself: 9 gives "IDispatch" and 64 gives "FileTime".
// The entries named Type32 to Type63 hold the places between, so nothing may be inserted or
// dropped without shifting every later name.
constexpr const char *kTypeNames[73] = {
    "Void", "Null", "Integer", "Long", "Single", "Double", "Currency", "Date", "String",
    "IDispatch", "SCODE", "Boolean", "Variant", "IUnknown", "Unicode", "",
    "Byte", "char", "Unsigned Short", "Unsigned Long", "64-bit Integer",
    "64-bit Unsigned Integer", "Integer", "Unsigned Integer", "Void", "HRESULT", "Ptr",
    "SAFEARRAY", "CARRAY", "USERDEFINED", "String", "Unicode String",
    "Type32", "Type33", "Type34", "Type35", "Type36", "Type37", "Type38", "Type39",
    "Type40", "Type41", "Type42", "Type43", "Type44", "Type45", "Type46", "Type47",
    "Type48", "Type49", "Type50", "Type51", "Type52", "Type53", "Type54", "Type55",
    "Type56", "Type57", "Type58", "Type59", "Type60", "Type61", "Type62", "Type63",
    "FileTime", "BLOB", "Stream", "Storage", "Streamed Object", "Stored Object",
    "Blob Object", "CF", "CLSID",
};
// The last valid index of the table above; both must change together.
constexpr uint32_t kLastType = 72;

// Nested type descriptions are the client's data: their depth is bounded.
constexpr int kMaxTypeDepth = 8;
// An array descriptor of more dimensions is taken as damaged.
constexpr uint16_t kMaxDimensions = 64;
constexpr std::size_t kValueTextLimit = 255;
constexpr std::size_t kDispatchTextLimit = 8191;

template <typename T> bool readable(const T *pointer)
{
    // Null is refused first, then all the bytes of T are probed, so the caller may read any member
    // afterwards.
    return pointer != nullptr && !isBadReadPtr(pointer, static_cast<int32_t>(sizeof(T)));
}

bool isCode(const void *slot)
{
    return slot != nullptr && !isBadCodePtr(slot);
}

std::string floatText(double value, int digits)
{
    char text[64];
    // Digits are significant digits, not decimals, and large values switch to an exponent:
    // 1234567890 with 7 digits gives "1.234568E+09".
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    return text;
}

// Currency: a scaled integer, up to four decimals without trailing zeros.
std::string currencyText(int64_t scaled)
{
    const bool negative = scaled < 0;
    // The sign is removed in unsigned arithmetic, because the smallest 64-bit value has no
    // positive counterpart and negating it as signed would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    char text[48];
    int length = std::snprintf(text, sizeof text, "%s%" PRIu64, negative ? "-" : "", magnitude / 10000);
    // The last four decimal digits are the fraction. For -12500 the whole part is "-1" and the
    // fraction 2500, which loses its zeros and gives "-1.25". The fraction is padded to four
    // digits first, so 5 becomes ".0005" and not ".5".
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04" PRIu64, fraction);
        int end = 4;
        while (end > 0 && digits[end - 1] == '0')
            --end;
        digits[end] = '\0';
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%s", digits);
    }
    return text;
}

// An automation date (days since 30 December 1899, the fraction the time
// of day) in the national formats: the date, the time, or both.
std::string dateText(double value)
{
    // The finite test is needed besides the range, since a NaN fails both comparisons and would go
    // on into the integer conversions. A refused value gives an empty text.
    if (!std::isfinite(value) || value < -657434.0 || value > 2958465.0)
        return std::string();
    // The day counts towards zero, the fraction is the time of that day
    // in either direction.
    const double days = std::trunc(value);
    // For -1.25 the day is -1 and the fraction 0.25, so it means six o'clock on 29 December 1899,
    // not a quarter of a day before it.
    const double fraction = std::fabs(value - days);
    int64_t seconds = static_cast<int64_t>(std::llround(fraction * 86400.0));
    int64_t day = static_cast<int64_t>(days);
    // Rounding can fill the day: 0.999999 gives 86400 seconds, which becomes midnight of the next
    // day. Without the carry the hour would read 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    // Civil date from a day count (days from 1970-01-01).
    int64_t z = day - 25569 + 719468;
    // The count is split into eras of 400 years, 146097 days each, with years that start in March
    // so that the leap day comes last. Subtracting 146096 first makes the division round down for
    // negative counts. Day 25569 gives z 719468, era 4, year 1969, day-of-year 306 and month index
    // 10, which is 1 January 1970 after the correction below.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t dayOfMonth = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the following calendar
    // year.
    if (month <= 2)
        ++year;
    char date[64] = "";
    char time[64] = "";
    const Win32Country &national = nationalFormats();
    // Day 0 with a time is shown as the time alone, so 0.5 has no date; exactly 0 still shows its
    // date, otherwise the text would be empty.
    if (day != 0 || seconds == 0)
        national.formatDate(date, sizeof date, static_cast<int>(month), static_cast<int>(dayOfMonth),
                            static_cast<int>(year));
    if (seconds != 0)
        national.formatTime(time, sizeof time, static_cast<int>(seconds / 3600),
                            static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    std::string text = date;
    // The blank is added only between two parts that are both there.
    if (*date != '\0' && *time != '\0')
        text += ' ';
    return text + time;
}

// The address of the value: the VARIANT's own slot, or what a
// by-reference VARIANT points to (null when that cannot be read for
// `size` bytes).
const void *valueAddress(const trvVARIANT &value, int32_t size)
{
    if ((value.vt & trvVT_BYREF) == 0)
        return &value.u;
    const void *target = value.u.byref;
    // Only the by-reference target is probed. The value's own slot lies in the variant, which the
    // caller has already read.
    if (target == nullptr || isBadReadPtr(target, size))
        return nullptr;
    return target;
}

template <typename T> bool readValue(const trvVARIANT &value, T &out)
{
    const void *address = valueAddress(value, static_cast<int32_t>(sizeof(T)));
    if (address == nullptr)
        return false;
    // The bytes are copied because a client's reference need not be aligned for T.
    std::memcpy(&out, address, sizeof out);
    return true;
}

// The standard conversion of the value to text, for the types that have
// one here; false when the value cannot be read.
bool valueText(const trvVARIANT &value, std::string &out)
{
    // The mask drops the by-reference flag, and readValue then follows the reference, so each case
    // handles the direct and the indirect form alike.
    switch (value.vt & trvVT_TYPEMASK) {
    case trvVT_I2: { int16_t v; if (!readValue(value, v)) return false; out = std::to_string(v); return true; }
    case trvVT_I4: { int32_t v; if (!readValue(value, v)) return false; out = std::to_string(v); return true; }
    case trvVT_ERROR: { int32_t v; if (!readValue(value, v)) return false; out = std::to_string(v); return true; }
    case trvVT_I1: { int8_t v; if (!readValue(value, v)) return false; out = std::to_string(v); return true; }
    case trvVT_R4: { float v; if (!readValue(value, v)) return false; out = floatText(v, 7); return true; }
    case trvVT_R8: { double v; if (!readValue(value, v)) return false; out = floatText(v, 15); return true; }
    case trvVT_CY: { int64_t v; if (!readValue(value, v)) return false; out = currencyText(v); return true; }
    case trvVT_DATE: { double v; if (!readValue(value, v)) return false; out = dateText(v); return true; }
    case trvVT_BSTR: {
        trvBSTR text;
        if (!readValue(value, text))
            return false;
        // Only the pointer was read so far; ansiFromBSTR probes the characters themselves and
        // stops at the limit.
        out = ansiFromBSTR(text, static_cast<int32_t>(kValueTextLimit));
        return true;
    }
    default:
        return false;
    }
}

void appendCut(std::string &out, const std::string &text, std::size_t limit)
{
    // The limit applies to the added text alone; what out already holds is not counted.
    out.append(text, 0, std::min(text.size(), limit));
}

void describeArray(const trvVARIANT &value, std::string &out)
{
    out += "Array ";
    const trvSAFEARRAY *array = nullptr;
    // A by-reference array has one more level: the variant points to the client's pointer, which
    // must be readable before the descriptor can be.
    if ((value.vt & trvVT_BYREF) != 0) {
        trvSAFEARRAY *const *slot = value.u.pparray;
        if (readable(slot))
            array = *slot;
    } else {
        array = value.u.parray;
    }
    const int32_t head = static_cast<int32_t>(offsetof(trvSAFEARRAY, rgsabound));
    // The fixed head is probed first, because cDims lies in it. Only then is cDims limited and
    // used to work out how many bytes the bounds take, and the whole descriptor is probed again
    // with that size.
    if (array == nullptr || isBadReadPtr(array, head) || array->cDims > kMaxDimensions ||
        isBadReadPtr(array, head + array->cDims * static_cast<int32_t>(sizeof(trvSAFEARRAYBOUND)))) {
        out += " ???";
        return;
    }
    for (uint16_t i = 0; i < array->cDims; ++i) {
        const trvSAFEARRAYBOUND &bound = array->rgsabound[i];
        // The last index is the lower bound plus the count minus 1: lower bound 1 with 3 elements
        // prints "[1-3]". The sum is 64-bit so that a large bound and count cannot overflow.
        const int64_t upper = static_cast<int64_t>(bound.lLbound) + bound.cElements - 1;
        out += "[" + std::to_string(bound.lLbound) + "-" + std::to_string(upper) + "]";
    }
    // The remainder keeps the low five bits, the element type, and drops the array and
    // by-reference flags: 0x2008 leaves 8, "String".
    out += " of " + typeName(value.vt % 32u) + " each " + std::to_string(array->cbElements) + " bytes";
    static const struct { uint16_t flag; const char *text; } kFeatures[] = {
        {trvFADF_AUTO, " (Stack)"},       {trvFADF_STATIC, " (Static)"},
        {trvFADF_EMBEDDED, " (Embedded)"}, {trvFADF_FIXEDSIZE, " (Fixed Size)"},
        {trvFADF_BSTR, " (of BSTR)"},     {trvFADF_UNKNOWN, " (of IUnknown)"},
        {trvFADF_DISPATCH, " (of IDispatch)"}, {trvFADF_VARIANT, " (of Variant)"},
    };
    for (const auto &feature : kFeatures)
        if ((array->fFeatures & feature.flag) != 0)
            out += feature.text;
}

std::string typeDescription(const trvTYPEDESC *type, int depth)
{
    if (!readable(type))
        return "???";
    std::string text = typeName(type->vt);
    // The nested descriptions are pointers within the client's data and could form a loop. At the
    // depth limit only the type's own name is given.
    if (depth >= kMaxTypeDepth)
        return text;
    if (type->vt == trvVT_PTR && type->u.lptdesc != nullptr) {
        text += " to ";
        // The pointed-to type is described one level deeper and cut to 127 characters, giving for
        // example "Ptr to Long". A null target leaves just "Ptr".
        appendCut(text, typeDescription(type->u.lptdesc, depth + 1), 127);
    } else if (type->vt == trvVT_CARRAY && readable(type->u.lpadesc)) {
        const trvARRAYDESC *array = type->u.lpadesc;
        // The number in brackets is the count of dimensions, not of elements.
        text += " of " + typeDescription(&array->tdescElem, depth + 1) + "[" +
                std::to_string(array->cDims) + "]";
    }
    return text;
}

std::string paramFlagsText(uint16_t flags)
{
    std::string text;
    if (flags & trvPARAMFLAG_FIN) text += "in ";
    if (flags & trvPARAMFLAG_FOUT) text += "out ";
    if (flags & trvPARAMFLAG_FLCID) text += "lcid ";
    if (flags & trvPARAMFLAG_FRETVAL) text += "retval";
    // The flags are added with a blank after each, so the trailing one is removed here: in and out
    // together give "in out".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string kindText(const trvFUNCDESC &function)
{
    static const char *const kFuncKinds[] = {"Virtual ", "Pure Virtual ", "Non-Virtual ", "Static ",
                                             "Dispatch "};
    static const char *const kCallConvs[] = {"CDECL", "PASCAL", "MACPASCAL", "STDCALL"};
    std::string text;
    // The kind is the client's number and is used as an index, so it is range-checked; an unknown
    // kind adds nothing.
    if (function.funckind >= 0 && function.funckind <= 4)
        text += kFuncKinds[function.funckind];
    switch (function.invkind) {
    case trvINVOKE_FUNC: text += "Function "; break;
    case trvINVOKE_PROPERTYGET: text += "Property_Get "; break;
    case trvINVOKE_PROPERTYPUT: text += "Property_Put "; break;
    case trvINVOKE_PROPERTYPUTREF: text += "Property_Put_Ref "; break;
    default: break;
    }
    // The calling conventions are numbered from 1 here, hence the index minus 1: 4 gives
    // "STDCALL".
    if (function.callconv >= 1 && function.callconv <= 4)
        text += kCallConvs[function.callconv - 1];
    return text;
}

bool isCallableTypeInfo(const trvITypeInfo *info)
{
    if (!readable(info) || !readable(info->lpVtbl))
        return false;
    // Covers the methods that this code calls through the table. A call to a further method needs
    // its slot added here first.
    const trvITypeInfoVtbl &table = *info->lpVtbl;
    return isCode(reinterpret_cast<const void *>(table.Release)) &&
           isCode(reinterpret_cast<const void *>(table.GetTypeAttr)) &&
           isCode(reinterpret_cast<const void *>(table.GetFuncDesc)) &&
           isCode(reinterpret_cast<const void *>(table.GetNames)) &&
           isCode(reinterpret_cast<const void *>(table.ReleaseTypeAttr)) &&
           isCode(reinterpret_cast<const void *>(table.ReleaseFuncDesc));
}

// The signature of a function whose description was read.
std::string signatureText(trvITypeInfo *info, const trvFUNCDESC &function)
{
    constexpr uint32_t kMaxNames = 10;
    trvBSTR names[kMaxNames] = {};
    uint32_t count = 0;
    const trvHRESULT result = info->lpVtbl->GetNames(info, function.memid, names, kMaxNames, &count);
    if (result < 0) {
        logOleFailure("ti->GetNames(pFuncDesc->memid, bstrNames, 10, &cNames)", result);
        return "???";
    }
    // The count comes from the object, and it limits both the reads and the frees of the names
    // array.
    if (count > kMaxNames)
        count = kMaxNames;
    std::string text = typeDescription(&function.elemdescFunc.tdesc, 0);
    text += " ";
    text += count > 0 ? ansiFromBSTR(names[0], 79) : std::string();
    text += "(";
    int32_t params = function.cParams > 0 ? function.cParams : 0;
    // The first name is the function's own, so count names cover at most count - 1 parameters.
    // With cParams 3 and 3 names only two parameters are listed, which keeps names[i + 1] within
    // the names received.
    if (count == 0 || params > static_cast<int32_t>(count) - 1)
        params = count > 0 ? static_cast<int32_t>(count) - 1 : 0;
    const trvELEMDESC *elements = function.lprgelemdescParam;
    // If the parameter descriptions cannot be read in full, the signature keeps its name and
    // return type and shows no parameters.
    if (params > 0 && (elements == nullptr ||
                       isBadReadPtr(elements, params * static_cast<int32_t>(sizeof(trvELEMDESC)))))
        params = 0;
    for (int32_t i = 0; i < params; ++i) {
        const uint16_t flags = elements[i].paramdesc.wParamFlags;
        if (flags < 10)
            text += paramFlagsText(flags) + " ";
        text += typeDescription(&elements[i].tdesc, 0) + " ";
        text += ansiFromBSTR(names[i + 1], 79) + " ";
    }
    text += ")";
    // The names were handed over by GetNames, so they are freed here, after the last of them has
    // gone into the text.
    for (uint32_t i = 0; i < count; ++i)
        trvFreeBSTR(names[i]);
    return text;
}

}  // namespace

std::string typeName(uint32_t code)
{
    // A plain code is looked up directly; only larger ones are examined for flags.
    if (code <= kLastType)
        return kTypeNames[code];
    static const struct { uint32_t flag; const char *prefix; } kFlags[] = {
        {trvVT_VECTOR, "Vector of "}, {trvVT_ARRAY, "Array of "},
        {trvVT_BYREF, "By Ref "},     {trvVT_RESERVED, "Reserved "},
    };
    for (const auto &flag : kFlags) {
        if ((code & flag.flag) == 0)
            continue;
        // The first flag that matches decides, and just that flag is removed. 0x2008 gives "Array
        // of String", while 0x6008, with the by-reference flag as well, leaves 0x4008 and gives
        // "Unknown(16392)".
        const uint32_t base = code & ~flag.flag;
        if (base <= kLastType)
            return std::string(flag.prefix) + kTypeNames[base];
        return "Unknown(" + std::to_string(base) + ")";
    }
    return "Unknown(" + std::to_string(code) + ")";
}

bool isCallableDispatch(const trvIDispatch *object)
{
    // The object and its table are probed before any slot is read, and all seven slots must point
    // to code. Callers rely on this before their first call, including AddRef and Release.
    if (!readable(object) || !readable(object->lpVtbl))
        return false;
    const trvIDispatchVtbl &table = *object->lpVtbl;
    return isCode(reinterpret_cast<const void *>(table.QueryInterface)) &&
           isCode(reinterpret_cast<const void *>(table.AddRef)) &&
           isCode(reinterpret_cast<const void *>(table.Release)) &&
           isCode(reinterpret_cast<const void *>(table.GetTypeInfoCount)) &&
           isCode(reinterpret_cast<const void *>(table.GetTypeInfo)) &&
           isCode(reinterpret_cast<const void *>(table.GetIDsOfNames)) &&
           isCode(reinterpret_cast<const void *>(table.Invoke));
}

trvIDispatch *dispatchOfVariant(const trvVARIANT &value)
{
    // The mask would hide the array and vector flags, so they are tested separately; with them the
    // slot does not hold an object pointer. No reference is taken, so a caller that keeps the
    // pointer must add its own.
    if ((value.vt & trvVT_TYPEMASK) != trvVT_DISPATCH || (value.vt & (trvVT_ARRAY | trvVT_VECTOR)) != 0)
        return nullptr;
    trvIDispatch *object = nullptr;
    if (!readValue(value, object))
        return nullptr;
    return object;
}

void describeVariant(const trvVARIANT *value, std::string &out)
{
    if (!readable(value)) {
        out += "Not a Variant pointer";
        return;
    }
    // All further steps work on this copy, so the type that was tested is the type that is
    // described.
    const trvVARIANT copy = *value;
    // Arrays must be handled first: the mask below drops the array flag, and an array of Long
    // would be read as a single Long.
    if ((copy.vt & trvVT_ARRAY) != 0) {
        describeArray(copy, out);
        return;
    }
    switch (copy.vt & trvVT_TYPEMASK) {
    case trvVT_EMPTY:
    case trvVT_NULL:
    case trvVT_VARIANT:
        out += typeName(copy.vt);
        return;
    case trvVT_I2: case trvVT_I4: case trvVT_R4: case trvVT_R8: case trvVT_CY:
    case trvVT_DATE: case trvVT_BSTR: case trvVT_ERROR: case trvVT_I1: {
        out += typeName(copy.vt);
        std::string text;
        // When the value cannot be read, the type name stands alone.
        if (valueText(copy, text))
            appendCut(out, text, kValueTextLimit);
        return;
    }
    case trvVT_DISPATCH: {
        std::string text;
        // A null pointer is passed on as it is, and describeDispatch has its own words for it.
        describeDispatch(text, dispatchOfVariant(copy));
        appendCut(out, text, kDispatchTextLimit);
        return;
    }
    case trvVT_UNKNOWN:
        out += "IUnknown Object ";
        return;
    default:
        out += typeName(copy.vt);
        return;
    }
}

void describeDispatch(std::string &out, trvIDispatch *object)
{
    if (object == nullptr) {
        out += "Null IDispatch interface pointer";
        return;
    }
    // The constructor calls into the client's object at this point, so describing an object is
    // more than reading memory.
    ObjectInfo info(object);
    out += "IDispatch Object ";
    if (!info.ok) {
        out += "with no type information";
        return;
    }
    out += "\r\n Variables: " + std::to_string(info.variableCount);
    out += "\r\n Functions: " + std::to_string(info.functionCount) + "\r\n";
    for (int32_t i = 0; i < info.functions.count(); ++i) {
        const char *entry = info.functions.getString(i);
        // Functions whose description could not be read have an empty entry and are left out of
        // the text, though the count above includes them.
        if (!isBlank(entry))
            out += std::string("   ") + entry + "\r\n";
    }
}

ObjectInfo::ObjectInfo(trvIDispatch *object) : functions(8192)
{
    logText("ObjectInfo::ObjectInfo...");
    // ok is set only near the end, so each early return leaves the object described as having no
    // type information.
    if (!isCallableDispatch(object))
        return;
    uint32_t typeInfoCount = 0;
    trvHRESULT result = object->lpVtbl->GetTypeInfoCount(object, &typeInfoCount);
    if (result < 0) {
        logOleFailure("idisp.GetTypeInfoCount(&ctinfo)", result);
        return;
    }
    // Having no type information is a valid answer from an object, so it is not logged as a
    // failure.
    if (typeInfoCount == 0)
        return;
    trvITypeInfo *info = nullptr;
    result = object->lpVtbl->GetTypeInfo(object, 0, trvLOCALE_SYSTEM_DEFAULT, &info);
    if (result < 0 || info == nullptr) {
        logOleFailure("idisp.GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, &iti)", result);
        return;
    }
    if (!isCallableTypeInfo(info))
        return;
    trvTYPEATTR *attributes = nullptr;
    result = info->lpVtbl->GetTypeAttr(info, &attributes);
    if (result < 0 || !readable(attributes)) {
        logOleFailure("iti->GetTypeAttr(&pTypeAttr)", result);
        info->lpVtbl->Release(info);
        return;
    }
    // The counts are copied out before ReleaseTypeAttr, after which the attributes may no longer
    // be read.
    functionCount = attributes->cFuncs;
    variableCount = attributes->cVars;
    logText("Got type attr");
    info->lpVtbl->ReleaseTypeAttr(info, attributes);
    readFunctions(info);
    // Functions that could not be read do not change this; ok means the type information itself
    // was obtained.
    ok = true;
    // GetTypeInfo gave a reference with the pointer, and it is dropped only after readFunctions
    // has finished with it.
    info->lpVtbl->Release(info);
}

void ObjectInfo::readFunctions(trvITypeInfo *info)
{
    for (int32_t i = 0; i < functionCount; ++i) {
        trvFUNCDESC *function = nullptr;
        const trvHRESULT result = info->lpVtbl->GetFuncDesc(info, static_cast<uint32_t>(i), &function);
        if (result < 0 || !readable(function)) {
            logOleFailure("ti->GetFuncDesc(func, &pFuncDesc )", result);
            // The empty entry keeps one entry for each function index, so the positions in the
            // list match the object's own numbering.
            functions.append("");
            continue;
        }
        // The whole text is built before ReleaseFuncDesc, because both parts read the description.
        const std::string entry = kindText(*function) + " " + signatureText(info, *function);
        info->lpVtbl->ReleaseFuncDesc(info, function);
        functions.append(entry.c_str());
    }
}

extern "C" TRV_EXPORT void WhatIsThis(trvVARIANT *value, char *buffer, int32_t size)
{
    // Exceptions must not cross the C interface to the client, so they end here. One thrown while
    // the text is being built leaves the buffer as it was.
    try {
        if (size < 1 || buffer == nullptr || isBadWritePtr(buffer, size))
            return;
        std::string text;
        describeVariant(value, text);
        // One byte is kept for the terminator: size 10 takes up to 9 characters, and size 1 gives
        // an empty text.
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    } catch (...) {
    }
}
