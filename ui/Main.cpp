#include "ui/Main.h"

#include "core/ChangeCommand.h"
#include "core/UserNotifier.h"
#include "ui/AccessibleFactory.h"
#include "ui/DateSet.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/browse/TDriveComboBox.h"
#include "ui/browse/TFileListBox.h"
#include "ui/run/ChangeRunner.h"
#include "ui/run/TProgressForm.h"
#include "ui/widgets/FocusFrameStyle.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/TLabel.h"
#include "ui/widgets/TPanel.h"
#include "ui/widgets/TStatusLine.h"
#include "ui/widgets/UiFonts.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <optional>

#include <cerrno>
#include <climits>
#include <unistd.h>

TMainForm* MainForm = nullptr;

namespace {

constexpr int kTopPanelHeight = 33;
constexpr int kLeftPanelWidth = 209;
constexpr int kBottomPanelHeight = 49;
// A run shorter than this shows nothing extra; the progress then follows at
// a pace the eye can read.
constexpr int kProgressDelayMs = 500;
constexpr int kProgressRefreshMs = 100;

// The process's current directory as bytes; home or the root when it is gone.
std::string StartDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            const QByteArray home = QFile::encodeName(QDir::homePath());
            return home.isEmpty() ? std::string("/") : home.toStdString();
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

}  // namespace

TMainForm::TMainForm(UserNotifier& notifier, Platform& platform, Clock& clock, QWidget* parent)
    : QWidget(parent), notifier_(notifier), platform_(platform), clock_(clock)
{
    static const bool accessibleRolesSet = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(accessibleRolesSet);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("日付の変更"));
    setFont(DesignFont());
    // A minimum the window manager enforces while dragging; FormResize snaps
    // back where none does.
    setMinimumWidth(kClientWidth);
    resize(kClientWidth, kClientHeight);

    Panel1 = new TPanel(QStringLiteral("Panel1"), TPanel::Bevel::Raised, this);
    Label2 = new TLabel("Label2", "日付を変更したいﾌｧｲﾙを選択して変更ﾎﾞﾀﾝを押してください。", {14, 8, 452, 18}, Panel1);

    Panel2 = new TPanel(QStringLiteral("Panel2"), TPanel::Bevel::Raised, this);
    DriveComboBox1 = new TDriveComboBox(Panel2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(15, 8, 186, 24);
    DriveComboBox1->setFont(SystemFont());
    DirectoryListBox1 = new TDirectoryListBox(notifier_, Panel2);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(16, 40, 183, 241);
    DirectoryListBox1->setFont(SystemFont());
    Label1 = new TLabel("Label1", "表示したいﾌｧｲﾙの種類:", {16, 304, 168, 18}, Panel2);
    Edit1 = new QLineEdit(QStringLiteral("*.*"), Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 328, 177, 26);
    Edit1->setFont(SystemFont());
    Edit1->installEventFilter(this);
    // Named by its label, which screen readers also learn as its label.
    Edit1->setAccessibleName(Label1->text());
    Label1->setBuddy(Edit1);

    Panel3 = new TPanel(QStringLiteral("Panel3"), TPanel::Bevel::Lowered, this);
    FileListBox1 = new TFileListBox(notifier_, Panel3);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setFont(SystemFont());
    FileListBox1->setFrameShape(QFrame::NoFrame);

    Panel4 = new TPanel(QStringLiteral("Panel4"), TPanel::Bevel::Raised, this);
    ChangeBitBtn = new TBitBtn("ChangeBitBtn", "変更", ":/glyphs/change.svg", 16, {224, 8, 97, 33}, Panel4);
    BitBtn1 = new TBitBtn("BitBtn1", "閉じる", ":/glyphs/close.svg", 16, {352, 8, 89, 33}, Panel4);
    StatusLine = new TStatusLine({12, 8, 204, 33}, Panel4);
    ChangeBitBtn->setToolTip(
        QStringLiteral("選んだファイルの更新日時を変更します（ファイル一覧で Enter を押しても同じです）。\n"
                       "Ctrl+Z で直前の変更を取り消します。"));
    connect(ChangeBitBtn, &QPushButton::clicked, this, &TMainForm::ChangeBitBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);

    // F5 reads the folder again, as in any file browser.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, DirectoryListBox1, &TDirectoryListBox::Update);
    // Enter or a double click on a file changes the selection's date, as 変更 does.
    connect(FileListBox1, &QAbstractItemView::activated, this, &TMainForm::ChangeBitBtnClick);
    // Ctrl+Q and Ctrl+W close the program, as 閉じる does.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TMainForm::BitBtn1Click);
    }

    ProgressForm = new TProgressForm(this);
    runner_ = new ChangeRunner(platform_, this);
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(kProgressDelayMs);
    connect(progressDelay_, &QTimer::timeout, this, &TMainForm::ShowProgress);
    progressRefresh_ = new QTimer(this);
    progressRefresh_->setInterval(kProgressRefreshMs);
    connect(progressRefresh_, &QTimer::timeout, this, &TMainForm::RefreshProgress);
    connect(ProgressForm, &TProgressForm::StopRequested, runner_, &ChangeRunner::Stop);

    // Ctrl+Z takes the last change back; in the mask field the field's own
    // undo comes first, as in any text field.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, &TMainForm::UndoLastChange);

    setTabOrder(DriveComboBox1, DirectoryListBox1);
    setTabOrder(DirectoryListBox1, Edit1);
    setTabOrder(Edit1, FileListBox1);
    setTabOrder(FileListBox1, ChangeBitBtn);
    setTabOrder(ChangeBitBtn, BitBtn1);

    FormResize();
    // The drive list and the folder tree show the focus plainly.
    auto* focusStyle = new FocusFrameStyle;
    focusStyle->setParent(this);
    DriveComboBox1->setStyle(focusStyle);
    DirectoryListBox1->setStyle(focusStyle);

    FrameCentring::Centre(this);
    // The focus shows from the start, not only once the keyboard has moved it:
    // the program is used from the keyboard as much as with the mouse.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

