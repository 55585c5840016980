#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QString>

namespace kelvoria {

// Shows every widget of class Widget to assistive technology as a graphic
// ("image" over AT-SPI, where Qt gives a drawn widget no role of its own);
// a plain widget would be an anonymous filler. Its name and description are
// the widget's. Call from the class's constructor: installs once.
template <typename Widget>
void ShowAsGraphic() {
    static const bool installed =
        (QAccessible::installFactory([](const QString& class_name,
                                        QObject* object) -> QAccessibleInterface* {
             if (class_name == QLatin1String(Widget::staticMetaObject.className()) &&
                 object->isWidgetType()) {
                 return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
             }
             return nullptr;
         }),
         true);
    Q_UNUSED(installed);
}

}  // namespace kelvoria
