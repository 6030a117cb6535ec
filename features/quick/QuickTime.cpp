#include "features/quick/QuickTime.h"

#include "platform/Clock.h"
#include "platform/Machine.h"

#include <QDateTime>

QString quickLocalTimeText()
{
    return platform::clock().currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
