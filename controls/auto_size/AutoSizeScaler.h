#pragma once
// How the proportional auto-size container spreads a change of its width over
// the controls it holds. Kept apart from the widget so that the rules run on
// plain items in tests. All values are twips.
#include <QString>
#include <cstdint>
#include <vector>

namespace resize {

class ScaledItem {
public:
    virtual ~ScaledItem();
    virtual QString typeName() const = 0;
    // False for controls without Left and Width (a line, a timer).
    virtual bool hasHorizontal() const = 0;
    virtual int32_t Left() const = 0;
    virtual int32_t Width() const = 0;
    virtual void setLeft(int32_t v) = 0;
    virtual void setWidth(int32_t v) = 0;
};

class AutoSizeScaler {
public:
    bool CmdButtonSize = false;
    bool ReSizeAble = false;
    int32_t mWidth = 0;
    int32_t mOldWidth = 0;

    void initialize(double width);
    // The container's width changed to `width`; rearranges the items.
    void resize(double width, const std::vector<ScaledItem *> &items);
};

}  // namespace resize
