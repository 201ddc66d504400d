// The windows are centred with their frame under a real window manager
// (openbox in an X server of the test's own), every time they open, however
// the window manager's events fall.
#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/browse/TFileListBox.h"
#include "ui/widgets/FrameCentring.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <X11/Xlib.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Where the X server has a window's frame: the window manager's window that
// holds it, read on a connection of the test's own, not from what Qt believes.
QRect FrameOnServer(Display* display, QWidget* window)
{
    Window child = static_cast<Window>(window->winId());
    while (true) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, child, &root, &parent, &children, &count) == 0) {
            return {};
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            break;
        }
        child = parent;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, child, &attributes) == 0) {
        return {};
    }
    const int border = attributes.border_width;
    return {attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
}

}  // namespace

class WindowCentringTest : public QObject, public MainWindowFixture {
    Q_OBJECT

private:
    // How long a window manager may take to frame and place a window.
    static constexpr int kSettleMs = 2000;
    // One in some twenty showings went wrong.
    static constexpr int kRounds = 500;

    RecordingNotifier notifier;
    PosixPlatform platform;
    Display* display = nullptr;

    bool IsFramed(QWidget* window) const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, static_cast<Window>(window->winId()), &root, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        return parent != root;
    }

    // The frame's top left where a centred frame of its size goes.
    bool IsCentred(QWidget* window) const
    {
        const QRect frame = FrameOnServer(display, window);
        const QRect available = window->screen()->availableGeometry();
        return frame.isValid() && frame.size() != window->size() &&
               frame.topLeft() == FrameCentring::FrameTopLeft(available, frame.size());
    }

    QString Where(QWidget* window) const
    {
        const QRect frame = FrameOnServer(display, window);
        return QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("needs an X server with a window manager (with-xvfb.sh with-openbox.sh)");
        }
        display = XOpenDisplay(nullptr);
        QVERIFY(display != nullptr);
    }

    void cleanupTestCase()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    void init()
    {
        MakeFolder();
        for (const char* name : {"a.txt", "b.txt"}) {
            const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        OpenWindows(notifier, platform, platform);
    }

    void cleanup() { CloseWindows(); }

    // Select all, Enter, Esc, over and over: the dialog comes up centred
    // every time.
    void theDateDialogOpensCentredEveryTime()
    {
        QTRY_VERIFY2(IsCentred(MainForm), qPrintable(Where(MainForm)));
        MainForm->activateWindow();
        QTRY_VERIFY(MainForm->isActiveWindow());
        MainForm->FileListBox1->setFocus();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(MainForm->SelectedCount(), 2);
        // The dialog is watched from its own modal loop, which takes the
        // window manager's events as they come, as the program's does (a
        // test's waits would take them in batches).
        QTimer watch;
        watch.setInterval(5);
        QElapsedTimer shown;
        QString offCentre;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!DateSetForm->isVisible()) {
                return;
            }
            if (!shown.isValid()) {
                shown.start();
            }
            const bool centred = IsCentred(DateSetForm);
            if (centred || shown.elapsed() > kSettleMs) {
                if (!centred) {
                    offCentre = Where(DateSetForm);
                }
                watch.stop();
                QTest::keyClick(DateSetForm->EditY, Qt::Key_Escape);
            }
        });
        for (int round = 0; round < kRounds; ++round) {
            shown.invalidate();
            watch.start();
            // Returns once the dialog has been closed again.
            QTest::keyClick(MainForm->FileListBox1, Qt::Key_Return);
            QVERIFY2(shown.isValid(), "the dialog did not show");
            QVERIFY2(offCentre.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(offCentre)));
        }
    }
};

QTEST_MAIN(WindowCentringTest)
#include "WindowCentringTest.moc"
