#include "ui/widgets/MessageBoxNotifier.h"

#include "ui/widgets/DisplayName.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& caption, const char* objectName, const std::string& message,
             const QString& list)
{
    // Paths inside the message are raw bytes; undecodable ones show as U+FFFD.
    QMessageBox box(icon, caption, QString::fromUtf8(message.data(), qsizetype(message.size())), QMessageBox::NoButton,
                    QApplication::activeWindow());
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
