// ImportFromContainer: the importer the viewer registry builds for a viewer
// with the container flag. A container opened as a document is shown as a
// list: one line per member, each line a link ("*X" and the member's number
// as hidden target) that leads to the member. It owns the ContainerReader
// through which the extractor and the member iteration reach the members.
#ifndef IMPORT_IMPORTFROMCONTAINER_H
#define IMPORT_IMPORTFROMCONTAINER_H

#include "import/importbase.h"
#include "trvdll.h"

#include <cstdint>

class ContainerReader;
class ViewerNode;
class XString;

class ImportFromContainer : public ImportBase {
public:
    // Takes the viewer's handle (the reader destroys it).
    ImportFromContainer(const trvViewerInfo &viewer, trvViewerHandle handle);
    ~ImportFromContainer() override;

    // Null once closed.
    ContainerReader *getReader() { return reader_; }

    // The index of the current member x 1000 / the item count (0 without
    // items).
    int32_t progress() override;
    // Moves to the next member; -1 once the listing has ended.
    int readLine() override;
    void markHits(HitCursor &hits) override;
    // The current member's link line, or an end-of-document line once the
    // listing has ended. Returns 0 (the list has no words).
    int32_t getLine(TextLine &line) override;
    void rewind() override;
    // Closes and deletes the reader.
    void close() override;
    int checkHeader() override;
    void getTitle(XString &title) override;

private:
    ContainerReader *reader_;
    int32_t current_ = -1;
    trvContainerItemInfo item_;
    int32_t done_ = 1;
};

// The importer itself when it is a container importer, else null.
ImportFromContainer *asContainerImporter(ImportBase *importer);

// The registry's default builder of container importers
// (ViewerBuildHooks::ContainerImport): null, with the handle destroyed,
// when no importer can be had.
ImportBase *makeContainerImport(ViewerNode *node, trvViewerHandle handle, const trvInputSource *source);

#endif
