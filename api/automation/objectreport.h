// The object description report: a text for a VARIANT or an object that an
// automation client hands the engine, whose shape the engine cannot see:
// its type, its value, an array's bounds, and for an IDispatch the methods
// its type information declares. WhatIsThis (the export) and the debug log
// use it. The client's memory is read only where the kernel shows it
// readable, and its object only through tables whose entries are code;
// every description is built in local strings, so the report is
// reentrant.
#ifndef API_AUTOMATION_OBJECTREPORT_H
#define API_AUTOMATION_OBJECTREPORT_H

#include "objects/containers/stringset.h"
#include "trvauto.h"

#include <cstdint>
#include <string>

// The name of a type code: the 73-name table for 0..72, else "Vector of ",
// "Array of ", "By Ref " or "Reserved " (the first of the flags 0x1000,
// 0x2000, 0x4000, 0x8000 that is set and leaves a known base) and the
// base's name, else "Unknown(<code without that flag>)". At most 63
// characters.
std::string typeName(uint32_t code);

// Appends the description of the VARIANT at `value` ("Not a Variant
// pointer" for null or unreadable memory).
void describeVariant(const trvVARIANT *value, std::string &out);
// Appends the description of the object ("Null IDispatch interface
// pointer" for null).
void describeDispatch(std::string &out, trvIDispatch *object);

// True when the object and its table can be called: readable, and every
// entry of the table code.
bool isCallableDispatch(const trvIDispatch *object);
// The IDispatch a VARIANT of type 9 holds (by value or by reference), or
// null.
trvIDispatch *dispatchOfVariant(const trvVARIANT &value);

// The type information of one IDispatch.
class ObjectInfo {
public:
    explicit ObjectInfo(trvIDispatch *object);
    ~ObjectInfo() = default;
    ObjectInfo(const ObjectInfo &) = delete;
    ObjectInfo &operator=(const ObjectInfo &) = delete;

    bool ok = false;            // the type information was read
    int32_t functionCount = 0;
    int32_t variableCount = 0;
    // One description per function, in order; " " for one that failed
    // (a string set stores no empty text).
    StringSet functions;

private:
    void readFunctions(trvITypeInfo *info);
};

#endif
