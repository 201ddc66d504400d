#include "ui/widgets/MessageBoxNotifier.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void MessageBoxNotifier::WarningSound()
{
    QApplication::beep();
}

void MessageBoxNotifier::ShowError(const std::string& message)
{
    // Paths inside the message are raw bytes; undecodable ones show as U+FFFD.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ｴﾗｰ"),
                    QString::fromUtf8(message.data(), qsizetype(message.size())), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorMessageBox"));
    // Messages carry file names: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}
