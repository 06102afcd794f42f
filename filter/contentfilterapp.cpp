/*
 * Keeps the viewer host's registration, the settings and the desktop services behind one mutex,
 * and hands out copies or references taken under it. RegisterSupport questions the host first and
 * then swaps support, catalogue and root in one locked step, so GetRegistration returns three
 * values of the same registration. The mutex is not recursive, so no method here calls another
 * locking method while holding it.
 */
#include "filter/contentfilterapp.h"

#include "filter/hostcall.h"
#include "filter/privatecopies.h"
#include "filter/shelllauncher.h"
#include "filter/viewersupport.h"
#include "filter/windownotifier.h"

int32_t FilterRegistration::GetViewerMode() const
{
    if (support == nullptr)
        return kNeutralViewerMode;
    // Marks the thread as inside a host call until the mode is read, so that a RegisterSupport
    // made from within it is refused.
    const HostCallScope hostCall;
    return support->GetViewerMode();
}

CContentFilterApp::CContentFilterApp()
    : launcher_(&ShellLauncher::system()), notifier_(&WindowNotifier::system()), copies_(&PrivateCopies::system())
{
}

bool CContentFilterApp::InitInstance()
{
    return CWinApp::InitInstance();
}

int CContentFilterApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

ViewerSupport *CContentFilterApp::RegisterSupport(uint32_t version, ViewerSupport *support)
{
    // Only the low half is compared: 0x00050001 passes, 0x00010002 does not.
    if ((version & 0xFFFF) != kViewerSupportVersion || support == nullptr || InsideHostCall())
        return nullptr;
    // The host is asked before the lock is taken, so that a host calling
    // back into the filter cannot dead-lock it.
    ViewerCatalog *catalog = nullptr;
    std::string contentRoot;
    {
        const HostCallScope hostCall;
        ViewerCatalogOwner *owner = support->GetCatalogOwner();
        // A host without a catalogue owner still registers; the catalogue is then null and
        // look-ups in it find nothing.
        catalog = owner != nullptr ? owner->GetCatalog() : nullptr;
        const char *root = support->GetContentRoot();
        contentRoot = root != nullptr ? root : "";
    }
    // An empty root stays empty, since adding the slash would turn it into "/", the whole file
    // system; "/srv/docs" becomes "/srv/docs/".
    if (!contentRoot.empty() && contentRoot.back() != '/')
        contentRoot += '/';

    std::lock_guard<std::mutex> lock(mutex_);
    // Only the pointers are kept, so the host's objects must outlive every use of them by server
    // threads.
    support_ = support;
    catalog_ = catalog;
    contentRoot_ = std::move(contentRoot);
    return support;
}

FilterRegistration CContentFilterApp::GetRegistration() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    FilterRegistration registration;
    registration.support = support_;
    registration.catalog = catalog_;
    registration.contentRoot = contentRoot_;
    return registration;
}

std::string CContentFilterApp::GetContentRoot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return contentRoot_;
}

int32_t CContentFilterApp::GetViewerMode() const
{
    // The inner block releases the lock before the host is asked for its mode.
    FilterRegistration registration;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        registration.support = support_;
    }
    return registration.GetViewerMode();
}

ViewerCatalog *CContentFilterApp::GetCatalog() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return catalog_;
}

FilterSettings CContentFilterApp::GetSettings() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

void CContentFilterApp::SetSettings(const FilterSettings &settings)
{
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = settings;
}

ShellLauncher &CContentFilterApp::GetLauncher() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The reference is used after the lock is gone: a later SetLauncher affects the next caller
    // only, so a replaced launcher must stay alive while still in use.
    return *launcher_;
}

void CContentFilterApp::SetLauncher(ShellLauncher *launcher)
{
    std::lock_guard<std::mutex> lock(mutex_);
    launcher_ = launcher != nullptr ? launcher : &ShellLauncher::system();
}

WindowNotifier &CContentFilterApp::GetNotifier() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return *notifier_;
}

void CContentFilterApp::SetNotifier(WindowNotifier *notifier)
{
    std::lock_guard<std::mutex> lock(mutex_);
    notifier_ = notifier != nullptr ? notifier : &WindowNotifier::system();
}

PrivateCopies &CContentFilterApp::GetCopies() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return *copies_;
}

void CContentFilterApp::SetCopies(PrivateCopies *copies)
{
    std::lock_guard<std::mutex> lock(mutex_);
    copies_ = copies != nullptr ? copies : &PrivateCopies::system();
}
