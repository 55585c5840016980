#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "shapes.h"

namespace kelvoria {

QColor ToQColor(Colour bgr);

// What a fill colour means, in the words a screen reader speaks: "open",
// "closed" or "not yet set" for a shutter, "on" or "off" for an indicator.
QString StateWords(Colour fill);

// An indicator: the largest circle that fits its box, centred, solid fill.
// Only the fill changes while the panel runs; clicks on it do nothing.
// Assistive technology sees an indicator whose name says what it shows (set
// by the window) and whose description says its present state, announced
// whenever the fill changes.
class Circle : public QWidget {
    Q_OBJECT
public:
    Circle(Colour fill, std::optional<Colour> outline, QWidget* parent);

    void SetFill(Colour fill);
    Colour Fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour fill_;
    std::optional<Colour> outline_;
};

}  // namespace kelvoria
