#include "ui/widgets/MessageBoxNotifier.h"

#include "core/names/OneLineName.h"
#include "ui/widgets/DisplayName.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// The message's own lines stay; inside each, whatever would start another
// line or turn the text around (from a name that slipped through unmarked)
// shows as U+FFFD, and bytes that are not UTF-8 too.
QString ShownMessage(const std::string& message)
{
    std::string shown;
    shown.reserve(message.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = message.find('\n', start);
        shown += OneLineName(std::string_view(message).substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        shown += '\n';
        start = end + 1;
    }
    return QString::fromStdString(shown);
}

void ShowBox(QMessageBox::Icon icon, const QString& caption, const char* objectName, const std::string& message,
             const QString& list)
{
    QMessageBox box(icon, caption, ShownMessage(message), QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QString::fromLatin1(objectName));
    // Messages carry file names: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    if (!list.isEmpty()) {
        box.setInformativeText(list);
        // Qt guesses the format of this label and wraps it: names are plain
        // text, and each stays on its own line.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(false);
        }
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

void MessageBoxNotifier::WarningSound()
{
    QApplication::beep();
}

void MessageBoxNotifier::ShowError(const std::string& message)
{
    ShowBox(QMessageBox::Critical, QStringLiteral("ｴﾗｰ"), "ErrorMessageBox", message, {});
}

void MessageBoxNotifier::ShowInformation(const std::string& message, const std::vector<std::string>& names)
{
    // One name a line, below the sentence: each shown on one line of its own,
    // so that no name can break the list or pass for a line of the notice.
    QStringList lines;
    lines.reserve(qsizetype(names.size()));
    for (const std::string& name : names) {
        lines.append(DisplayName(name));
    }
    ShowBox(QMessageBox::Information, QStringLiteral("日付の変更"), "InformationMessageBox", message,
            lines.join(QLatin1Char('\n')));
}

bool MessageBoxNotifier::AskYesNo(const std::string& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("日付の変更"), ShownMessage(question), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("QuestionMessageBox"));
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("YesButton"));
    QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("NoButton"));
    // Enter, Esc and the close box keep things as they are.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    question_ = &box;
    box.exec();
    question_ = nullptr;
    return box.clickedButton() == yes;
}

void MessageBoxNotifier::WithdrawQuestion()
{
    if (question_) {
        question_->done(QMessageBox::No);
    }
}
