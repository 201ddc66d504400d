#include "ui/widgets/TStatusLine.h"

#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/TStatusNotice.h"
#include "ui/widgets/UiFonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>

#include <optional>

namespace {

// How often a pending announcement looks whether the modal window has gone
// and the window has the focus again, and for how many looks it waits for
// the focus (a second).
constexpr int kModalPollMs = 100;
constexpr int kActivationPolls = 10;
// The type sizes tried, from the design's down, for an account to fit whole.
constexpr int kSmallerSizes = 2;
// A shortened name keeps about this many characters.
constexpr int kLeastNameCharacters = 8;

bool IsHiragana(QChar c)
{
    return c.unicode() >= 0x3041 && c.unicode() <= 0x309F;
}

bool IsClosing(QChar c)
{
    return c == u'。' || c == u'、' || c == u'」' || c == u'）' || c == u')' || c == u',' || c == u'.' || c == u' ';
}

// Where a row may end before position i: after a blank or a closing mark,
// before an opening bracket, and where a run of hiragana (the particles and
// endings that close a Japanese phrase) is followed by anything else. Never
// inside the name between 「 and 」.
bool MayBreakBefore(const QString& text, qsizetype i, qsizetype nameStart, qsizetype nameEnd)
{
    if (i <= 0 || i >= text.size() || (i > nameStart && i <= nameEnd) || text[i].isLowSurrogate()) {
        return false;
    }
    const QChar previous = text[i - 1];
    const QChar current = text[i];
    if (IsClosing(current)) {
        return false;
    }
    if (previous == u' ' || previous == u'。' || previous == u'、' || previous == u'」' || previous == u'）') {
        return true;
    }
    if (current == u'「' || current == u'（') {
        return true;
    }
    return IsHiragana(previous) && !IsHiragana(current);
}

// Greedy rows at width; nothing when a row would have to split the name.
std::optional<QStringList> Wrap(const QString& text, const QFontMetrics& metrics, int width, qsizetype nameStart,
                                qsizetype nameEnd)
{
    QStringList rows;
    QString row;
    auto fits = [&](const QString& candidate) { return metrics.horizontalAdvance(candidate.trimmed()) <= width; };
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start + 1;
        while (end < text.size() && !MayBreakBefore(text, end, nameStart, nameEnd)) {
            ++end;
        }
        const QString piece = text.mid(start, end - start);
        if (fits(row + piece)) {
            row += piece;
        } else if (fits(piece)) {
            rows.push_back(row.trimmed());
            row = piece;
        } else {
            // A phrase wider than a row: only a name may not be split.
            if (start <= nameEnd && end > nameStart) {
                return std::nullopt;
            }
            for (qsizetype i = start; i < end; ++i) {
                const bool pair = text[i].isHighSurrogate() && i + 1 < end;
                const QString character = text.mid(i, pair ? 2 : 1);
                if (!fits(row + character) && !row.isEmpty()) {
                    rows.push_back(row.trimmed());
                    row.clear();
                }
                row += character;
                i += pair ? 1 : 0;
            }
        }
        start = end;
    }
    if (!row.trimmed().isEmpty() || rows.isEmpty()) {
        rows.push_back(row.trimmed());
    }
    return rows;
}

}  // namespace

TStatusLine::TStatusLine(const QRect& geometry, QWidget* parent) : QLabel(parent), notice_(new TStatusNotice(this))
{
    setObjectName(QStringLiteral("StatusLine"));
    setTextFormat(Qt::PlainText);
    setWordWrap(false);  // the rows are laid out here, see LaidOut
    setFont(SystemFont());
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setGeometry(geometry);
}

