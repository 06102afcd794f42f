#include "filter/shelllauncher.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// Starts "xdg-open" on the file. Finished children are reaped on later calls
// and at unload, so that none is left a zombie for long and no thread waits.
class XdgOpenLauncher final : public ShellLauncher {
public:
    XdgOpenLauncher() = default;
    XdgOpenLauncher(const XdgOpenLauncher &) = delete;
    XdgOpenLauncher &operator=(const XdgOpenLauncher &) = delete;
    ~XdgOpenLauncher() { reapFinished(); }

    bool OpenFile(const std::string &path, const FileIdentity &identity) override
    {
        // An absolute path, so it cannot be read as an option either.
        std::string argument = path;
        char program[] = "xdg-open";
        char *const argv[] = {program, argument.data(), nullptr};
        std::lock_guard<std::mutex> lock(mutex_);
        reapFinished();
        // As late as it can be: what remains is the time the application
        // takes to open the path itself.
        if (!PathStillNames(path, identity))
            return false;
        pid_t child = 0;
        if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
            return false;
        children_.push_back(child);
        return true;
    }

private:
    void reapFinished()
    {
        for (auto it = children_.begin(); it != children_.end();) {
            int status = 0;
            if (waitpid(*it, &status, WNOHANG) != 0)
                it = children_.erase(it);
            else
                ++it;
        }
    }

    std::mutex mutex_;
    std::vector<pid_t> children_;  // started and not yet reaped
};

}  // namespace

ShellLauncher &ShellLauncher::system()
{
    static XdgOpenLauncher launcher;
    return launcher;
}
