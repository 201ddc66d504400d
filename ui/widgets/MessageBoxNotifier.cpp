#include "ui/widgets/MessageBoxNotifier.h"

#include "core/OneLineName.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

void MessageBoxNotifier::WarningSound()
{
    QApplication::beep();
}

void MessageBoxNotifier::ShowError(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ｴﾗｰ"), ShownMessage(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorMessageBox"));
    // Messages carry file names: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}
