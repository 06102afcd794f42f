// The copies the desktop opens: a document the direct host hands to the
// desktop is first copied, from the descriptor that was opened beneath the
// content root and checked, into a folder that only this user can enter,
// so that nothing written inside the root afterwards (a folder swapped for
// a link) can change what the desktop application opens.
//
// The folder is made with mkdtemp (mode 0700) under the user's runtime
// folder ($XDG_RUNTIME_DIR when it is an absolute folder of the user's own,
// mode 0700), else $TMPDIR, else /tmp, as "tfcfe-copies-<pid>-XXXXXX"; each
// copy gets a folder of its own in it, so that it keeps its document's name
// (the desktop chooses the application by it). A copy stays while the
// application may still read it: the folders of processes that have ended
// are removed when the next process makes its first copy.
#ifndef FILTER_PRIVATECOPIES_H
#define FILTER_PRIVATECOPIES_H

#include "filter/contentfile.h"

#include <mutex>
#include <string>

class PrivateCopies {
public:
    // Under `base`, or the user's folder named above when it is empty.
    explicit PrivateCopies(std::string base = std::string());
    PrivateCopies(const PrivateCopies &) = delete;
    PrivateCopies &operator=(const PrivateCopies &) = delete;

    // A new file named `name` (one path component) holding the open file's
    // bytes from its start, in the private folder (made on first use, after
    // the folders of ended processes are removed). Its path, fully resolved,
    // and identity go to `path` and `identity`. False, nothing left behind,
    // when the copy cannot be made or the private folder would lie inside
    // the folder `root` (empty: no such check).
    bool Make(const ContentFile &file, const std::string &name, const std::string &root, std::string &path,
              FileIdentity &identity);

    // Removes the copy folders of processes that have ended, under the base:
    // folders only, owned by this user, never through a symbolic link.
    void RemoveOld();

    // The private folder; empty before the first copy.
    std::string Folder() const;

    // The copies of this process.
    static PrivateCopies &system();

private:
    bool makeFolder();

    mutable std::mutex mutex_;
    std::string base_;
    std::string folder_;  // fully resolved, without trailing '/'
};

#endif
