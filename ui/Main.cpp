#include "ui/Main.h"

#include "core/dates/DateDialog.h"
#include "core/plans/ChangeCommand.h"
#include "core/plans/UserNotifier.h"
#include "ui/AccessibleFactory.h"
#include "ui/browse/BrowsingSession.h"
#include "ui/browse/DirectoryError.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/browse/TDriveComboBox.h"
#include "ui/browse/TFileListBox.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/run/ProgressTracker.h"
#include "ui/run/RunController.h"
#include "ui/run/TProgressForm.h"
#include "ui/widgets/CloseKeys.h"
#include "ui/widgets/FocusFrameStyle.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/KeyboardMenu.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/TLabel.h"
#include "ui/widgets/TPanel.h"
#include "ui/widgets/TStatusLine.h"
#include "ui/widgets/UiFonts.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <utility>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

constexpr int kTopPanelHeight = 33;
constexpr int kLeftPanelWidth = 209;
constexpr int kBottomPanelHeight = 49;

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

// The path of a file: URL as the raw bytes it names: a file manager
// percent-encodes every byte of a name that is not UTF-8, and decoding it to
// text would lose those.
std::string LocalPathOf(const QUrl& url)
{
    std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();  // a folder may come as ".../name/"
    }
    return path;
}

}  // namespace

