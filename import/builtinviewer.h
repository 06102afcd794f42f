// What every built-in importer's registration shares: the registration
// record filled with its name, the build's version text, type code, flags
// and factory, an optional signature, and the factory that builds an
// importer over a host's input source.
#ifndef IMPORT_BUILTINVIEWER_H
#define IMPORT_BUILTINVIEWER_H

#include "import/importbase.h"
#include "import/inputfromisource.h"
#include "import/inputsourceex.h"
#include "trvdll.h"

#include <cstdint>
#include <new>

// Clears the record, then fills name (cut to its field), version (the
// build's date and time), type code, flags and factory.
void fillBuiltinRecord(trvViewerInfo &info, const char *name, int32_t typeCode, uint32_t flags,
                       trvMakeImportFn make);

// The signature: `length` bytes at `offset`, matched with '?' as a wild
// byte when `wild` is set, at the confidence given. The bytes are not
// copied here (the registry copies them).
void setBuiltinSignature(trvViewerInfo &info, const char *bytes, int16_t length, uint32_t offset,
                         int16_t confidence, bool wild = false);

// The factory of a reader whose constructor takes an owned input: the
// importer over the source, or null (nothing leaked) when the source is
// null or memory is short.
// With sequential, a document the engine reads from a file or from memory
// (an InputSourceEx) is read in blocks sized for a reader that goes through
// it from its start (InputFromISource::sequentialBufferSize): fewer, larger
// reads. Other sources keep the small blocks: a stream of a container may
// find damage further on, and reading ahead would meet it early.
template <class Importer>
void *makeBuiltinImport(trvInputSource *source, bool sequential = false)
{
    if (source == nullptr)
        return nullptr;
    const int32_t buffer = sequential && InputSourceEx::fromRecord(source) != nullptr
                               ? InputFromISource::sequentialBufferSize(source->size)
                               : InputFromISource::kBufferSize;
    InputFromISource *input = new (std::nothrow) InputFromISource(*source, buffer);
    if (input == nullptr)
        return nullptr;
    Importer *importer = new (std::nothrow) Importer(input);
    if (importer == nullptr) {
        delete input;
        return nullptr;
    }
    return static_cast<ImportBase *>(importer);
}

#endif
