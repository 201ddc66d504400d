#pragma once

#include <QLabel>

// Short feedback in the bottom panel: what is selected, how the last action
// ended. Plain text; the line a caller gives never breaks where it says (line
// breaks in it become blanks), it only wraps into the two rows the panel has,
// and what does not fit them is shortened at the end and shown whole in the
// tool tip. Screen readers get the whole text.
class TStatusLine : public QLabel {
    Q_OBJECT
public:
    TStatusLine(const QRect& geometry, QWidget* parent);

    // The whole text, as set (the label may show it shortened).
    const QString& Text() const { return text_; }
    void SetText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowElided();

    QString text_;
};
