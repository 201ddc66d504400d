#pragma once

#include <QLabel>
#include <QStringList>

#include <optional>

class QFontMetrics;
class TStatusNotice;

// Short feedback in the bottom panel: what is selected, how the last action
// ended. Plain text; the line a caller gives never breaks where it says (line
// breaks in it become blanks). It wraps into the rows the panel has between
// phrases, never inside a word; a file name in 「」 that would not let the
// sentence fit is shortened in its middle, and the longest accounts take a
// slightly smaller type: the sentence itself always reads whole.
// Screen readers get the whole text; Announce also has them speak it.
class TStatusLine : public QLabel {
    Q_OBJECT
public:
    TStatusLine(const QRect& geometry, QWidget* parent);

    // The whole text, as set (the label may show a name in it shortened).
    const QString& Text() const { return text_; }
    // Shows the text; a screen reader reads it when asked for the status.
    void SetText(const QString& text);
    // Shows the text and has a screen reader speak it once, wherever the
    // focus is, also when it is the text already shown. While a modal window
    // is up (an error box) it is spoken after that window has gone and the
    // focus is back, so that the reader's account of the focus comes first.
    void Announce(const QString& text);

    // The rows text takes at width: broken between phrases, with a name in
    // 「」 shortened in the middle where the whole would need more than
    // maxRows rows. Nothing when even that does not fit.
    static std::optional<QStringList> Fitted(const QString& text, const QFontMetrics& metrics, int width, int maxRows);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowLaidOut();
    void SayWhenNothingModal();

    QString text_;
    QString pendingAnnouncement_;
    bool announcementQueued_ = false;
    int activationPolls_ = 0;
    TStatusNotice* notice_;
};