TMainForm::TMainForm(UserNotifier& notifier, std::shared_ptr<Platform> platform, Clock& clock, QWidget* parent)
    : QWidget(parent), notifier_(notifier)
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
    // Files dropped from a file manager; see dropEvent.
    setAcceptDrops(true);

    session_ = new BrowsingSession(ReadFolder, this);

    Panel1 = new TPanel(QStringLiteral("Panel1"), TPanel::Bevel::Raised, this);
    Label2 = new TLabel("Label2", "日付を変更したいﾌｧｲﾙを選択して変更ﾎﾞﾀﾝを押してください。", {14, 8, 452, 18}, Panel1);
    // Read with the window's name as it opens.
    setAccessibleDescription(Label2->text());

    Panel2 = new TPanel(QStringLiteral("Panel2"), TPanel::Bevel::Raised, this);
    DriveComboBox1 = new TDriveComboBox(Panel2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(15, 8, 186, 24);
    DriveComboBox1->setFont(SystemFont());
    DirectoryListBox1 = new TDirectoryListBox(*session_, Panel2);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(16, 40, 183, 241);
    DirectoryListBox1->setFont(SystemFont());
    Label1 = new TLabel("Label1", "表示したいﾌｧｲﾙの種類:", {16, 304, 168, 18}, Panel2);
    Edit1 = new QLineEdit(QStringLiteral("*.*"), Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 328, 177, 26);
    Edit1->setFont(SystemFont());
    Edit1->installEventFilter(this);
    // A drop over the mask field goes to the window, as anywhere else on it.
    Edit1->setAcceptDrops(false);
    // Named by its label, which screen readers also learn as its label.
    Edit1->setAccessibleName(Label1->text());
    Label1->setBuddy(Edit1);

    Panel3 = new TPanel(QStringLiteral("Panel3"), TPanel::Bevel::Lowered, this);
    FileListBox1 = new TFileListBox(*session_, Panel3);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setFont(SystemFont());
    FileListBox1->setFrameShape(QFrame::NoFrame);

    Panel4 = new TPanel(QStringLiteral("Panel4"), TPanel::Bevel::Raised, this);
    ChangeBitBtn = new TBitBtn("ChangeBitBtn", "変更", ":/glyphs/change.svg", 16, {224, 8, 97, 33}, Panel4);
    BitBtn1 = new TBitBtn("BitBtn1", "閉じる", ":/glyphs/close.svg", 16, {352, 8, 89, 33}, Panel4);
    // The panel's whole height inside its bevel: three rows, so that every
    // account of a run reads whole beside the buttons.
    StatusLine = new TStatusLine({12, 2, 204, 45}, Panel4);
    ChangeBitBtn->setToolTip(
        QStringLiteral("選んだファイルの更新日時を変更します（ファイル一覧で Enter を押しても同じです）。\n"
                       "Ctrl+Z で直前の変更を取り消します。"));
    connect(ChangeBitBtn, &QPushButton::clicked, this, &TMainForm::ChangeBitBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);

    DriveComboBox1->SetDirList(DirectoryListBox1);
    // Folders that cannot be read are reported in one place, whoever asked.
    connect(session_, &BrowsingSession::ReadFailed, this, [this](const std::vector<FolderFailure>& failures) {
        for (const FolderFailure& failure : failures) {
            notifier_.ShowError(DirectoryErrorMessage(failure));
        }
    });
    connect(session_, &BrowsingSession::MaskChanged, Edit1, &QLineEdit::setText);
    connect(session_, &BrowsingSession::DropTookOneFolder, this, [this] {
        ReportLater("日付を変更できるのは、一度に 1 つのフォルダのファイルだけです。\n"
                    "最初のファイルのフォルダを開き、そのファイルを選択しました。");
    });
    connect(FileListBox1, &TFileListBox::SelectionCountChanged, this, &TMainForm::ShowSelectionCount);

    // F5 reads the folder again, as in any file browser.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, DirectoryListBox1, &TDirectoryListBox::Update);
    // Enter or a double click on a file changes the selection's date, as 変更 does.
    connect(FileListBox1, &TFileListBox::ChangeRequested, this, &TMainForm::ChangeBitBtnClick);
    connect(FileListBox1, &QAbstractItemView::doubleClicked, this, &TMainForm::ChangeBitBtnClick);
    // Ctrl+Q and Ctrl+W close the program, as 閉じる does.
    CloseKeys::Install(this, [this] { BitBtn1Click(); });

    progress_ = new ProgressTracker(this);
    ProgressForm = progress_->Form();
    connect(ProgressForm, &TProgressForm::CloseRequested, this, &TMainForm::BitBtn1Click);
    runs_ = new RunController(notifier_, std::move(platform), clock, *progress_, this);
    // The file list's own menu: the change, three ways to give each file a
    // time of its own (with a preview first), and Ctrl+Z. Right click, the
    // Menu key or Shift+F10.
    FileListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FileListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowFileMenu(FileListBox1->viewport()->mapToGlobal(at)); });
    auto* menuKeys = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), FileListBox1);
    menuKeys->setContext(Qt::WidgetShortcut);
    connect(menuKeys, &QShortcut::activated, this, &TMainForm::ShowFileMenuByKey);
    // The Menu key comes as a context menu event of its own: opened as by
    // Shift+F10, at the current row and with its first entry current.
    FileListBox1->installEventFilter(this);
    // The folder tree's menu acts on a folder and everything below it, the
    // same three ways, and takes the last change back: right click, the Menu
    // key or Shift+F10 on a folder.
    DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowFolderMenu(DirectoryListBox1->viewport()->mapToGlobal(at), DirectoryListBox1->indexAt(at));
    });
    auto* folderMenuKeys = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), DirectoryListBox1);
    folderMenuKeys->setContext(Qt::WidgetShortcut);
    connect(folderMenuKeys, &QShortcut::activated, this, &TMainForm::ShowFolderMenuByKey);
    DirectoryListBox1->installEventFilter(this);
    // How a run ended is also spoken: a blind user hears no bell.
    connect(runs_, &RunController::StatusChanged, StatusLine, &TStatusLine::Announce);
    // The list shows the times a run left, from the run's own result.
    connect(runs_, &RunController::TimesChanged, this,
            [this](const NamedTimes& times) { ShowFileTimes(times.directory, times.names, times.times); });
    // What a run passed over may have changed behind its back: read again.
    connect(runs_, &RunController::TimesUnsettled, session_, &BrowsingSession::RereadTimes);
    connect(runs_, &RunController::RunFinished, this, &TMainForm::RunFinished);
    // Whether to stop a change is no question once it has ended.
    connect(runs_, &RunController::JobEnded, this, [this] {
        if (askingToClose_) {
            notifier_.WithdrawQuestion();
        }
    });
    // Queued: the window closes from the event loop, not from inside the
    // close it once refused.
    connect(runs_, &RunController::ReadyToClose, this, &QWidget::close, Qt::QueuedConnection);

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
    const std::vector<int> selected = SelectedIndices();
    return selected.empty() ? std::string() : std::string(session_->Files()[static_cast<std::size_t>(selected.back())]);
}

