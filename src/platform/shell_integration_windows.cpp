#include "shell_integration.h"

// Placeholder until the Windows shell integration (file type, "open with",
// desktop shortcut, opening with the shell) is written: every request is
// reported as not done.
namespace {

class WindowsShellIntegration : public ShellIntegration
{
public:
    bool registerProgram(const ShellRegistration &) override { return false; }
    bool removeContextEntry(const ShellRegistration &) override { return false; }
    bool createDesktopShortcut(const DesktopShortcut &) override { return false; }
    bool openPath(const QString &) override { return false; }
};

} // namespace

std::unique_ptr<ShellIntegration> ShellIntegration::create()
{
    return std::make_unique<WindowsShellIntegration>();
}
