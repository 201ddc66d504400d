#include "ui/Main.h"
#include "platform/PosixPlatform.h"
#include "ui/DateSet.h"
#include "ui/GuardedApplication.h"
#include "ui/run/RunJob.h"
#include "ui/widgets/MessageBoxNotifier.h"
#include "ui/widgets/QtJapanese.h"

#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

    // Shared with the runs: one left stuck in a call that never returns
    // keeps the platform alive until the process ends, and nothing here ever
    // waits for it.
    const auto platform = std::make_shared<PosixPlatform>();
    // The main window first, then the dialog over it; the dialog, declared
    // last, goes first.
    TMainForm mainForm(notifier, platform, *platform);
    TDateSetForm dateSetForm(notifier, *platform, &mainForm);
    mainForm.SetDateDialog(&dateSetForm);
    mainForm.show();

    const int exitCode = QApplication::exec();
    if (RunJob::WorkersOut() > 0) {
        // A worker is still in a call that a file system has not answered:
        // nothing may wait for it, not the windows' teardown nor any check
        // that runs at exit (a thread stuck in the kernel cannot be stopped
        // to be looked at).
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