std::string TMainForm::GetSelectFileName() const
{
    return ::GetSelectFileName(*this);
}

std::string TMainForm::Directory() const
{
    return DirectoryListBox1->Directory();
}

int TMainForm::EntryCount() const
{
    return FileListBox1->Count();
}

std::string TMainForm::EntryText(int index) const
{
    return FileListBox1->Item(index);
}

// While the file list is being read nothing counts as selected, so the change
// command acts only on a complete list.
bool TMainForm::IsSelected(int index) const
{
    return FileListBox1->IsListComplete() && FileListBox1->IsSelected(index);
}

int TMainForm::SelectedCount() const
{
    return FileListBox1->IsListComplete() ? FileListBox1->SelectedCount() : 0;
}

std::vector<int> TMainForm::SelectedIndices() const
{
    return FileListBox1->IsListComplete() ? FileListBox1->SelectedIndices() : std::vector<int>();
}

bool TMainForm::IsRunning() const
{
    return runner_->IsRunning();
}

void TMainForm::ChangeBitBtnClick()
{
    // One run at a time: the platform belongs to the run while it goes.
    if (IsRunning()) {
        notifier_.WarningSound();
        return;
    }
    std::optional<ChangePlan> plan = PrepareChange(*this, *DateSetForm, platform_, clock_, notifier_);
    if (!plan) {
        return;
    }
    StartRun(RunKind::Change, [plan = std::move(*plan)](Platform& platform, RunObserver& observer) {
        return ApplyChange(plan, platform, observer);
    });
}

void TMainForm::UndoLastChange()
{
    if (IsRunning() || lastChange_.Empty()) {
        notifier_.WarningSound();
        return;
    }
    // Handed to the run, not copied: its result gives back what is left.
    StartRun(RunKind::Restore, [record = std::move(lastChange_)](Platform& platform, RunObserver& observer) {
        return RestoreChange(record, platform, observer);
    });
    lastChange_ = ChangeRecord();
}

void TMainForm::StartRun(RunKind kind, std::function<RunResult(Platform&, RunObserver&)> work)
{
    ProgressForm->SetAction(kind == RunKind::Change ? QStringLiteral("日付を変更しています")
                                                    : QStringLiteral("日付を元に戻しています"));
    runner_->Start(std::move(work), [this](RunResult result) { RunEnded(std::move(result)); });
    progressDelay_->start();
}

void TMainForm::ShowProgress()
{
    if (!IsRunning()) {
        return;
    }
    RefreshProgress();
    ProgressForm->move(geometry().center() - QPoint(ProgressForm->width() / 2, ProgressForm->height() / 2));
    ProgressForm->show();
    progressRefresh_->start();
}

void TMainForm::RefreshProgress()
{
    const ChangeRunner::Progress progress = runner_->CurrentProgress();
    ProgressForm->SetProgress(progress.done, progress.total, progress.name);
}

void TMainForm::RunEnded(RunResult result)
{
    progressDelay_->stop();
    progressRefresh_->stop();
    ProgressForm->hide();
    // A change replaces what can be taken back; a restore keeps only what it
    // has not given back yet, so that Ctrl+Z can try those again.
    lastChange_ = std::move(result.undo);
    ReportRunResult(result, notifier_);
    emit RunFinished();
    if (closeAfterRun_) {
        close();
    }
}

void TMainForm::BitBtn1Click()
{
    close();
}

void TMainForm::FormResize()
{
    // Narrower than designed (no window manager held the minimum): back to the designed width.
    if (width() < kClientWidth) {
        resize(kClientWidth, height());
    }
    // Docked panels: top and bottom span the width, the left one the height
    // between them, and the file list panel takes the rest.
    const int w = width();
    const int h = height();
    const int middle = std::max(0, h - kTopPanelHeight - kBottomPanelHeight);
    Panel1->setGeometry(0, 0, w, kTopPanelHeight);
    Panel4->setGeometry(0, h - kBottomPanelHeight, w, kBottomPanelHeight);
    Panel2->setGeometry(0, kTopPanelHeight, kLeftPanelWidth, middle);
    Panel3->setGeometry(kLeftPanelWidth, kTopPanelHeight, std::max(0, w - kLeftPanelWidth), middle);
    FileListBox1->setGeometry(Panel3->contentsRect());
}

void TMainForm::Edit1KeyDown(int key, Qt::KeyboardModifiers /*shift*/)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        FileListBox1->SetMask(Edit1->text().toStdString());
    }
}

void TMainForm::ListStartDirectory()
{
    if (startListed_) {
        return;
    }
    startListed_ = true;
    DirectoryListBox1->SetDirectory(std::vector<std::string>{StartDirectory(), "/"});
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The start folder is read once the window is on screen, so that a huge
    // or slow folder never keeps the window from appearing.
    if (!startListed_) {
        QTimer::singleShot(0, this, &TMainForm::ListStartDirectory);
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A run going on ends after its file in hand, then the window closes:
    // never in the middle of a file, and what it did is still reported.
    if (IsRunning()) {
        closeAfterRun_ = true;
        runner_->Stop();
        ProgressForm->ShowStopping();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Edit1KeyDown(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}
