#pragma once
// The settings dialog opened over a real preview of the small report of the
// preview's tests, with the settings file in code page 936 as Windows keeps
// it, and helpers that read that file back.
#include "PreviewFixture.h"
#include <QMap>
#include <QString>
#include <functional>

class F_RptSet;
class F_RptPrev;

namespace settingstest {

class SettingsTest : public previewtest::PreviewTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The preview, loaded and shown (the report loaded first when not yet).
    F_RptPrev &preview();
    // Opens the dialog as the preview's settings tool does and runs `act`
    // while it shows; a dialog `act` leaves loaded is unloaded after it.
    // False when the dialog never showed. `viaTool`: opened by a click on
    // the preview's settings tool (rebuilds are then not counted).
    bool withDialog(const std::function<void(F_RptSet &)> &act, bool viaTool = false);
    // The settings file's bytes and its sections read back through code
    // page 936: section -> ordered key=value lines.
    QByteArray fileBytes() const;
    QMap<QString, QStringList> sections() const;
    // A grab of the dialog's page n into the test folder.
    void grabPage(F_RptSet &w, int n, const QString &name);

    int rebuilds = 0;
};

}  // namespace settingstest
