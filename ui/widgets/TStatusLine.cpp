#include "ui/widgets/TStatusLine.h"

#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/UiFonts.h"

#include <QFontMetrics>
#include <QTextLayout>

TStatusLine::TStatusLine(const QRect& geometry, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    setTextFormat(Qt::PlainText);
    setWordWrap(false);  // the two rows are laid out here, see ShowElided
    setFont(SystemFont());
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setGeometry(geometry);
}

void TStatusLine::SetText(const QString& text)
{
    // Whatever a caller hands in stays on one line.
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    if (line == text_) {
        return;
    }
    text_ = line;
    ShowElided();
    // Screen readers get the whole text, also when the box shows it shortened.
    setAccessibleName(text_);
}

void TStatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    ShowElided();
}

void TStatusLine::ShowElided()
{
    // Two rows fit the panel beside the buttons: the text wraps once, and
    // what does not fit the second row is shortened at its end.
    const int width = contentsRect().width();
    QTextLayout layout(text_, font());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    QString shown = text_;
    if (first.isValid()) {
        first.setLineWidth(width);
        const int firstLength = first.textLength();
        if (firstLength < text_.size()) {
            shown = text_.left(firstLength) + u'\n' +
                    fontMetrics().elidedText(text_.mid(firstLength), Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    setText(shown);
    setToolTip(shown == text_ ? QString() : PlainToolTip(text_));
}
