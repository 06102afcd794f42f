// The library's application object: what the viewer host registered (its
// support object, its catalogue and the content root), the filter's
// settings, and the desktop services the filter calls. Server threads read
// it while the viewer host may register again, so every member is read and
// written under the object's lock; the host's objects are called outside it.
#ifndef FILTER_CONTENTFILTERAPP_H
#define FILTER_CONTENTFILTERAPP_H

#include "filter/filtersettings.h"
#include "filter/winapp.h"

#include <cstdint>
#include <mutex>
#include <string>

class PrivateCopies;
class ShellLauncher;
class ViewerCatalog;
class ViewerSupport;
class WindowNotifier;

// The viewer mode read while no viewer host is registered: it leaves every
// mode-dependent rule of the URL policy inactive.
constexpr int32_t kNeutralViewerMode = 0;

// The only interface version of the viewer host's registration.
constexpr uint32_t kViewerSupportVersion = 1;

// One consistent view of the registration, taken once per notification.
struct FilterRegistration {
    ViewerSupport *support = nullptr;
    ViewerCatalog *catalog = nullptr;
    std::string contentRoot;  // ends with '/' when not empty

    // The support object's viewer mode, or kNeutralViewerMode without one.
    int32_t GetViewerMode() const;
};

class CContentFilterApp final : public CWinApp {
public:
    CContentFilterApp();

    bool InitInstance() override;
    int ExitInstance() override;

    // The viewer host's registration: refused (null) when the low 16 bits of
    // `version` are not 1 or `support` is null, or when called from inside
    // one of the host's own call-backs, and then the earlier registration
    // stays; else replaces support, catalogue and content root
    // and returns `support`. A content root without a trailing '/' gets one.
    ViewerSupport *RegisterSupport(uint32_t version, ViewerSupport *support);

    FilterRegistration GetRegistration() const;
    std::string GetContentRoot() const;  // empty before registration
    int32_t GetViewerMode() const;       // kNeutralViewerMode before registration
    ViewerCatalog *GetCatalog() const;   // null before registration

    FilterSettings GetSettings() const;
    void SetSettings(const FilterSettings &settings);

    // The desktop services; a null argument restores the system's own.
    ShellLauncher &GetLauncher() const;
    void SetLauncher(ShellLauncher *launcher);
    WindowNotifier &GetNotifier() const;
    void SetNotifier(WindowNotifier *notifier);
    // Where documents are copied before the desktop opens them.
    PrivateCopies &GetCopies() const;
    void SetCopies(PrivateCopies *copies);

private:
    mutable std::mutex mutex_;
    ViewerSupport *support_ = nullptr;
    ViewerCatalog *catalog_ = nullptr;
    std::string contentRoot_;
    FilterSettings settings_;
    ShellLauncher *launcher_;
    WindowNotifier *notifier_;
    PrivateCopies *copies_;
};

extern CContentFilterApp theApp;

#endif
