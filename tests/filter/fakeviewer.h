// A fake viewer host for the filter's tests: a support object with a content
// root and a viewer mode, a catalogue of records with one current record, and
// recording stand-ins of the desktop launcher and the window notifier.
#ifndef TESTS_FILTER_FAKEVIEWER_H
#define TESTS_FILTER_FAKEVIEWER_H

#include "filter/contentfile.h"
#include "filter/docentry.h"
#include "filter/shelllauncher.h"
#include "filter/viewersupport.h"
#include "filter/windownotifier.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A catalogue record with the fields the tests vary.
inline DocEntry Record(int32_t id, std::string source, std::string extension, std::string mime = "",
                std::string replacement = "", uint32_t expires = 0, uint32_t lastModified = 0)
{
    DocEntry entry;
    entry.id = id;
    entry.sourceUrl = std::move(source);
    entry.extension = std::move(extension);
    entry.mimeType = std::move(mime);
    entry.replacementUrl = std::move(replacement);
    entry.expires = expires;
    entry.lastModified = lastModified;
    return entry;
}

// The catalogue's current record is deliberately unguarded, as the host's
// is: the filter's look-up lock is what keeps threads apart.
class FakeCatalog final : public ViewerCatalog {
public:
    std::vector<DocEntry> records;
    std::atomic<int> finds{0};

    int32_t GetId() override { return current().id; }
    const char *GetSourceUrl() override { return current().sourceUrl.c_str(); }
    const char *GetExtension() override { return current().extension.c_str(); }
    const char *GetMimeType() override { return current().mimeType.c_str(); }
    void reservedSlot4() override {}
    uint32_t GetExpires() override { return current().expires; }
    uint32_t GetLastModified() override { return current().lastModified; }
    const char *GetReplacementUrl() override { return current().replacementUrl.c_str(); }
    int32_t FindById(int32_t id) override
    {
        ++finds;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].id == id) {
                current_ = i;
                return 1;
            }
        }
        return 0;
    }
    int32_t FindByUrl(const char *url) override
    {
        ++finds;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].sourceUrl == url) {
                current_ = i;
                return 1;
            }
        }
        return 0;
    }

private:
    DocEntry &current() { return current_ < records.size() ? records[current_] : empty_; }
    size_t current_ = SIZE_MAX;
    DocEntry empty_;
};

class FakeCatalogOwner final : public ViewerCatalogOwner {
public:
    explicit FakeCatalogOwner(ViewerCatalog *catalog) : catalog_(catalog) {}
    void reservedSlot0() override {}
    ViewerCatalog *GetCatalog() override { return catalog_; }

private:
    ViewerCatalog *catalog_;
};

class FakeSupport final : public ViewerSupport {
public:
    FakeSupport(std::string root, ViewerCatalog *catalog) : root(std::move(root)), owner(catalog) {}

    std::string root;
    FakeCatalogOwner owner;
    std::atomic<int32_t> mode{0};
    std::atomic<int> modeReads{0};
    bool nullRoot = false;

    const char *GetContentRoot() override { return nullRoot ? nullptr : root.c_str(); }
    ViewerCatalogOwner *GetCatalogOwner() override { return &owner; }
    void reservedSlot2() override {}
    void reservedSlot3() override {}
    void reservedSlot4() override {}
    int32_t GetViewerMode() override
    {
        ++modeReads;
        return mode;
    }
};

// Both stand-ins hand each call to `record` (by default kept in `calls`).
// The launcher keeps the contract of the system's: a path that no longer
// names the checked file is refused ("stale " + path). A path beneath
// `copies` (the private copies' base) is told by the name and the bytes it
// holds at the call: "copy NAME holding BYTES".
class RecordingLauncher final : public ShellLauncher {
public:
    std::function<void(const std::string &)> record;
    std::vector<std::string> calls;
    std::mutex mutex;
    std::string copies;

    bool OpenFile(const std::string &path, const FileIdentity &identity) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const bool current = PathStillNames(path, identity);
        std::string shown = path;
        if (!copies.empty() && path.compare(0, copies.size(), copies) == 0) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            shown = "copy " + path.substr(path.rfind('/') + 1) + " holding " + bytes;
        }
        const std::string line = (current ? "open " : "stale ") + shown;
        if (record)
            record(line);
        else
            calls.push_back(current ? shown : line);
        return current;
    }
};

class RecordingNotifier final : public WindowNotifier {
public:
    std::function<void(const std::string &)> record;
    std::vector<std::string> calls;
    bool windowPresent = true;
    std::mutex mutex;

    bool PostToWindow(const char *windowClass, uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string line = std::string("post ") + windowClass + " " + std::to_string(message) + " " +
                                 std::to_string(wParam) + " " + std::to_string(lParam) +
                                 (windowPresent ? "" : " (no window)");
        if (record)
            record(line);
        else
            calls.push_back(line);
        return windowPresent;
    }
};

#endif
