#include "form1_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

#include "button_keys.h"
#include "circle.h"
#include "fonts.h"
#include "form1_layout.h"
#include "frame_extents.h"
#include "pictures.h"
#include "shutter_bank_picture.h"

namespace kelvoria {

namespace {
QRect Place(int left, int top, int width, int height) {
    using layout::Px;
    return QRect(Px(left), Px(top), Px(width), Px(height));
}
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
// The exposure list's rows, all of one height: half of the list's inside, so
// that the list shows two whole rows and nothing of a third, as its box in
// the layout does, whatever row height the style would give. The text stands
// a small margin from the row's left edge and is never shortened to "...":
// beside the scroll bar, the narrow list leaves less room than a style's own
// margins take (Windows' style would show "2.5" as "...").
class TwoRows : public QStyledItemDelegate {
public:
    TwoRows(int row_height, QObject* parent)
        : QStyledItemDelegate(parent), row_height_(row_height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), row_height_};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QString text = std::exchange(row.text, QString());
        const QWidget* list = row.widget;
        QStyle* style = list ? list->style() : QApplication::style();
        // The row's background, selection and focus, as the style draws them.
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, list);
        const bool selected = row.state & QStyle::State_Selected;
        const auto group =
            (row.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setFont(row.font);
        painter->setPen(
            row.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(row.rect.adjusted(kTextMargin, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    static constexpr int kTextMargin = 2;
    int row_height_;
};

// The rows' height comes from the list's box and its font, measured once the
// font is set: a font too tall for half the box (large type) makes the rows,
// and the box with them, as tall as its lines.
void FitTwoRows(QListWidget* list) {
    const int frame = list->frameWidth();
    const int row = std::max(list->fontMetrics().height(), (list->height() - 2 * frame) / 2);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new TwoRows(row, list));
    list->resize(list->width(), 2 * row + 2 * frame);
}

// The screen the window is centred on: the primary monitor, wherever it
// stands on the desktop.
QScreen* CentringScreen() {
    return QGuiApplication::primaryScreen();
}
}  // namespace

Form1Window::Form1Window(QWidget* parent) : QWidget(parent) {
    LoadPictures();
    SetUpWindow();
    QWidget* frame = AddFrame();
    AddBackground(frame);
    AddLabels(frame);
    AddCircles(frame);
    AddControls(frame);
}

void Form1Window::SetUpWindow() {
    setObjectName("Form1");
    setWindowIcon(ProgramIcon());
    setWindowTitle(Q(layout::kCaption));
    // Before its native window is made: the window belongs to the monitor it
    // is centred on, not to whichever holds the desktop's corner.
    setScreen(CentringScreen());
    resize(layout::Px(layout::kClientWidth), layout::Px(layout::kClientHeight));
    // Sizable: the window may grow, but nothing in it moves or scales.
    setMinimumSize(size());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QWidget* Form1Window::AddFrame() {
    auto* frame = new QFrame(this);
    frame->setObjectName("Frame1");
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setGeometry(Place(layout::kFrame1.left, layout::kFrame1.top, layout::kFrame1.width,
                             layout::kFrame1.height));
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
}

void Form1Window::AddBackground(QWidget* frame) {
    auto* picture = new ShutterBankPicture(frame);
    picture->setObjectName("Image2");
    picture->setGeometry(Place(layout::kImage2.left, layout::kImage2.top, layout::kImage2.width,
                               layout::kImage2.height));
    picture->setAccessibleName(QStringLiteral("The bank of six shutters"));
    picture->lower();
}

void Form1Window::AddLabels(QWidget* frame) {
    for (const auto& l : layout::kLabels) {
        auto* label = new QLabel(Q(l.caption), frame);
        label->setObjectName(Q(l.name));
        label->setGeometry(Place(l.left, l.top, l.width, l.height));
        label->setFont(PanelFont(true, l.underlined));
        label->setAlignment(l.centred ? Qt::AlignHCenter | Qt::AlignTop
                                      : Qt::AlignLeft | Qt::AlignTop);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
}

void Form1Window::AddCircles(QWidget* frame) {
    // Created bottom-most first, so Shape1 ends on top of Shape11.
    for (auto it = layout::kCircles.rbegin(); it != layout::kCircles.rend(); ++it) {
        auto* circle = new Circle(
            it->start, it->outlined ? std::optional(IndicatorOutline) : std::nullopt, frame);
        circle->setObjectName(QStringLiteral("Shape%1").arg(ShapeNumber(it->shape)));
        circle->setAccessibleName(Q(it->shows));
        circle->setGeometry(Place(it->left, it->top, it->width, it->height));
        circles_[it->shape] = circle;
    }
}

QWidget* Form1Window::AddControl(const layout::ButtonPlace& place, QWidget* container) {
    const Control control = place.control;
    if (control == Control::ExposureSel) {
        exposure_ = new QListWidget(container);
        exposure_->setSelectionMode(QAbstractItemView::SingleSelection);
        exposure_->setSortingEnabled(false);
        // The items are short; a style with wider frames (Windows') would
        // otherwise give the small list a horizontal bar over its second row.
        exposure_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(exposure_, &QListWidget::itemSelectionChanged, this,
                [this] { emit Activated(Control::ExposureSel); });
        keys_->Watch(exposure_);
        return exposure_;
    }
    auto* button = new QPushButton(Q(place.caption), container);
    button->setAutoDefault(false);
    button->setDefault(false);
    keys_->Watch(button);
    connect(button, &QPushButton::clicked, this, [this, control] { emit Activated(control); });
    buttons_[control] = button;
    return button;
}

void Form1Window::AddControls(QWidget* frame) {
    keys_ = new ButtonKeys(this);
    std::map<int, QWidget*> by_tab;
    for (auto it = layout::kButtons.rbegin(); it != layout::kButtons.rend(); ++it) {
        QWidget* widget = AddControl(*it, it->in_frame == layout::InFrame::Yes ? frame : this);
        widget->setObjectName(Q(it->name));
        widget->setAccessibleName(Q(it->accessible));
        widget->setGeometry(Place(it->left, it->top, it->width, it->height));
        widget->setFont(PanelFont(it->bold == layout::Bold::Yes, false));
        if (widget == exposure_) {
            FitTwoRows(exposure_);
        }
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->raise();
        by_tab[it->tab_index] = widget;
    }
    // The window's own buttons lie above the frame.
    for (const auto& b : layout::kButtons) {
        if (b.in_frame == layout::InFrame::No) {
            buttons_.at(b.control)->raise();
        }
    }
    QWidget* previous = nullptr;
    for (const auto& [index, widget] : by_tab) {
        if (previous) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
    by_tab.begin()->second->setFocus();
}

void Form1Window::Paint(Shape shape, Colour fill) {
    circles_.at(shape)->SetFill(fill);
}

void Form1Window::AddExposureItem(std::string_view text) {
    exposure_->addItem(Q(text));
}

std::string Form1Window::ExposureText() const {
    const auto selected = exposure_->selectedItems();
    return selected.isEmpty() ? std::string() : selected.first()->text().toStdString();
}

void Form1Window::AskFrame() {
    if (!frame_before_show_) {
        frame_before_show_ = AskFrameExtents(*this).value_or(QMarginsF());
    }
}

QMarginsF Form1Window::Frame() const {
    if (isVisible()) {
        const QRect outer = frameGeometry();
        const QRect inner = geometry();
        return QMarginsF(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    return frame_before_show_.value_or(QMarginsF());
}

float Form1Window::OuterWidth() const {
    const QMarginsF frame = Frame();
    return float(width() + frame.left() + frame.right());
}
float Form1Window::OuterHeight() const {
    const QMarginsF frame = Frame();
    return float(height() + frame.top() + frame.bottom());
}
float Form1Window::ScreenWidth() const {
    return float(CentringScreen()->geometry().width());
}
float Form1Window::ScreenHeight() const {
    return float(CentringScreen()->geometry().height());
}

void Form1Window::MoveTo(float left, float top) {
    // The place is on the screen, from its top-left corner, which on a
    // desktop of several monitors need not be the desktop's. A window's
    // position is its frame's top-left corner. Before the first show Qt does
    // not know the frame and would put the client area there, so the client
    // goes inside the frame the window manager announced.
    const QPointF at = CentringScreen()->geometry().topLeft() + QPointF(left, top);
    placed_at_ = at;
    const QMarginsF frame = Frame();
    if (!isVisible() && !frame.isNull()) {
        setGeometry(QRect((at + QPointF(frame.left(), frame.top())).toPoint(), size()));
    } else {
        move(at.toPoint());
    }
}

bool Form1Window::nativeEvent(const QByteArray& event_type, void* message, qintptr* result) {
    if (!frame_checked_ && placed_at_ && isVisible()) {
        if (const auto published = PublishedFrameExtents(*this, event_type, message)) {
            frame_checked_ = true;
            PlaceInside(*published);
        }
    }
    return QWidget::nativeEvent(event_type, message, result);
}

void Form1Window::PlaceInside(const QMarginsF& frame) {
    // A frame other than the one the outer size was reckoned with (none, when
    // the window manager could not tell it before the show) leaves the window
    // off centre by half the difference.
    const QMarginsF assumed = frame_before_show_.value_or(QMarginsF());
    const float dw = float(frame.left() + frame.right() - assumed.left() - assumed.right());
    const float dh = float(frame.top() + frame.bottom() - assumed.top() - assumed.bottom());
    placed_at_ = QPointF(placed_at_->x() - dw / 2.0f, placed_at_->y() - dh / 2.0f);
    const QPoint client =
        QPointF(placed_at_->x() + frame.left(), placed_at_->y() + frame.top()).toPoint();
    if (geometry().topLeft() != client) {
        setGeometry(QRect(client, size()));
    }
}

void Form1Window::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program, even from inside a routine's yield.
    event->ignore();
    emit CloseRequested();
}

}  // namespace kelvoria
