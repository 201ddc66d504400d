/*
 * Keeps the label's text and its accessible name equal, and hands announcements to a child notice.
 */
#include "ui/preview/TSummaryLine.h"

#include "ui/widgets/TStatusNotice.h"
#include "ui/widgets/UiFonts.h"

TSummaryLine::TSummaryLine(QWidget* parent) : QLabel(parent), notice_(new TStatusNotice(this))
{
    setObjectName(QStringLiteral("SummaryLabel"));
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFont(SystemFont());
}

void TSummaryLine::SetText(const QString& text)
{
    if (text == this->text()) {
        return;
    }
    setText(text);
    // A reader reads a status bar by its name: the whole line.
    setAccessibleName(text);
}

void TSummaryLine::Announce(const QString& text, const QString& alsoSaid)
{
    SetText(text);
    // Said even when SetText found the text unchanged; alsoSaid goes to the notice only, not onto
    // the label.
    notice_->Say(text + alsoSaid);
}
