// ImportFileInfo: the public file-information record of a document together
// with what the import framework knows of it: the registry node of the
// viewer that built its importer and four flags. Each importer holds its
// own copy; ImportFile keeps the one of the open document.
#ifndef IMPORT_IMPORTFILEINFO_H
#define IMPORT_IMPORTFILEINFO_H

#include "objects/memory/safenew.h"
#include "trvdll.h"

#include <cstdint>
#include <cstring>

class ViewerNode;

class ImportFileInfo : public trvFileInfo, public SafeObject {
public:
    ImportFileInfo() { clearAll(); }
    ImportFileInfo(const ImportFileInfo &other) : trvFileInfo(other) { copyExtra(other); }
    ImportFileInfo &operator=(const ImportFileInfo &other)
    {
        if (this != &other) {
            trvFileInfo::operator=(other);
            copyExtra(other);
        }
        return *this;
    }
    // The public part from a plain record; the framework's part is kept.
    void setFileInfo(const trvFileInfo &info) { trvFileInfo::operator=(info); }

    void clearAll()
    {
        trvFileInfo::clear();
        viewer = nullptr;
        isContainerLike = 0;
        isContainer = 0;
        highlighted = 0;
        isContainerMember = 0;
        std::memset(spare, 0, sizeof spare);
    }

    ViewerNode *viewer;        // the registry node that built the importer
    uint8_t isContainerLike;   // viewer flags hold container, hypertext or search report
    uint8_t isContainer;       // viewer flags hold container
    uint8_t highlighted;       // opened with a hit list to mark
    uint8_t isContainerMember; // extracted from a container
    uint8_t spare[10];         // cleared and copied only

private:
    void copyExtra(const ImportFileInfo &other)
    {
        viewer = other.viewer;
        isContainerLike = other.isContainerLike;
        isContainer = other.isContainer;
        highlighted = other.highlighted;
        isContainerMember = other.isContainerMember;
        std::memcpy(spare, other.spare, sizeof spare);
    }
};

#endif