std::optional<QStringList> TStatusLine::Fitted(const QString& text, const QFontMetrics& metrics, int width, int maxRows)
{
    const qsizetype open = text.indexOf(u'「');
    const qsizetype close = open < 0 ? -1 : text.lastIndexOf(u'」');
    const bool named = open >= 0 && close > open;
    const qsizetype nameStart = named ? open : text.size();
    const qsizetype nameEnd = named ? close : -1;
    if (const auto rows = Wrap(text, metrics, width, nameStart, nameEnd); rows && rows->size() <= maxRows) {
        return *rows;
    }
    if (named) {
        // The widest shortening of the name with which the sentence fits.
        const QString name = text.mid(open + 1, close - open - 1);
        // Enough of a name stays to tell it by: its start, its end, the mark.
        int high = metrics.horizontalAdvance(name);
        int low = std::min(high, metrics.horizontalAdvance(QString(kLeastNameCharacters, u'n')));
        std::optional<QStringList> best;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const QString shortened = metrics.elidedText(name, Qt::ElideMiddle, middle);
            const QString candidate = text.left(open + 1) + shortened + text.mid(close);
            const auto rows = Wrap(candidate, metrics, width, open, open + 1 + shortened.size());
            if (rows && rows->size() <= maxRows) {
                best = rows;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        return best;
    }
    return std::nullopt;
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
    ShowLaidOut();
    // Screen readers get the whole text, also when a name in it is shortened.
    setAccessibleName(text_);
}

void TStatusLine::Announce(const QString& text)
{
    SetText(text);
    pendingAnnouncement_ = text_;
    if (announcementQueued_) {
        return;
    }
    // Once the event that brought the text is done: a message box it opens
    // comes first, then the outcome.
    announcementQueued_ = true;
    QTimer::singleShot(0, this, &TStatusLine::SayWhenNothingModal);
}

void TStatusLine::SayWhenNothingModal()
{
    // After the modal window, and after the focus has come back to this
    // window: a reader tells the focus as the window comes back, and would
    // cut off an announcement made before it. A window that stays in the
    // background is not waited for long.
    const bool focusComing = !window()->isActiveWindow() && activationPolls_ < kActivationPolls;
    if (QApplication::activeModalWidget() != nullptr || focusComing) {
        activationPolls_ += QApplication::activeModalWidget() != nullptr ? 0 : 1;
        QTimer::singleShot(kModalPollMs, this, &TStatusLine::SayWhenNothingModal);
        return;
    }
    announcementQueued_ = false;
    activationPolls_ = 0;
    if (!pendingAnnouncement_.isEmpty()) {
        notice_->Say(pendingAnnouncement_);
    }
}

void TStatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    ShowLaidOut();
}

void TStatusLine::ShowLaidOut()
{
    const int width = contentsRect().width();
    QFont font = SystemFont();
    const int designSize = font.pixelSize();
    std::optional<QStringList> rows;
    for (int smaller = 0; smaller <= kSmallerSizes && !rows; ++smaller) {
        font.setPixelSize(designSize - smaller);
        const QFontMetrics metrics(font);
        rows = Fitted(text_, metrics, width, std::max(1, contentsRect().height() / metrics.lineSpacing()));
    }
    if (!rows) {
        // Beyond any help (a panel made far too small): the rows that fit,
        // the last cut at its end, and the whole in the tool tip.
        const QFontMetrics metrics(font);
        const int most = std::max(1, contentsRect().height() / metrics.lineSpacing());
        rows = Wrap(text_, metrics, width, text_.size(), -1).value_or(QStringList{text_});
        if (rows->size() > most) {
            const QString rest = QStringList(rows->mid(most - 1)).join(QString());
            *rows = rows->mid(0, most - 1);
            rows->push_back(metrics.elidedText(rest, Qt::ElideRight, width));
        }
    }
    setFont(font);
    const QString shown = rows->join(u'\n');
    setText(shown);
    // Rows drop the blanks they end on: compare without blanks.
    const QString whole = QString(shown).remove(u'\n').remove(u' ');
    setToolTip(whole == QString(text_).remove(u' ') ? QString() : PlainToolTip(text_));
}
