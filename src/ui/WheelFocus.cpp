/*
 * Installs an event filter on a control that passes wheel turns to the enclosing scroll area while
 * the control lacks the focus.
 */
#include "ui/WheelFocus.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tolvane {

namespace {

class WheelUnlessFocused : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A focused control gets the wheel as usual.
        if (!widget || widget->hasFocus()) return false;
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                // The nearest scroll area's viewport gets the same event, so the page scrolls.
                QCoreApplication::sendEvent(area->viewport(), event);
                return true;
            }
        }
        // Without a scroll area, the event is still filtered out, so the control's value never
        // changes.
        event->ignore();
        return true;
    }
};

}  // namespace

void PassWheelUnlessFocused(QWidget& control) {
    // StrongFocus takes focus by click or Tab but not by wheel, so turning the wheel cannot give
    // the control focus.
    control.setFocusPolicy(Qt::StrongFocus);
    // The filter is a child of the control and is deleted with it.
    control.installEventFilter(new WheelUnlessFocused(&control));
}

}  // namespace tolvane
