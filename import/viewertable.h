// ViewerTable: the registry of document formats. Every format the engine
// reads is described by a trvViewerInfo record (include/trvdll.h): a name
// and type code, how to recognise it (a signature at an offset, file-name
// patterns, a recognizer, each with a confidence) and either a factory of a
// built-in importer or the functions through which a viewer plug-in hands
// out text blocks or container members. Built-in importers register at
// set-up, plug-ins through the exported _trvRegisterViewer. For a document
// the table chooses the viewer by confidence and builds its importer.
//
// Registration copies the record and every text it points to (name,
// signature bytes, patterns, unit names), so callers may free theirs at
// once. Records registered while a ViewerOwnerScope is active belong to
// that owner (a plug-in library) and are removed with removeOwner() before
// the library is unloaded. Registering an identical record of the same
// owner again (a second initialisation) changes nothing.
//
// The table is process-wide and unguarded: registration happens during
// initialisation, choice while a document is opened.
#ifndef IMPORT_VIEWERTABLE_H
#define IMPORT_VIEWERTABLE_H

#include "objects/memory/safenew.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>

class ImportBase;
class InputFromISource;
class InputFromViewer;
class trvInputSourceReader;

// The registry's node: the engine's copy of one registration.
class ViewerNode : public SafeObject {
public:
    ViewerNode();
    ~ViewerNode();
    ViewerNode(const ViewerNode &) = delete;
    ViewerNode &operator=(const ViewerNode &) = delete;

    const char *name() const { return info.name; }
    uint32_t flags() const { return info.flags; }

    trvViewerInfo info;      // with pointers into this node's own copies
    trvViewerInfo registered; // the record as given (its text pointers are not used)
    StringSet patterns;      // file-name patterns
    XString patternText;     // the patterns as registered (for duplicates)
    uint8_t *signature;      // owned copy of the signature bytes
    XString unitText1;
    XString unitText2;
    const void *owner;       // the plug-in library, null for built-ins
    ViewerNode *next;
};

// Builders of the importers of the modules above the registry: containers
// and RTF text blocks. Each is installed on its own (the container importer
// and the RTF reader come from different modules); by default containers are
// read by ImportFromContainer (import/importfromcontainer.h) and RTF text
// blocks by the RTF reader's ImportRTFFromViewer, and tests put back what
// they replace. While one is null, viewers that need it build no importer.
struct ViewerBuildHooks {
    using ContainerImport = ImportBase *(*)(ViewerNode *node, trvViewerHandle handle, const trvInputSource *source);
    // Takes ownership of the input.
    using RtfImport = ImportBase *(*)(InputFromViewer *input);

    ContainerImport makeContainerImport = nullptr;
    RtfImport makeRtfImport = nullptr;
};

class ViewerTable {
public:
    ViewerTable();
    ~ViewerTable();
    ViewerTable(const ViewerTable &) = delete;
    ViewerTable &operator=(const ViewerTable &) = delete;

    // The process-wide table (made on first use; destroyGlobal frees it
    // when the library is unloaded).
    static ViewerTable &global();
    static void destroyGlobal();

    // Registers a copy of the record at the head of the list; returns the
    // node (the existing one for a duplicate), null for a null record or
    // no memory.
    ViewerNode *add(const trvViewerInfo *info);
    // Chooses and builds the importer of a document, or null.
    ImportBase *findViewer(trvInputSource *source);
    // The confidence of one viewer for a document (0 to 100).
    int32_t confidence(ViewerNode &node, trvInputSourceReader &reader, InputFromISource &probe);
    // The first node of that name (case ignored), or null.
    ViewerNode *findByName(const char *name) const;
    // Hands the engine's callback record to every viewer that takes it.
    void passCallbacks(const void *record);
    // Removes (and frees) every node registered by that owner; returns the
    // number removed.
    int32_t removeOwner(const void *owner);
    void clear();

    ViewerNode *first() const { return head_; }
    // Whether every registered viewer's code lies in the engine itself: no
    // plug-in library's or host's function would run while a document is
    // chosen and read.
    bool onlyEngineCode() const;
    int32_t count() const { return count_; }

    // The owner of the registrations that follow (null: built-in).
    void setCurrentOwner(const void *owner) { currentOwner_ = owner; }
    const void *currentOwner() const { return currentOwner_; }

    // The builders in force.
    static const ViewerBuildHooks &buildHooks();
    static void setContainerImportHook(ViewerBuildHooks::ContainerImport hook);
    static void setRtfImportHook(ViewerBuildHooks::RtfImport hook);

private:
    ImportBase *build(ViewerNode &node, trvInputSource *source);
    bool isDuplicate(const ViewerNode &node, const trvViewerInfo &info, const char *patterns) const;

    ViewerNode *head_ = nullptr;
    int16_t count_ = 0;
    const void *currentOwner_ = nullptr;
};

// Marks the registrations made while it lives as belonging to `owner`.
class ViewerOwnerScope {
public:
    explicit ViewerOwnerScope(const void *owner) : previous_(ViewerTable::global().currentOwner())
    {
        ViewerTable::global().setCurrentOwner(owner);
    }
    ~ViewerOwnerScope() { ViewerTable::global().setCurrentOwner(previous_); }
    ViewerOwnerScope(const ViewerOwnerScope &) = delete;
    ViewerOwnerScope &operator=(const ViewerOwnerScope &) = delete;

private:
    const void *previous_;
};

// _trvRegisterViewer, declared in trvdll.h, registers into the global table.

#endif