// While the file list is being read nothing counts as selected, so the change
// command acts only on a complete list.
int TMainForm::SelectedCount() const
{
    return FileListBox1->IsListComplete() ? FileListBox1->SelectedCount() : 0;
}

std::vector<int> TMainForm::SelectedIndices() const
{
    return FileListBox1->IsListComplete() ? FileListBox1->SelectedIndices() : std::vector<int>();
}

void TMainForm::SetDateDialog(DateDialog* dialog)
{
    runs_->SetDateDialog(dialog);
    // The date dialog ends the program with Ctrl+Q and Ctrl+W as this
    // window does (a stand-in for it in a test is no window).
    if (auto* form = dynamic_cast<QDialog*>(dialog)) {
        CloseKeys::EndProgramFrom(form, this);
    }
}

bool TMainForm::IsRunning() const
{
    return runs_->IsBusy();
}

void TMainForm::ChangeBitBtnClick()
{
    // Nothing to act on is said, not only left undone; a run going on
    // answers with its own beep.
    if (!IsRunning() && SelectedCount() == 0) {
        StatusLine->Announce(QStringLiteral("ファイルが選択されていません。"));
        return;
    }
    runs_->Change(CurrentSelection());
}

void TMainForm::ShowFileMenuByKey()
{
    const QRect row = FileListBox1->visualRect(FileListBox1->currentIndex());
    const QPoint at = row.isValid() ? row.center() : QPoint(0, 0);
    ShowFileMenu(FileListBox1->viewport()->mapToGlobal(at), true);
}

void TMainForm::ShowFileMenu(const QPoint& at, bool byKey)
{
    KeyboardMenu menu(this);
    menu.setObjectName(QStringLiteral("FileMenu"));
    const bool selected = SelectedCount() > 0;
    const auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* action = menu.addAction(text, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(selected);
        return action;
    };
    add("ChangeAction", QStringLiteral("日付の変更(&C)…"), &TMainForm::ChangeBitBtnClick);
    add("ShiftAction", QStringLiteral("日時をずらす(&S)…"), [this] { runs_->Shift(CurrentSelection()); });
    add("CaptureTimeAction", QStringLiteral("撮影日時に合わせる(&E)"),
        [this] { runs_->Preview(CurrentSelection(), PreviewWay::CaptureTime); });
    add("NameTimeAction", QStringLiteral("ファイル名の日時に合わせる(&N)"),
        [this] { runs_->Preview(CurrentSelection(), PreviewWay::NameTime); });
    AddUndoAction(menu);
    menu.Exec(at, byKey);
}

void TMainForm::AddUndoAction(QMenu& menu)
{
    menu.addSeparator();
    // Shown with its key, which is part of its text so that a screen reader
    // reads it too; the window's own Ctrl+Z is what answers it.
    QAction* undo = menu.addAction(QStringLiteral("元に戻す(&U)\t") +
                                       QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText),
                                   this, &TMainForm::UndoLastChange);
    undo->setObjectName(QStringLiteral("UndoAction"));
    // Available, and read so, only with a change to take back.
    undo->setEnabled(runs_->CanUndo());
}

void TMainForm::ShowFolderMenuByKey()
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    const QRect row = DirectoryListBox1->visualRect(current);
    const QPoint at = row.isValid() ? row.center() : QPoint(0, 0);
    ShowFolderMenu(DirectoryListBox1->viewport()->mapToGlobal(at), current, true);
}

