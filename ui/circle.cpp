/*
 * Draws an indicator circle from a packed colour and keeps its accessible description matching the
 * fill. The constructor and SetFill both route the fill through StateWords, and paintEvent
 * converts it with ToQColor on every repaint.
 */
#include "circle.h"

#include <QPainter>
#include <algorithm>

#include "graphic_accessible.h"

namespace kelvoria {

QColor ToQColor(Colour bgr) {
    // Red sits in the low byte and blue in bits 16 to 23, so 0x0000FF gives pure red; bits above
    // 23 are ignored.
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
    // A fill not named above is spoken as its colour name, such as "#ff0000".
    return ToQColor(fill).name();
}

Circle::Circle(Colour fill, std::optional<Colour> outline, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline) {
    ShowAsGraphic<Circle>();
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
    // The square box is centred along the longer side, so a 30 by 20 widget gets a 20 by 20 box at
    // x 5, y 0.
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setBrush(ToQColor(fill_));
    if (outline_) {
        painter.setPen(QPen(ToQColor(*outline_), 1.0));
        // The inset of half a pixel keeps the one-pixel outline inside the box rather than clipped
        // at its edges.
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(box);
    }
}

}  // namespace kelvoria
