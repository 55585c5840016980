#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "held_key.h"

class QKeyEvent;

namespace kelvoria {

// Swallows the rest of a key that dismissed the splash: while the hand still
// holds it, its repeats go to the main window that has appeared and would
// press the focused button. Only that key, and only until it is let go: any
// other key, and the same key pressed anew, pass at once, however soon.
// Removes itself at that new press, or when the keyboard leaves the program's
// windows (the release then goes elsewhere).
class KeyGuard : public QObject {
public:
    // Installs itself on the application; dismissing is the press that
    // dismissed splash.
    static void After(const QKeyEvent& dismissing, QWidget* splash);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyGuard(const QKeyEvent& dismissing, QWidget* splash);
    bool IsTheKey(const QKeyEvent& event) const;
    void Remove();

    int key_;
    quint32 scan_code_;
    HeldKey held_;
    QPointer<QWidget> splash_;
};

}  // namespace kelvoria