void TMainForm::ShowFolderMenu(const QPoint& at, const QModelIndex& folder, bool byKey)
{
    KeyboardMenu menu(this);
    menu.setObjectName(QStringLiteral("FolderMenu"));
    // Taken as the menu opens: the folder and the mask it was opened on.
    const TreeQuery tree = TreeBelow(folder);
    const auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* action = menu.addAction(text, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(!tree.root.empty());
    };
    add("TreeCaptureTimeAction", QStringLiteral("このフォルダ以下を撮影日時に合わせる(&E)"),
        [this, tree] { runs_->Preview(tree, PreviewWay::CaptureTime); });
    add("TreeNameTimeAction", QStringLiteral("このフォルダ以下をファイル名の日時に合わせる(&N)"),
        [this, tree] { runs_->Preview(tree, PreviewWay::NameTime); });
    add("TreeShiftAction", QStringLiteral("このフォルダ以下の日時をずらす(&S)…"), [this, tree] { runs_->Shift(tree); });
    AddUndoAction(menu);
    menu.Exec(at, byKey);
}

TreeQuery TMainForm::TreeBelow(const QModelIndex& folder) const
{
    if (!folder.isValid()) {
        return {};
    }
    return {DirectoryListBox1->Model()->PathOf(folder), session_->Mask(), session_->ShowHidden()};
}

Selection TMainForm::CurrentSelection() const
{
    return session_->SelectionOf(SelectedIndices());
}

void TMainForm::UndoLastChange()
{
    runs_->Undo();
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
        session_->SetMask(Edit1->text().toStdString());
    }
}

void TMainForm::ShowFileTimes(const std::string& directory, const NameList& names, const std::vector<FileTime>& times)
{
    session_->ApplyTimes(directory, names, times);
}

void TMainForm::ShowSelectionCount(int count)
{
    const QString text = count == 0
                             ? QString()
                             : QStringLiteral("%1 個のファイルを選択").arg(QLocale(QLocale::Japanese).toString(count));
    // One selected row is read as the row already.
    if (count > 1) {
        StatusLine->Announce(text);
    } else {
        StatusLine->SetText(text);
    }
}

void TMainForm::ReportLater(const std::string& message)
{
    // Not from inside the drop: the file manager waits for it to end.
    QTimer::singleShot(0, this, [this, message] { notifier_.ShowError(message); });
}

void TMainForm::OpenDroppedUrls(const QList<QUrl>& urls)
{
    // One run at a time, and the list it acts on stays as it is.
    if (IsRunning()) {
        notifier_.WarningSound();
        return;
    }
    std::vector<std::string> paths;
    bool notLocal = false;
    for (const QUrl& url : urls) {
        const std::string path = url.isLocalFile() ? LocalPathOf(url) : std::string();
        if (path.empty() || path.front() != '/') {
            notLocal = true;
        } else {
            paths.push_back(path);
        }
    }
    if (notLocal) {
        ReportLater("このコンピューターのファイルではないものがドロップされました。\n"
                    "日付を変更できるのは、このコンピューターのファイルとフォルダだけです。");
    }
    session_->OpenDropped(std::move(paths));
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        return;
    }
    event->acceptProposedAction();
    OpenDroppedUrls(event->mimeData()->urls());
}

void TMainForm::ListStartDirectory()
{
    if (startListed_) {
        return;
    }
    startListed_ = true;
    const std::string start = StartDirectory();
    // From here on the start folder is known by its path: a working folder
    // on a volume would keep the user from unmounting it. Nothing is read
    // relative to it, so should even the root fail, nothing else does.
    [[maybe_unused]] const int moved = ::chdir("/");
    DirectoryListBox1->SetDirectory(std::vector<std::string>{start, "/"});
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
    // A change is not cut short unasked. While the question shows the run
    // goes on, and another close waits for the answer.
    if (askingToClose_) {
        event->ignore();
        return;
    }
    if (runs_->IsChangingFiles()) {
        askingToClose_ = true;
        const bool stop = notifier_.AskYesNo("日付を変更しています。中止して終了しますか？");
        askingToClose_ = false;
        if (!stop) {
            event->ignore();
            return;
        }
    }
    // A run going on ends after its file in hand, then the window closes:
    // never in the middle of a file, and what it did is still reported. A
    // file that never comes back is given up on within seconds.
    if (!runs_->CloseWhenIdle()) {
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
    if (watched == FileListBox1 && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        ShowFileMenuByKey();
        return true;
    }
    if (watched == DirectoryListBox1 && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        ShowFolderMenuByKey();
        return true;
    }
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Edit1KeyDown(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}
