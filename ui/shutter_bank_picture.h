#pragma once

#include <QWidget>

namespace kelvoria {

// The main window's background: the bank of six shutters on an optical bench,
// painted from a table whenever part of it is exposed. Nothing is decoded and
// no copy of it is held for the window's life. Assistive technology sees a
// graphic named by the window.
class ShutterBankPicture : public QWidget {
    Q_OBJECT
public:
    explicit ShutterBankPicture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvoria
