#include "ui/Main.h"
#include "platform/PosixPlatform.h"
#include "ui/DateSet.h"
#include "ui/GuardedApplication.h"
#include "ui/widgets/MessageBoxNotifier.h"
#include "ui/widgets/QtJapanese.h"

#include <QIcon>

int main(int argc, char** argv)
{
    MessageBoxNotifier notifier;
    GuardedApplication app(argc, argv, notifier);
    QApplication::setApplicationName(QStringLiteral("file-date-changer"));
    InstallQtJapanese();
    // No application display name: Qt would append it to every window's
    // title, and the dialogs' captions are theirs alone.
    QGuiApplication::setDesktopFileName(QStringLiteral(FDC_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" FDC_APP_ID ".svg")));

    PosixPlatform platform;
    // The main window first, then the dialog over it; the dialog, declared
    // last, goes first, and the platform outlives both.
    TMainForm mainForm(notifier, platform, platform);
    TDateSetForm dateSetForm(notifier, platform, &mainForm);
    MainForm = &mainForm;
    DateSetForm = &dateSetForm;
    mainForm.show();

    const int exitCode = QApplication::exec();
    DateSetForm = nullptr;
    MainForm = nullptr;
    return exitCode;
}
