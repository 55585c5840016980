#include "shutter_bank_picture.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include "bank.h"
#include "graphic_accessible.h"

namespace kelvoria {

namespace {

// The table names pixels. An outline runs through the centres of the pixels
// it names, half a pixel on from their corners, so that it covers them evenly.
constexpr qreal kToCentre = 0.5;

struct Outline {
    QRgb colour;
    qreal width;
};
// Bands across the whole width, from the first row to the last, both painted.
struct Band {
    int first_row, last_row;
    QRgb colour;
};

// The sky, shading from the top row's colour to the bottom row's.
constexpr QRgb kSkyTop = 0xc9d3dc;
constexpr QRgb kSkyBottom = 0x8e9aa6;
// The bench's rail, and the base the bench stands on.
constexpr Band kRail = {286, 300, 0x6d7884};
constexpr Band kBase = {330, 394, 0x3a424c};
// The beam through the shutters.
constexpr int kBeamRow = 180;
constexpr Outline kBeam = {0xd84040, 2};

// Each housing (the bank places it, in the picture's pixels) is centred near
// its shutter's circle and button, with the shutter's aperture at its centre.
constexpr qreal kHousingWidth = 68;
constexpr qreal kHousingHeight = 60;
constexpr qreal kHousingCornerRadius = 8;
constexpr QRgb kHousingFill = 0x5a6470;
constexpr Outline kHousingEdge = {0x2b3038, 2};
constexpr qreal kApertureRadius = 16;
constexpr QRgb kApertureFill = 0x1c2026;
constexpr Outline kApertureRim = {0x8c96a0, 3};

QPen Pen(const Outline& outline) {
    return QPen(QColor(outline.colour), outline.width, Qt::SolidLine, Qt::FlatCap);
}

QRect Rows(const Band& band, int width) {
    return QRect(0, band.first_row, width, band.last_row - band.first_row + 1);
}

}  // namespace

ShutterBankPicture::ShutterBankPicture(QWidget* parent) : QWidget(parent) {
    ShowAsGraphic<ShutterBankPicture>();
    // Every pixel is painted: what lies below need not be.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void ShutterBankPicture::paintEvent(QPaintEvent* event) {
    const QRect asked = event->rect();
    QPainter painter(this);

    // Row y's centre is y + 0.5: the top and bottom rows take the two colours.
    QLinearGradient sky(0, kToCentre, 0, height() - kToCentre);
    sky.setColorAt(0, QColor(kSkyTop));
    sky.setColorAt(1, QColor(kSkyBottom));
    painter.fillRect(asked, sky);
    painter.fillRect(Rows(kRail, width()), QColor(kRail.colour));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Pen(kBeam));
    painter.drawLine(QPointF(0, kBeamRow + kToCentre), QPointF(width(), kBeamRow + kToCentre));

    for (const ShutterRow& shutter : kBank) {
        const QPointF middle(shutter.housing.x + kToCentre, shutter.housing.y + kToCentre);
        const QRectF housing(middle.x() - kHousingWidth / 2, middle.y() - kHousingHeight / 2,
                             kHousingWidth, kHousingHeight);
        // Only the housings the exposed part reaches cost their curves.
        const qreal edge = kHousingEdge.width / 2;
        if (!asked.intersects(housing.adjusted(-edge, -edge, edge, edge).toAlignedRect())) {
            continue;
        }
        painter.setPen(Pen(kHousingEdge));
        painter.setBrush(QColor(kHousingFill));
        painter.drawRoundedRect(housing, kHousingCornerRadius, kHousingCornerRadius);
        painter.setPen(Pen(kApertureRim));
        painter.setBrush(QColor(kApertureFill));
        painter.drawEllipse(middle, kApertureRadius, kApertureRadius);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(Rows(kBase, width()), QColor(kBase.colour));
}

}  // namespace kelvoria
