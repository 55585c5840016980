#include "circle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>

namespace kelvoria {

QColor ToQColor(Colour bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QString StateWords(Colour fill) {
    switch (fill) {
        case ColourOpen:
            return QStringLiteral("open");
        case ColourClosed:
            return QStringLiteral("closed");
        case ShutterStartFill:
            return QStringLiteral("not yet set");
        case IndicatorOn:
            return QStringLiteral("on");
        case IndicatorOff:
            return QStringLiteral("off");
    }
    return ToQColor(fill).name();
}

namespace {
// A plain widget is an anonymous filler to assistive technology. A circle is
// a graphic ("image" over AT-SPI, where Qt gives an indicator no role of its
// own); its name and description are the widget's.
QAccessibleInterface* CircleAccessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(Circle::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    return nullptr;
}
}  // namespace

Circle::Circle(Colour fill, std::optional<Colour> outline, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline) {
    static const bool factory_installed = (QAccessible::installFactory(CircleAccessible), true);
    Q_UNUSED(factory_installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(StateWords(fill_));
}

void Circle::SetFill(Colour fill) {
    if (fill != fill_) {
        fill_ = fill;
        // Sends the change to assistive technology as well.
        setAccessibleDescription(StateWords(fill_));
        update();
    }
}

void Circle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setBrush(ToQColor(fill_));
    if (outline_) {
        painter.setPen(QPen(ToQColor(*outline_), 1.0));
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(box);
    }
}

}  // namespace kelvoria
