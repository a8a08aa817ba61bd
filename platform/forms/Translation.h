#pragma once
// The standard dialogs (file, font, colour, printer dialogs and the standard
// buttons) speak Chinese like every window of the system: Qt's own Chinese
// translation, qtbase_zh_CN from the package qt6-translations-l10n, is
// installed into the running application before the first dialog. The
// language is the system's own, not the session's locale.
namespace forms {

// Installs the translation once per application object; later calls do
// nothing. False when there is no application yet or the translation file is
// missing (the dialogs then keep Qt's English texts).
bool installChineseTranslation();

}  // namespace forms
