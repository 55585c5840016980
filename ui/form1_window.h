#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QWidget>
#include <array>
#include <map>
#include <optional>

#include "controls.h"
#include "form1_layout.h"
#include "panel_ports.h"

class QListWidget;
class QPushButton;

namespace kelvoria {

class ButtonKeys;
class Circle;

// The main window, "Form1": a fixed panel of buttons and circles over the
// background picture. It paints what it is told and says which control was
// activated and when its close box was pressed; it knows nothing of what
// follows.
class Form1Window : public QWidget, public Display {
    Q_OBJECT
public:
    explicit Form1Window(QWidget* parent = nullptr);

    // Asks the window manager (on Windows, the system) which frame it will put
    // around the window, so that the window is centred with its frame from
    // its first show. Before Form_Load; without it the frame is counted once
    // it is shown.
    void AskFrame();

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

signals:
    void Activated(kelvoria::Control control);
    // The close box: the window stays open; whoever listens decides.
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

private:
    void SetUpWindow();
    QWidget* AddFrame();
    void AddBackground(QWidget* frame);
    void AddLabels(QWidget* frame);
    void AddCircles(QWidget* frame);
    void AddControls(QWidget* frame);
    QWidget* AddControl(const layout::ButtonPlace& place, QWidget* container);

    // The window manager's frame: as asked before the first show, as Qt
    // knows it afterwards.
    QMarginsF Frame() const;
    void PlaceInside(const QMarginsF& frame);

    std::map<Shape, Circle*> circles_;
    std::map<Control, QPushButton*> buttons_;
    QListWidget* exposure_ = nullptr;
    ButtonKeys* keys_ = nullptr;
    // The frame the outer size was reckoned with, and where the frame's
    // top-left was asked to go: kept for the one correction made when the
    // window manager first publishes the frame of the shown window.
    std::optional<QMarginsF> frame_before_show_;
    std::optional<QPointF> placed_at_;
    bool frame_checked_ = false;
};

}  // namespace kelvoria
