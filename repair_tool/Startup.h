#pragma once
// The start procedure of the repair program, run before any window exists:
// refuses a second instance, reads the installation's folders from the folder
// settings key, builds the accounts connection prefix, makes sure the
// template is in the accounts folder, takes the file named on the command
// line, and shows the repair window.
#include "repair_tool/W_Tool_S.h"
#include <QString>
#include <memory>

namespace forms {
class SingleInstance;
}

namespace repair {

// The folder settings key (under HKEY_CURRENT_USER) and its values.
QString settingsKey();  // "Software\varnoke\Settings"

// Runs the start procedure on `state`. `commandLine` is the raw command line
// (a file name relative to the accounts folder, or empty); `instance` guards
// against a second running instance; `folder` is the installation folder
// taken for every folder the settings key does not name (the program passes
// defaultFolder()). Returns the shown window, or nullptr when the program is
// to end (a second instance, or no template).
std::unique_ptr<W_Tool_S> Main(RepairState &state, const QString &commandLine, forms::SingleInstance &instance,
                               const QString &folder);

}  // namespace repair
