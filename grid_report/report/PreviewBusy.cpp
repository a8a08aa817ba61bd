/*
 * Counts nested PreviewBusy scopes per thread and queues actions keyed by string. runOrHold runs
 * an action at once inside a fresh scope when the count is zero; otherwise it queues the action,
 * or replaces the one already queued under that key. The outermost destructor then runs the queue
 * front first.
 */
#include "grid_report/report/PreviewBusy.h"
#include "platform/forms/Guard.h"
#include <utility>
#include <vector>

namespace greport {

namespace {
struct Held {
    QString key;
    std::function<void()> action;
};
struct BusyState {
    int depth = 0;
    std::vector<Held> held;
};
BusyState &state()
{
    thread_local BusyState s;
    return s;
}
}  // namespace

PreviewBusy::PreviewBusy() { ++state().depth; }

PreviewBusy::~PreviewBusy()
{
    BusyState &s = state();
    if (--s.depth > 0)
        return;
    // Each held action runs as work of its own, so what it starts is held
    // in turn and runs after it.
    while (!s.held.empty() && s.depth == 0) {
        Held h = std::move(s.held.front());
        s.held.erase(s.held.begin());
        // The raised depth makes any runOrHold inside the action queue its work behind the
        // remaining entries instead of running nested.
        ++s.depth;
        forms::guard([&] {
            try {
                h.action();
            } catch (const PreviewAbandoned &) {
            }
        });
        --s.depth;
    }
}

bool PreviewBusy::active() { return state().depth > 0; }

void PreviewBusy::runOrHold(const QString &key, std::function<void()> action)
{
    BusyState &s = state();
    if (s.depth == 0) {
        PreviewBusy busy;
        try {
            action();
        } catch (const PreviewAbandoned &) {
        }
        return;
    }
    for (auto &h : s.held)
        if (h.key == key) {
            h.action = std::move(action);
            return;
        }
    s.held.push_back({key, std::move(action)});
}

}  // namespace greport
