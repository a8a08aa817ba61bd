#pragma once
// The proportional auto-size container: when its width changes it spreads
// the change over the controls placed in it, so a row of fields keeps its
// layout. Only the horizontal direction is handled. Command buttons (and
// hover buttons) either scale like the rest or keep their width and follow
// the right edge. It draws nothing and raises no events. Scaling starts from
// the width the container has when its form first shows.
#include "controls/auto_size/AutoSizeScaler.h"
#include "platform/automation/UserControl.h"
#include <QWidget>
#include <cstdint>

class QEBAutoSize : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr const char *kTypeName = "QEBAutoSize";
    static constexpr int32_t kCmdButtonSize = int32_t(0x68030001);
    static constexpr int32_t kReSizeAble = int32_t(0x68030000);
    // Size of a new container, twips.
    static constexpr int32_t kNewWidth = 4860;
    static constexpr int32_t kNewHeight = 570;

    explicit QEBAutoSize(QWidget *parent = nullptr);
    ~QEBAutoSize() override;

    const automation::TypeInfo &typeInfo() const override;

    bool CmdButtonSize() const { return scaler_.CmdButtonSize; }
    void setCmdButtonSize(bool v) { scaler_.CmdButtonSize = v; }
    bool ReSizeAble() const { return scaler_.ReSizeAble; }
    void setReSizeAble(bool v) { scaler_.ReSizeAble = v; }

    // No InitProperties: a new container keeps both switches False.
    void ReadProperties(automation::PropertyBag &bag) override;
    void WriteProperties(automation::PropertyBag &bag) override;

    int32_t lastWidth() const { return scaler_.mWidth; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    resize::AutoSizeScaler scaler_;
};
