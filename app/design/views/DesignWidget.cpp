#include "design/views/DesignWidget.h"

#include "design/views/ThemeController.h"

#include <QWidget>

namespace DesignWidget {

void followTheme(QWidget *widget, std::function<void()> refresh)
{
    QObject::connect(&ThemeController::shared(), &ThemeController::changed, widget,
                     [widget, refresh = std::move(refresh)] {
                         refresh();
                         widget->updateGeometry();
                         widget->update();
                     });
}

} // namespace DesignWidget
