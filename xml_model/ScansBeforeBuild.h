#pragma once
// When a table of a parent's children is built. A build reads every child
// into a hash table, which costs about what some twenty scans of a pattern
// to a match halfway cost (pugixml lists the children once and tests them
// at some tens of nanoseconds each), so a lookup without a table scans and
// counts, and the table is built by the lookup that follows kScans scans
// made while nothing the table would read changed beside its owner. A host
// that changes what the table reads before every lookup pays a scan a
// lookup, never a build; one that looks up many times between its changes
// pays at most about twice its scans before the table serves, then a probe
// a lookup.

namespace lxdom {

class ScansBeforeBuild {
public:
    // What the table would read changed beside its owner: the count starts
    // again.
    void reset() { scans_ = 0; }
    // Whether this lookup builds the table; else it scans, and is counted.
    bool buildNow()
    {
        if (scans_ >= kScans)
            return true;
        ++scans_;
        return false;
    }

private:
    static constexpr int kScans = 16;
    int scans_ = 0;
};

}  // namespace lxdom
