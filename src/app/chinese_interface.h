// Qt's own texts in Chinese, like the program's: the standard buttons of
// message boxes, the file and print dialogs, the context menus of edit fields.
#pragma once

class QCoreApplication;

// Makes Chinese (China) the default locale, whatever the machine's language
// settings, and loads Qt's Chinese translation (qtbase_zh_CN) from Qt's
// translations folder. false when that file is not there: Qt's texts then
// stay English, which is no reason to stop.
bool useChineseInterface(QCoreApplication &app);
