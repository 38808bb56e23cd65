#include "shell/extractIcon.h"

QPixmap extractIcon(const QString &, int)
{
    return QPixmap(); // placeholder until the icon readers land
}

int iconCount(const QString &)
{
    return 0;
}
