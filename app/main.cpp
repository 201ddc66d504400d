#include "ui/Main.h"
#include "platform/PosixPlatform.h"
#include "ui/DateSet.h"
#include "ui/GuardedApplication.h"
#include "ui/MessageBoxNotifier.h"

#include <QIcon>

int main(int argc, char** argv)
{
    MessageBoxNotifier notifier;
    GuardedApplication app(argc, argv, notifier);
    QApplication::setApplicationName(QStringLiteral("file-date-changer"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("日付の変更"));
    QGuiApplication::setDesktopFileName(QStringLiteral(FDC_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" FDC_APP_ID ".svg")));

    PosixPlatform platform;
    // The main window first, then the dialog, which it owns and frees.
    MainForm = new TMainForm(notifier, platform);
    DateSetForm = new TDateSetForm(notifier, platform, MainForm);
    MainForm->show();

    const int exitCode = QApplication::exec();
    delete MainForm;
    MainForm = nullptr;
    DateSetForm = nullptr;
    return exitCode;
}
