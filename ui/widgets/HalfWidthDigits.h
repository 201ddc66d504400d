#pragma once

#include <QValidator>

// Turns full-width digits, slashes and colons into their half-width forms as
// they reach a field (typed, pasted or committed by an input method), so the
// field shows exactly what the entry check will read. It refuses nothing:
// what is still wrong is for the check to report.
class HalfWidthDigits : public QValidator {
    Q_OBJECT
public:
    explicit HalfWidthDigits(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    // The text with every full-width digit, "／" and "：" half-width; the
    // length stays, so a cursor position stays valid.
    static QString Narrowed(const QString& text);
};
