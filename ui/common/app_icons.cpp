#include "ui/common/app_icons.h"

#include <initializer_list>

// The resources sit in a static library; naming their loader here makes every program that shows an
// icon carry them. It has to be called from outside any namespace.
static void LoadIconResources()
{
    Q_INIT_RESOURCE(keelsight_icons);
}

namespace ui {

namespace {

QIcon IconAtEverySize(const char* name)
{
    [[maybe_unused]] static const bool loaded = [] {
        LoadIconResources();
        return true;
    }();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1_%2.png").arg(QLatin1String(name)).arg(size), QSize(size, size));
    return icon;
}

}  // namespace

QIcon MainWindowIcon()
{
    return IconAtEverySize("keelsight");
}

QIcon ConnectionIcon()
{
    return IconAtEverySize("connection");
}

}  // namespace ui
