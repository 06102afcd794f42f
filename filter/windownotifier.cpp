/*
 * Supplies one shared notifier that ignores its arguments and reports failure for every post,
 * sending nothing.
 */
#include "filter/windownotifier.h"

namespace {

class NoWindowNotifier final : public WindowNotifier {
public:
    bool PostToWindow(const char *, uint32_t, uintptr_t, intptr_t) override { return false; }
};

}  // namespace

WindowNotifier &WindowNotifier::system()
{
    static NoWindowNotifier notifier;
    return notifier;
}
