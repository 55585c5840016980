#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "held_key.h"

class QKeyEvent;

namespace kelvoria {

// Swallows the rest of a key that dismissed the splash: while the hand still
// holds it, its repeats go to the main window that has appeared and would
// press the focused button. Only that key, and only until it is let go: any
// other key, and the same key pressed anew, pass at once, however soon.
// Removes itself at that new press, when the keyboard leaves the program's
// windows (the release then goes elsewhere), and when the main window takes
// the keyboard with the key already up: its release went to the closing
// splash, or to no window, and never comes.
class KeyGuard : public QObject {
public:
    // Whether a key is down now, by its native codes; nothing when unknown.
    using KeyState = std::optional<bool> (*)(quint32 native_scan_code, quint32 native_virtual_key);

    // Installs itself on the application; dismissing is the press that
    // dismissed splash.
    static void After(const QKeyEvent& dismissing, QWidget* splash);
    // Where the keys' state is asked: the system (KeyHeldNow) unless a test
    // stands in for it.
    static void AskKeyStateOf(KeyState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyGuard(const QKeyEvent& dismissing, QWidget* splash);
    bool IsTheKey(const QKeyEvent& event) const;
    void Remove();

    void TakenBy(QObject* watched);

    int key_;
    quint32 scan_code_;
    quint32 virtual_key_;
    HeldKey held_;
    QPointer<QWidget> splash_;
};

}  // namespace kelvoria
