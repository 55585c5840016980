#pragma once

#include <QMargins>
#include <QPointF>
#include <QWidget>
#include <array>
#include <map>
#include <optional>

#include "app/panel.h"
#include "app/panel_ports.h"

class QListWidget;
class QPushButton;

namespace kelvoria {

class Circle;

// The main window, "Form1": a fixed panel of buttons and circles over the
// background picture. It paints what the panel tells it and passes every
// click on to the panel.
class Form1Window : public QWidget, public Display {
    Q_OBJECT
public:
    explicit Form1Window(QWidget* parent = nullptr);

    // Clicks reach the panel from here on.
    void Attach(Panel* panel) { panel_ = panel; }

    void Paint(Shape shape, Colour fill) override;
    void AddExposureItem(std::string_view text) override;
    std::string ExposureText() const override;
    float OuterWidth() const override;
    float OuterHeight() const override;
    float ScreenWidth() const override;
    float ScreenHeight() const override;
    void MoveTo(float left, float top) override;

    Circle* CircleFor(Shape shape) const { return circles_.at(shape); }
    QPushButton* Button(Control control) const { return buttons_.at(control); }
    QListWidget* ExposureList() const { return exposure_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

private:
    void Deliver(Control control);
    // The window manager's frame: asked for before the first show, as Qt
    // knows it afterwards.
    QMargins Frame() const;
    void PlaceInside(const QMargins& frame);

    Panel* panel_ = nullptr;
    std::map<Shape, Circle*> circles_;
    std::map<Control, QPushButton*> buttons_;
    QListWidget* exposure_ = nullptr;
    // The frame the outer size was reckoned with, and where the frame's
    // top-left was asked to go: kept for the one correction made when the
    // window manager first publishes the frame of the shown window.
    mutable std::optional<QMargins> frame_before_show_;
    std::optional<QPointF> placed_at_;
    bool frame_checked_ = false;
};

}  // namespace kelvoria
