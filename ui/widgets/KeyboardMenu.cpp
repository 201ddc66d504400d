#include "ui/widgets/KeyboardMenu.h"

#include <QProxyStyle>
#include <QTimer>

namespace {

constexpr int kSettleMs = 150;

// The desktop's style, but for one hint: unavailable entries can be current.
class ReachableEntriesStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

KeyboardMenu::KeyboardMenu(QWidget* parent) : QMenu(parent)
{
    auto* style = new ReachableEntriesStyle;
    style->setParent(this);
    setStyle(style);
}

QAction* KeyboardMenu::Exec(const QPoint& at, bool byKey)
{
    if (byKey) {
        // Once shown and settled: a current entry told before the reader has
        // taken in the menu's window is read before the window below, and
        // lost under it.
        QTimer::singleShot(kSettleMs, this, [this] {
            for (QAction* action : actions()) {
                if (!action->isSeparator() && action->isVisible()) {
                    setActiveAction(action);
                    break;
                }
            }
        });
    }
    return exec(at);
}
