#pragma once

#include <QLabel>

class TStatusNotice;

// The preview's line of counts above its buttons. Plain text on one line;
// assistive technology reads it as a status bar, named by its whole text.
class TSummaryLine : public QLabel {
    Q_OBJECT
public:
    explicit TSummaryLine(QWidget* parent);

    void SetText(const QString& text);
    // The line as it ends, also spoken by a screen reader wherever the focus
    // is, followed by what else is to be said with it.
    void Announce(const QString& text, const QString& alsoSaid = QString());

private:
    TStatusNotice* notice_;
};
