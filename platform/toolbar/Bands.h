#pragma once
// The bands of a bar, in the order they were added. Names compare without
// regard to case; a name used twice raises 457, a name the bar does not hold
// raises 5. Names are found through an index of the folded names, as the
// tools' keys are.
#include "platform/toolbar/Band.h"
#include <QHash>
#include <memory>
#include <vector>

namespace toolbar {

class Bands {
public:
    explicit Bands(BarModel &model) : model_(model) {}

    Band &Add(const QString &name);
    Band &operator()(const QString &name) const { return Item(name); }
    Band &Item(const QString &name) const;
    Band *find(const QString &name) const;
    int Count() const { return int(bands_.size()); }
    Band &at(int index) const { return *bands_.at(std::size_t(index)); }

    auto begin() const { return bands_.begin(); }
    auto end() const { return bands_.end(); }

private:
    BarModel &model_;
    std::vector<std::unique_ptr<Band>> bands_;
    QHash<QString, Band *> names_;  // folded name -> its band
};

}  // namespace toolbar
