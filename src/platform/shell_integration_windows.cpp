#include "shell_integration_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <objbase.h>
#include <optional>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <string>
#include <windows.h>

namespace {

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// A command line that starts the program with one file: both quoted, so
// spaces in either survive.
QString openCommand(const QString &programPath)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(programPath) + QStringLiteral("\" \"%1\"");
}

QString iconLocation(const QString &programPath, int index)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(programPath) + QStringLiteral("\",") +
           QString::number(index);
}

// Keys below the classes root of the current user.
class Classes
{
public:
    explicit Classes(const QString &root)
        : m_root(root)
    {
    }

    // Sets the value `name` (empty: the key's default value) of `key`,
    // creating the key; a value that is there already is left alone.
    bool set(const QString &key, const QString &name, const QString &data)
    {
        if (current(key, name) == data)
            return true;
        m_changed = true;
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(path(key)).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS)
            return false;
        const std::wstring value = wide(data);
        const LONG result = RegSetValueExW(handle, name.isEmpty() ? nullptr : wide(name).c_str(), 0, REG_SZ,
                                           reinterpret_cast<const BYTE *>(value.c_str()),
                                           DWORD((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
        return result == ERROR_SUCCESS;
    }

    // An empty value of no type: how a type lists a program id for "open with".
    bool setEmpty(const QString &key, const QString &name)
    {
        DWORD type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, wide(path(key)).c_str(), wide(name).c_str(), RRF_RT_ANY, &type,
                         nullptr, nullptr) == ERROR_SUCCESS)
            return true;
        m_changed = true;
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(path(key)).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS)
            return false;
        const LONG result = RegSetValueExW(handle, wide(name).c_str(), 0, REG_NONE, nullptr, 0);
        RegCloseKey(handle);
        return result == ERROR_SUCCESS;
    }

    // Removes `key` with everything below it; a missing key is no failure.
    bool removeKey(const QString &key) const
    {
        const LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, wide(path(key)).c_str());
        if (result == ERROR_FILE_NOT_FOUND)
            return true;
        if (result != ERROR_SUCCESS)
            return false;
        return RegDeleteKeyW(HKEY_CURRENT_USER, wide(path(key)).c_str()) == ERROR_SUCCESS || !exists(key);
    }

    // Removes `key` when nothing is left in it: no value and no key below.
    void removeKeyIfBare(const QString &key) const
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path(key)).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return;
        DWORD keys = 0;
        DWORD values = 0;
        const bool bare = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &keys, nullptr, nullptr,
                                           &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                          keys == 0 && values == 0;
        RegCloseKey(handle);
        if (bare)
            RegDeleteKeyW(HKEY_CURRENT_USER, wide(path(key)).c_str());
    }

    bool removeValue(const QString &key, const QString &name) const
    {
        const LONG result =
            RegDeleteKeyValueW(HKEY_CURRENT_USER, wide(path(key)).c_str(), wide(name).c_str());
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }

    bool exists(const QString &key) const
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path(key)).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }

    // Whether a value was written: the shell is told only then.
    bool changed() const { return m_changed; }

private:
    QString path(const QString &key) const { return m_root + QLatin1Char('\\') + key; }

    // The text value, or nothing when it is missing or of another type.
    std::optional<QString> current(const QString &key, const QString &name) const
    {
        const std::wstring keyPath = wide(path(key));
        const std::wstring valueName = wide(name);
        const wchar_t *value = name.isEmpty() ? nullptr : valueName.c_str();
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), value, RRF_RT_REG_SZ, nullptr, data.data(),
                         &size) != ERROR_SUCCESS)
            return std::nullopt;
        data.resize(wcsnlen(data.c_str(), data.size()));
        return QString::fromStdWString(data);
    }

    QString m_root;
    bool m_changed = false;
};

