#pragma once
// Long work of the report preview - a rebuild, a print run, an exchange with
// the analysis panel - waits with the window's messages flowing. What the
// user starts meanwhile (a tool, a sort in the panel, closing the window) must
// not run in the middle of it: it is held and run once the work is done, the
// last request of each kind winning. Work that finds its window or grid gone
// after a wait gives up by raising PreviewAbandoned, which its entry point
// swallows.
#include <QString>
#include <functional>

namespace greport {

// Raised after a wait when the window or grid the work uses has gone.
struct PreviewAbandoned {};

class PreviewBusy {
public:
    PreviewBusy();
    ~PreviewBusy();
    PreviewBusy(const PreviewBusy &) = delete;
    PreviewBusy &operator=(const PreviewBusy &) = delete;

    // Whether work is under way on this thread.
    static bool active();
    // Runs the action at once when no work is under way; otherwise keeps it
    // (one per key, the latest) until the outermost work ends.
    static void runOrHold(const QString &key, std::function<void()> action);
};

}  // namespace greport
