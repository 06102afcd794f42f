// The application object: what the viewer host registers, and what the
// filter reads before and after registration.
#include "filter/contentfilterapp.h"

#include "filter/doccatalog.h"
#include "filter/shelllauncher.h"
#include "filter/windownotifier.h"

#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

namespace {

// Exercises the application object that sits between the viewer host, which registers a support
// object, and the filter, which reads mode, content root and catalogue from it. Each case builds
// its own CContentFilterApp, so no registration carries over from one to the next. They follow the
// object from its neutral state through accepted, refused and replacing registrations, and end
// with the desktop services, which are set apart from registration.
TEST(ContentFilterApp, BeforeRegistrationEverythingIsNeutral)
{
    CContentFilterApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetViewerMode(), kNeutralViewerMode);
    EXPECT_EQ(app.GetContentRoot(), "");
    EXPECT_EQ(app.GetCatalog(), nullptr);
    const FilterRegistration registration = app.GetRegistration();
    EXPECT_EQ(registration.support, nullptr);
    EXPECT_EQ(registration.GetViewerMode(), kNeutralViewerMode);
    DocEntry entry;
    // The id is preset so that the check after both lookups shows that a lookup without a
    // catalogue leaves the caller's entry as it was.
    entry.id = 7;
    EXPECT_EQ(LookupDocById(app.GetCatalog(), 7, entry), 0);
    EXPECT_EQ(LookupDocByUrl(app.GetCatalog(), "http://x/", entry), 0);
    EXPECT_EQ(entry.id, 7);
    EXPECT_EQ(&app.GetLauncher(), &ShellLauncher::system());
    EXPECT_EQ(&app.GetNotifier(), &WindowNotifier::system());
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(ContentFilterApp, RegistrationTakesCatalogueAndRoot)
{
    CContentFilterApp app;
    FakeCatalog catalog;
    // The root is given without a closing slash, and GetContentRoot must add one, since relative
    // parts are appended directly to it.
    FakeSupport support("/srv/nubix", &catalog);
    support.mode = 3;
    EXPECT_EQ(app.RegisterSupport(0x00020001, &support), &support);  // only the low word counts
    EXPECT_EQ(app.GetCatalog(), &catalog);
    EXPECT_EQ(app.GetContentRoot(), "/srv/nubix/");
    EXPECT_EQ(app.GetViewerMode(), 3);
    support.mode = 4;
    EXPECT_EQ(app.GetViewerMode(), 4);  // read again on every call
    // Two GetViewerMode calls make two reads, so registering does not itself ask for the mode.
    EXPECT_EQ(support.modeReads, 2);
}

TEST(ContentFilterApp, RefusedRegistrationKeepsTheEarlierOne)
{
    CContentFilterApp app;
    FakeCatalog catalog;
    FakeSupport first("/srv/first/", &catalog);
    FakeSupport second("/srv/second/", nullptr);
    ASSERT_EQ(app.RegisterSupport(1, &first), &first);
    // Three refusals follow: version 2, a version whose low word is 0 although its high word is 1,
    // and a null support. Each returns null and must leave the first registration whole.
    EXPECT_EQ(app.RegisterSupport(2, &second), nullptr);
    EXPECT_EQ(app.RegisterSupport(0x00010000, &second), nullptr);
    EXPECT_EQ(app.RegisterSupport(1, nullptr), nullptr);
    EXPECT_EQ(app.GetContentRoot(), "/srv/first/");
    EXPECT_EQ(app.GetCatalog(), &catalog);
    EXPECT_EQ(app.GetRegistration().support, &first);
}

TEST(ContentFilterApp, LaterRegistrationReplacesAllThree)
{
    CContentFilterApp app;
    FakeCatalog catalog;
    FakeSupport first("/srv/first/", &catalog);
    FakeSupport second("/srv/second/", nullptr);
    // A support may answer null for its root. That must become the empty root, not leave
    // "/srv/first/" paired with the new support's catalogue and mode.
    second.nullRoot = true;
    second.mode = 4;
    ASSERT_EQ(app.RegisterSupport(1, &first), &first);
    ASSERT_EQ(app.RegisterSupport(1, &second), &second);
    EXPECT_EQ(app.GetContentRoot(), "");
    EXPECT_EQ(app.GetCatalog(), nullptr);
    EXPECT_EQ(app.GetViewerMode(), 4);
}

TEST(ContentFilterApp, DesktopServicesCanBeReplacedAndRestored)
{
    CContentFilterApp app;
    RecordingLauncher launcher;
    RecordingNotifier notifier;
    app.SetLauncher(&launcher);
    app.SetNotifier(&notifier);
    EXPECT_EQ(&app.GetLauncher(), &launcher);
    EXPECT_EQ(&app.GetNotifier(), &notifier);
    app.SetLauncher(nullptr);
    app.SetNotifier(nullptr);
    EXPECT_EQ(&app.GetLauncher(), &ShellLauncher::system());
    EXPECT_EQ(&app.GetNotifier(), &WindowNotifier::system());
    // This system has no window registry: the viewer's window is never found.
    EXPECT_FALSE(WindowNotifier::system().PostToWindow(kViewerWindowClass, WM_COMMAND, kShowOptionsCommand, 0));
}

}  // namespace
