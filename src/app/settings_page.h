// The settings page: three tabs whose fields are built from the settings
// field table (each control named after its field), the focus-out rules of
// the fields, the holiday and weekend buttons, the scheme box and the
// template button. Every scheme command finishes with its settings load
// before it returns, so loads and stores never overlap and keep the order
// in which the user asked for them.
#pragma once

#include <QHash>
#include <QTabWidget>

#include <functional>

class AttendanceSettings;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SchemeStore;
class ShellIntegration;
class UserFeedback;
class WindowDialogs;
struct SchemeLoad;
struct SchemeCommandResult;

class SettingsPage : public QTabWidget
{
    Q_OBJECT

public:
    SettingsPage(AttendanceSettings &settings, SchemeStore &schemes, UserFeedback &feedback, WindowDialogs &dialogs,
                 ShellIntegration &shell, QWidget *parent = nullptr);

    // The grid zoom that every store writes along with the settings.
    void setZoomSource(std::function<int()> zoom) { m_zoom = std::move(zoom); }

    // Shows what a settings load left: the scheme list box, the name of the
    // scheme in use and every field.
    void showLoad(const SchemeLoad &load);
    void refreshFields();
    void refreshField(const QString &name);

    // The group boxes of the times page (they offer the window's pop-up menu).
    QList<QGroupBox *> timesGroupBoxes() const { return m_timesGroups; }

    static QString formatTabCaption() { return QStringLiteral("签到表格式设置"); }
    static QString timesTabCaption() { return QStringLiteral("时间及节日设置"); }
    static QString payTabCaption() { return QStringLiteral("工资及其他设置"); }

Q_SIGNALS:
    // A scheme command ended with a settings load.
    void schemeLoaded(const SchemeLoad &load);
    // Restore defaults succeeded: the program must start again at once.
    void restartRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFormatTab();
    QWidget *buildFieldTab(const QString &tab, const QList<QStringList> &columns, QList<QGroupBox *> *groups,
                           QWidget *extra);
    QGroupBox *buildGroup(const QString &group);
    QWidget *buildSchemeBox();
    QLineEdit *makeLineEdit(const QString &name);

    void leaveField(QWidget *field, const QString &name);
    void finishSchemeCommand(const SchemeCommandResult &result, QPushButton *button);
    void saveScheme();
    void addScheme();
    void deleteScheme();
    void schemeChecked(QListWidgetItem *item);
    void restoreDefaults();
    void openTemplate();
    int zoom() const { return m_zoom ? m_zoom() : 100; }

    AttendanceSettings &m_settings;
    SchemeStore &m_schemes;
    UserFeedback &m_feedback;
    WindowDialogs &m_dialogs;
    ShellIntegration &m_shell;
    std::function<int()> m_zoom;

    QHash<QString, QWidget *> m_fields; // QLineEdit or QPlainTextEdit, by field name
    QList<QGroupBox *> m_timesGroups;
    QListWidget *m_schemeList = nullptr;
    QLineEdit *m_selectedName = nullptr;
    QLineEdit *m_newName = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_addButton = nullptr;
    int m_checkedScheme = -1;
    bool m_updating = false;       // the page itself is writing its controls
    bool m_returningFocus = false; // a refused field is taking the focus back
};
