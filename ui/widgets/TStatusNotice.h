#pragma once

#include <QWidget>

// An invisible child that makes a screen reader speak a message wherever the
// focus is: it is a notification to assistive technology, and each message
// appears anew (named, then shown). Changing a name alone is not spoken.
class TStatusNotice : public QWidget {
    Q_OBJECT
public:
    explicit TStatusNotice(QWidget* parent);

    void Say(const QString& message);
};
