// Keeps every local path the filter builds from outside text inside the
// viewer's content root, and decides which local files may be handed to the
// desktop to open.
#ifndef FILTER_CONTENTPATH_H
#define FILTER_CONTENTPATH_H

#include <string>

class ContentFile;

// The resolved form of an existing path (every link followed); empty when
// it cannot be resolved.
std::string RealPath(const std::string &path);

// True when `part` (text from a request or the catalogue, to be joined to
// the content root; '\' counts as '/') may name something inside the root:
// with its percent escapes decoded it holds no ".." segment, no NUL, and no
// drive ("c:") or two-separator prefix.
bool IsContentPart(const std::string &part);

// Joins `root` (absolute, ending with '/') and `part`, and checks that the
// result stays inside the root: `part` must pass IsContentPart, and the
// joined path, with every symbolic link resolved, must lie inside the
// resolved root. When the path exists, `resolved` receives its resolved
// form; when it does not, the call fails if `mustExist`, else `resolved`
// receives the joined path. False also for an empty or relative root. Only
// for paths the filter names to others (a file URL); what it opens itself
// goes through ContentFile.
bool ResolveContentPath(const std::string &root, const std::string &part, bool mustExist,
                        std::string &resolved);

// True when `part` holds no separator, NUL or ".." segment of its own: a
// single name (such as a catalogue extension) that cannot leave a folder.
bool IsPlainName(const std::string &part);

// True when a file of this name is a document the desktop may open: its
// extension is that of a document type of the filter's MIME table (text,
// HTML, images, PDF, office documents), in any letter case. A name ending
// in a blank or a dot is refused whatever it ends in, as the desktop would
// guess its type from its content.
bool IsDocumentName(const std::string &name);

// The fully resolved path of the open `file` when it may be handed to the
// desktop: a regular file inside the root that nobody may execute, with a
// document name (IsDocumentName of its resolved name). Empty otherwise.
std::string OpenableDocumentPath(const ContentFile &file);

#endif
