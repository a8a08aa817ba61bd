#pragma once
// The tools of a band, in the order they were added. Keys compare without
// regard to case; a key used twice raises 457, a key the band does not hold
// raises 5. Tools without a key (separators, fixed labels) may repeat and are
// reached only by position. Keys are found through an index of the folded
// keys, as a Collection keeps, so adding and finding n keyed tools costs
// what n does.
#include "platform/toolbar/Tool.h"
#include <QHash>
#include <memory>
#include <vector>

namespace toolbar {

class Tools {
public:
    explicit Tools(Band &band) : band_(band) {}

    Tool &Add(int32_t id, const QString &key);
    Tool &operator()(const QString &key) const { return Item(key); }
    Tool &Item(const QString &key) const;
    Tool *find(const QString &key) const;  // nullptr when missing
    int Count() const { return int(tools_.size()); }
    // By position from 0.
    Tool &at(int index) const { return *tools_.at(std::size_t(index)); }

    auto begin() const { return tools_.begin(); }
    auto end() const { return tools_.end(); }

private:
    Band &band_;
    std::vector<std::unique_ptr<Tool>> tools_;
    QHash<QString, Tool *> keys_;  // folded key -> its tool
};

}  // namespace toolbar