// COM on this thread for the time of one call; a thread that has it already
// keeps it as it is.
class ComScope
{
public:
    ComScope()
        : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    {
    }
    ~ComScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
    // RPC_E_CHANGED_MODE: the thread has COM in the other model, which serves too.
    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

template <typename T> void release(T *&object)
{
    if (object)
        object->Release();
    object = nullptr;
}

void notifyShell()
{
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

QString contextEntryKey(const ShellRegistration &r)
{
    return QStringLiteral("*\\shell\\") + r.contextEntryKey;
}

} // namespace

WindowsShellIntegration::WindowsShellIntegration(const QString &classesKey, const QString &desktopFolder,
                                                 const QString &sharedDesktopFolder)
    : m_classesKey(classesKey)
    , m_desktopFolder(desktopFolder)
    , m_sharedDesktopFolder(sharedDesktopFolder)
{
}

QString WindowsShellIntegration::sheetProgramId(const ShellRegistration &r)
{
    return r.applicationId + QLatin1Char('.') + r.contextEntryKey;
}

bool WindowsShellIntegration::registerProgram(const ShellRegistration &r)
{
    if (r.programPath.isEmpty())
        return false;
    Classes classes(m_classesKey);
    const QString command = openCommand(r.programPath);
    const QString icon = iconLocation(r.programPath, r.iconIndex);
    bool ok = true;

    // The statistics file type: its name, icon and the verbs that open it
    // here: "open", the default that the shell and other programs ask for,
    // and the program's own.
    const QString type = r.fileTypeKey;
    ok &= classes.set(r.extension, QString(), type);
    ok &= classes.set(type, QString(), r.fileTypeDescription);
    ok &= classes.set(type, QStringLiteral("NeverShowExt"), QString());
    ok &= classes.set(type + QStringLiteral("\\DefaultIcon"), QString(), icon);
    // "open" goes without a caption, so the shell names it in the user's
    // language.
    const QString verbs = type + QStringLiteral("\\shell\\");
    ok &= classes.set(type + QStringLiteral("\\shell"), QString(), QStringLiteral("open"));
    ok &= classes.set(verbs + QStringLiteral("open\\command"), QString(), command);
    ok &= classes.set(verbs + r.openVerbKey, QString(), r.openVerbCaption);
    ok &= classes.set(verbs + r.openVerbKey + QStringLiteral("\\command"), QString(), command);

    // The context-menu entry of every file.
    const QString context = contextEntryKey(r);
    ok &= classes.set(context, QString(), r.contextEntryCaption);
    ok &= classes.set(context, QStringLiteral("Icon"), icon);
    ok &= classes.set(context + QStringLiteral("\\command"), QString(), command);

    // "Open with" for spreadsheets: a program id of their own that the
    // spreadsheet types list.
    const QString sheetId = sheetProgramId(r);
    ok &= classes.set(sheetId, QString(), r.contextEntryCaption);
    ok &= classes.set(sheetId + QStringLiteral("\\DefaultIcon"), QString(), icon);
    ok &= classes.set(sheetId + QStringLiteral("\\shell\\open\\command"), QString(), command);
    for (const QString &extension : r.sheetExtensions)
        ok &= classes.setEmpty(extension + QStringLiteral("\\OpenWithProgids"), sheetId);

    if (classes.changed())
        notifyShell();
    return ok;
}

bool WindowsShellIntegration::removeContextEntry(const ShellRegistration &r)
{
    const Classes classes(m_classesKey);
    bool ok = classes.removeKey(contextEntryKey(r));
    // The keys above the entry when it was the only thing in them.
    classes.removeKeyIfBare(QStringLiteral("*\\shell"));
    classes.removeKeyIfBare(QStringLiteral("*"));
    const QString sheetId = sheetProgramId(r);
    for (const QString &extension : r.sheetExtensions) {
        ok &= classes.removeValue(extension + QStringLiteral("\\OpenWithProgids"), sheetId);
        classes.removeKeyIfBare(extension + QStringLiteral("\\OpenWithProgids"));
        classes.removeKeyIfBare(extension);
    }
    ok &= classes.removeKey(sheetId);
    notifyShell();
    return ok;
}

bool WindowsShellIntegration::createDesktopShortcut(const DesktopShortcut &s)
{
    // The desktop folder is the user's; it is not created when it is missing.
    const QString desktop = m_desktopFolder.isEmpty()
                                ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                : m_desktopFolder;
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir() || s.programPath.isEmpty())
        return false;
    const QString path = QDir(desktop).filePath(s.name + QStringLiteral(".lnk"));

    const ComScope com;
    if (!com.usable())
        return false;
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void **>(&link)));
    const QString program = QDir::toNativeSeparators(QFileInfo(s.programPath).absoluteFilePath());
    ok = ok && SUCCEEDED(link->SetPath(wide(program).c_str()));
    ok = ok && SUCCEEDED(link->SetWorkingDirectory(
                   wide(QDir::toNativeSeparators(QFileInfo(program).path())).c_str()));
    ok = ok && SUCCEEDED(link->SetDescription(wide(s.description).c_str()));
    ok = ok && SUCCEEDED(link->SetIconLocation(wide(program).c_str(), 0));
    ok = ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)));
    ok = ok && SUCCEEDED(file->Save(wide(QDir::toNativeSeparators(path)).c_str(), TRUE));
    release(file);
    release(link);
    return ok && QFileInfo::exists(path);
}

bool WindowsShellIntegration::sharedDesktopHasShortcut(const DesktopShortcut &s)
{
    QString shared = m_sharedDesktopFolder;
    if (shared.isEmpty()) {
        PWSTR folder = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_PublicDesktop, 0, nullptr, &folder)))
            shared = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
        CoTaskMemFree(folder);
    }
    return !shared.isEmpty() && QFileInfo::exists(QDir(shared).filePath(s.name + QStringLiteral(".lnk")));
}

bool WindowsShellIntegration::openPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const ComScope com; // the shell's verbs may use COM
    const std::wstring target = wide(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // The shell may finish opening on a thread of this process after the
    // call has returned (an activation through DDE or COM), and the program
    // may end right after it (an export, then closing the window): it waits
    // here until the opening is done, so nothing of it is left to hold the
    // process. The callers say what failed; the shell shows no box of its own.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

std::unique_ptr<ShellIntegration> ShellIntegration::create()
{
    return std::make_unique<WindowsShellIntegration>();
}
