/*
 * Rewrites text inside validate, which QLineEdit calls on each edit, and accepts the result;
 * Narrowed does the mapping one UTF-16 unit at a time.
 */
#include "ui/widgets/HalfWidthDigits.h"

namespace {

constexpr char16_t kFullWidthZero = u'０';
constexpr char16_t kFullWidthNine = u'９';
constexpr char16_t kFullWidthSlash = u'／';
constexpr char16_t kFullWidthColon = u'：';

}  // namespace

HalfWidthDigits::HalfWidthDigits(QObject* parent) : QValidator(parent)
{
}

QValidator::State HalfWidthDigits::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // input is a reference, so the field takes over the rewritten text.
    input = Narrowed(input);
    return Acceptable;
}

QString HalfWidthDigits::Narrowed(const QString& text)
{
    QString narrowed = text;
    for (QChar& c : narrowed) {
        const char16_t unit = c.unicode();
        if (unit >= kFullWidthZero && unit <= kFullWidthNine) {
            // Both digit ranges run in order: '５' is 5 above '０', so it becomes '0' + 5, '5'.
            c = QChar(u'0' + (unit - kFullWidthZero));
        } else if (unit == kFullWidthSlash) {
            c = QChar(u'/');
        } else if (unit == kFullWidthColon) {
            c = QChar(u':');
        }
    }
    return narrowed;
}
